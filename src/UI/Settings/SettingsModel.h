#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Model/BarKey.h"
#include "Model/HidingMode.h"
#include "Model/KeyCombo.h"
#include "Model/MultiWindowClick.h"
#include "Model/OperatingMode.h"
#include "Model/SecondClick.h"
#include "Model/SnapPosition.h"
#include "Platform/LoginItems.h"
#include "Platform/SettingsPane.h"
#include "Settings/FolderScope.h"
#include "Settings/PinnedRow.h"

class SettingsBars;
class FilePicker;
class Preferences;
class SmallIconCache;
namespace Platform {
class AlertPresenter;
class Desktop;
class FileSystem;
class NotificationCenter;
class RunLoop;
class SystemIcons;
} // namespace Platform

/// The one model behind every pane of the Settings window. It mirrors the stored settings and the
/// bars' per-bar lists in published fields, writes each change a pane makes back through one
/// funnel (store the key, tell the bars, rebuild them), and carries out the panes' actions. Main
/// thread only; background checks hand their results back through the run loop.
class SettingsModel {
  public:
    enum class AppScope { normalOnly, allWithWindows };

    /// One row of the Position section.
    struct DisplayRow {
        uint32_t id = 0;
        std::string name;
        bool canReset = false;
        SnapPosition position;
        bool operator==(const DisplayRow&) const = default;
    };
    struct FolderRow {
        std::string path;
        std::string name;
        bool exists = false;
        bool canMoveUp = false;
        bool canMoveDown = false;
        bool operator==(const FolderRow&) const = default;
    };
    struct ShortcutRow {
        std::string key;
        std::string title;
        std::string iconPath;
        bool exists = false;
        bool canMoveUp = false;
        bool canMoveDown = false;
        bool operator==(const ShortcutRow&) const = default;
    };
    /// One shortcut of the desktop's shortcuts tool.
    struct AppleShortcutChoice {
        std::string name;
        std::optional<std::string> identifier;
        /// The key its entry in the Shortcuts list has.
        std::string entryKey() const { return "shortcut:" + identifier.value_or(name); }
        bool operator==(const AppleShortcutChoice&) const = default;
    };
    struct BuiltinChoice {
        std::string id;
        std::string title;
        bool operator==(const BuiltinChoice&) const = default;
    };
    struct QuickFolder {
        std::string title;
        std::string path;
        bool operator==(const QuickFolder&) const = default;
    };
    struct DisplayChoice {
        std::string uuid;
        std::string name;
        bool operator==(const DisplayChoice&) const = default;
    };

    /// The platform the model stands on, chosen by the app.
    struct Services {
        Platform::RunLoop* loop = nullptr;
        Platform::Desktop* desktop = nullptr;
        /// The file system the bars read (existence, display names, folder listings).
        Platform::FileSystem* fileSystem = nullptr;
        Platform::LoginItems* loginItems = nullptr;
        Platform::AlertPresenter* alerts = nullptr;
        FilePicker* picker = nullptr;
        /// Where the stores' change notifications are posted.
        Platform::NotificationCenter* notifications = nullptr;
        /// The generic application icon for apps that are not found; optional.
        Platform::SystemIcons* systemIcons = nullptr;
        /// The process's one cache of small file and app icons, shared with the bars; the model makes
        /// its own when none is given.
        std::shared_ptr<SmallIconCache> smallIcons;
        /// The program's version text, "1.2 (57)".
        std::string version = "? (?)";
        /// The shortcuts tool is given up on after this long, so a hanging tool cannot keep the
        /// listing "in progress" for good.
        double shortcutsTimeout = 20.0;
    };

    SettingsModel(Preferences& preferences, SettingsBars& bars, Services services);
    ~SettingsModel();
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    // Hooks the app sets.
    std::function<void()> onOpenPermissionsGuide;
    std::function<void()> onShowAbout;
    std::function<void()> onShowSetup;
    std::function<void()> onOperatingModeChanged;
    /// "Send Feedback…" of the General pane.
    std::function<void()> onSendFeedback;

    /// True while stored values are copied in; nothing is written back meanwhile.
    bool loading = false;

    // Published fields. The panes write only the settings fields (each goes through the funnel),
    // `folderDisplayUUID`, `selectedBarKey` and `shortcutMessage`.
    Observable<bool> showBarOnMain{false};
    Observable<double> iconSize{48};
    Observable<bool> showMinimized{false};
    Observable<AppScope> appScope{AppScope::normalOnly};
    Observable<bool> onlyRealWindows{true};
    Observable<MultiWindowClick> multiWindowClick{MultiWindowClick::mostRecent};
    Observable<SecondClick> secondClick{SecondClick::sendBack};
    Observable<bool> glassEffect{true};
    Observable<HidingMode> hidingMode{HidingMode::off};
    Observable<bool> leaveStrip{true};
    Observable<bool> fadeUntilHovered{false};
    Observable<bool> showRecentApps{true};
    Observable<bool> showDownloads{false};
    Observable<bool> downloadsDenied{false};
    Observable<bool> foldersPerDisplay{false};
    Observable<std::optional<std::string>> folderDisplayUUID;
    Observable<std::vector<FolderRow>> folderRows;
    Observable<std::vector<ShortcutRow>> shortcutRows;
    Observable<std::vector<AppleShortcutChoice>> appleShortcuts;
    bool loadingAppleShortcuts = false;
    Observable<bool> showTrash{false};
    Observable<bool> showShortcuts{false};
    Observable<OperatingMode> operatingMode{OperatingMode::normal};
    Observable<bool> showBadges{true};
    Observable<bool> betaUpdates{false};
    Observable<std::optional<KeyCombo>> toggleShortcut;
    Observable<std::optional<std::string>> shortcutMessage;
    Observable<double> recentAppCount{8};
    Observable<std::vector<BarChoice>> barChoices;
    Observable<std::optional<BarKey>> selectedBarKey;
    Observable<std::vector<PinnedRow>> pinnedRows;
    std::map<std::string, Platform::ImageRef> pinnedIcons;
    Observable<std::vector<DisplayRow>> displays;
    Observable<bool> anySavedPosition{false};
    Observable<Platform::LoginItemStatus> loginStatus{Platform::LoginItemStatus::notRegistered};
    Observable<std::optional<std::string>> loginError;
    Observable<bool> accessibilityGranted{false};
    Observable<bool> screenRecordingGranted{false};
    /// The permission whose settings page the last "Open Settings…" could not open: its row then
    /// says the way by hand. None once a page opened.
    Observable<std::optional<Platform::SettingsPane>> unopenedPane;
    bool checkingDownloads = false;

    /// Calls `handler` after every assignment of any published field (the views redraw, the window
    /// refits).
    [[nodiscard]] Platform::ObserverToken observeChanges(std::function<void()> handler);

    // Refresh.
    /// Re-reads everything. Called from inside a field's observer, it runs on the next turn instead.
    void refresh();
    void reloadPreferences();
    void reloadDisplays();
    void reloadPinned();
    void reloadFolders();
    void reloadShortcuts();

    // Derived lists.
    std::vector<BuiltinChoice> availableBuiltins() const;
    std::vector<QuickFolder> quickFolders() const;
    std::vector<DisplayChoice> folderDisplayChoices() const;
    FolderScope folderScope() const;

    // Actions and background checks.
    void checkDownloadsAccess();
    void loadAppleShortcuts();
    void askForAccess(const std::string& path);
    void pickShortcutApp();
    void pickFolders();
    void addPinnedApps();
    /// Pins apps dropped on the editor (paths), on the selected bar, as the picker would.
    void addPinnedAppPaths(const std::vector<std::string>& paths);
    void resetPosition(const DisplayRow& row);
    /// Asks, then removes every saved position.
    void resetAllPositions();
    /// Moves one display's bar to another edge or spot, keeping the other half of its position.
    void setEdge(uint32_t displayID, BarEdge edge);
    void setSpot(uint32_t displayID, BarSpot spot);
    bool openAtLogin() const;
    void setOpenAtLogin(bool on);
    void openLoginItemsSettings();
    bool confirm(const std::string& message, const std::string& info, const std::string& button);
    /// The General pane's recorder started (true) or ended a recording: the live hot key pauses.
    void shortcutRecording(bool recording);
    /// Opens an address (the system's privacy panes) with the desktop.
    /// Opens the system's settings at `pane`'s permission, or says the way by hand where the
    /// desktop cannot (`unopenedPane`).
    void openSettingsPane(Platform::SettingsPane pane);
    /// When the settings file was found damaged at this start: where it was set aside, and what
    /// is in force instead. None otherwise.
    std::optional<std::string> damagedSettingsNote() const;
    /// When changes to the settings do not reach the disk now: why. None otherwise.
    std::optional<std::string> unsavedSettingsNote() const;

    SettingsBars& bars() { return bars_; }
    Preferences& preferences() { return preferences_; }
    const Services& services() const { return services_; }
    /// The texts that name the desktop, as it says them (as first written without a desktop).
    const Platform::DesktopWords& words() const;
    /// Icons of list rows (folders, shortcuts, apps) at `points`.
    Platform::ImageRef fileIcon(const std::string& path, double points);

  private:
    enum class Key {
        showBarOnMain,
        iconSize,
        showMinimized,
        appScope,
        onlyRealWindows,
        multiWindowClick,
        secondClick,
        glassEffect,
        hidingMode,
        leaveStrip,
        fadeUntilHovered,
        showRecentApps,
        showDownloads,
        showTrash,
        showShortcuts,
        foldersPerDisplay,
        recentAppCount,
        showBadges,
        toggleShortcut,
        betaUpdates,
        operatingMode,
    };
    /// Each settings field stores its key and tells the bars when it changes.
    void funnelSettings();
    /// The fields the panes only show announce each change; the two selections reload their rows.
    void publishViewFields();
    /// Follows the bars' positions and the real bars' stores.
    void followBarsAndStores();
    template <class T> void funnel(Observable<T>& field, Key key);
    template <class T> void publish(Observable<T>& field);
    template <class T> void changed(Key key, const T& old, const T& now);
    void store(Key key);
    void followUp(Key key, const std::optional<KeyCombo>& oldShortcut);
    void registerShortcut(const std::optional<KeyCombo>& previous);
    void modeSwitched();
    bool accessibilityInForce() const;
    void announceChange();

    Preferences& preferences_;
    SettingsBars& bars_;
    Services services_;
    std::shared_ptr<SmallIconCache> icons_;
    std::vector<Platform::ObserverToken> fieldTokens_;
    Observable<int> changes_{0};
    std::optional<Platform::ObserverToken> pinnedObserver_;
    std::optional<Platform::ObserverToken> folderObserver_;
    std::optional<Platform::ObserverToken> shortcutObserver_;
    Platform::ObserverToken positionObserver_;
    int observerDepth_ = 0;
    bool refreshQueued_ = false;
    /// Delayed work holds this weakly and does nothing once the model is gone.
    Platform::Lifetime<SettingsModel> life_{this};
};
