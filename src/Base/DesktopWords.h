#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Platform {

/// The app's texts that name the desktop it runs on: its file manager, where the app's menu
/// lives, its settings pages, its Dock, the system's own name, and the promises that hold only
/// there. `DesktopWords` says each of them as the desktop in use says it.
enum class Phrase {
    // Bar menus and lists.
    showInFileManager,
    openInFileManager,
    folderUnreadable, ///< {name}: the folder's display name
    // Settings.
    glassEffectCaption,
    loginApprovalRequired,
    loginAppNotFound,
    strictModeWindowChoice,
    badgesCaption,
    shortcutsItemCaption,
    pinnedAppsCaption,
    folderDragHint,
    shortcutNotAccepted,
    shortcutReserved,
    shortcutNeedsModifier,
    chooseAppFromApplicationsFolder,
    openPermissionSettingsButton,
    openAccessibilitySettingsButton,
    betaVersionsCaption,
    // Permissions window.
    revokeAnyTimePromise,
    permissionSettingsButton,
    accessibilityManualSteps,
    screenRecordingManualSteps,
    accessibilityGrantHint,
    accessibilityUse,
    screenRecordingSystemWording,
    screenRecordingReconfirm,
    screenRecordingQuitAndReopen,
    screenRecordingRestartHint,
    permissionsDoneSubtitle,
    // Setup.
    strictModeNote,
    openSystemSettingsButton,
    setupAccessibilityUse,
    setupAccessibilitySystemWording,
    setupScreenRecordingUse,
    setupScreenRecordingGrantedNote,
    setupScreenRecordingHint,
    mainDisplayBarHint,
    setupGlassCaption,
    setupStartupTitle,
    setupStartupSubtitle,
    setupAutomaticUpdates,
    setupDoneFooter,
    featureNewWindow,
    featureDockBadges,
    // Status menu.
    checkForUpdatesCommand,
    // About.
    feedbackSystemLine, ///< {version}: the system's version where the desktop has no name of its own
};

/// One table of those texts with two columns: as the app was first written (the simulated
/// desktop speaks them) and as a freedesktop X11 desktop says them. An empty text means this
/// desktop leaves the sentence, row or promise out. Plain value; main thread or any.
class DesktopWords {
  public:
    /// What the freedesktop column fills in; empty fields read as generic words.
    struct Names {
        /// The file manager's own name ("PCManFM"), from its desktop entry.
        std::string fileManager;
        /// The system's name and version ("Debian GNU/Linux 12 (bookworm)"), from os-release.
        std::string system;
        bool operator==(const Names&) const = default;
    };

    /// The texts as first written.
    static DesktopWords original();
    /// The texts of a freedesktop X11 desktop.
    static DesktopWords freedesktop(Names names);

    bool isOriginal() const { return original_; }
    const Names& names() const { return names_; }

    /// The phrase as this desktop says it, its "{key}" places filled from `values`; empty when
    /// this desktop leaves it out.
    std::string text(Phrase phrase, const std::map<std::string, std::string>& values = {}) const;
    /// Whether this desktop leaves the phrase out.
    bool leavesOut(Phrase phrase) const { return text(phrase).empty(); }

    /// A key combination as this desktop writes it: "⌃⌥⇧⌘B" as first written, "Ctrl+Alt+Shift+Super+B"
    /// here. `key` is the key's name as first written; arrows and the two delete keys get this
    /// desktop's names.
    std::string keyCombination(bool control, bool option, bool shift, bool command,
                               const std::string& key) const;

    /// Every phrase of the table, in order (tests walk the table with it).
    static const std::vector<Phrase>& allPhrases();
    /// The two columns of one phrase, unfilled.
    static const char* originalText(Phrase phrase);
    static const char* freedesktopText(Phrase phrase);

    bool operator==(const DesktopWords&) const = default;

  private:
    DesktopWords(bool original, Names names) : original_(original), names_(std::move(names)) {}
    bool original_ = true;
    Names names_;
};

} // namespace Platform
