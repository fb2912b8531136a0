/*
 * Keeps interface phrases in two wordings, one for macOS and one for freedesktop desktops, and
 * picks between them by the flag an instance is made with. text() finds the phrase in a constant
 * table and then fills the places written in braces; for the freedesktop wording it adds the names
 * of the file manager and the system, with general words where a name is empty. keyCombination()
 * makes the same choice for shortcuts, but by rules of its own and not from the table. A new
 * phrase needs a row, since one without a row comes out as empty text.
 */
#include "Base/DesktopWords.h"

#include <algorithm>

namespace Platform {

namespace {

// One phrase in both wordings. Their places may differ: feedbackSystemLine has "{version}" in the
// first and "{system}" in the second, and a value without a place in the chosen wording goes
// unused. A place that the caller fills in both must have the same name in both, as "{name}" does
// in folderUnreadable; otherwise it is shown with its braces.
struct Row {
    Phrase phrase;
    // Filled from the caller's values alone: "{fileManager}" written here would be shown as it
    // stands, unless the caller passed that key.
    const char* original;
    /// "{fileManager}" and "{theFileManager}" stand for the file manager's name, "{system}" for the
    /// system's; other places are filled by the caller.
    const char* freedesktop;
};

// clang-format off
constexpr Row table[] = {
    {Phrase::showInFileManager, "Show in Finder", "Show in {fileManager}"},
    {Phrase::openInFileManager, "Open in Finder", "Open in {fileManager}"},
    {Phrase::folderUnreadable, "Tavrelin can't read {name}. Open in Finder",
     "Tavrelin can't read {name}. Open in {fileManager}"},

    {Phrase::glassEffectCaption,
     "When on, the bars and hover panels use Liquid Glass on macOS 26 or later and a translucent material "
     "on earlier versions of macOS. When off, they use solid backgrounds. This window always uses a solid "
     "background.",
     "When on, the bars and hover panels use a translucent glass background. When off, they use solid "
     "backgrounds. This window always uses a solid background."},
    {Phrase::loginApprovalRequired,
     "Approval required. Open System Settings, choose General, then Login Items, and allow Tavrelin.",
     "Approval required. Allow Tavrelin among the programs your desktop starts at login."},
    {Phrase::loginAppNotFound,
     "macOS cannot find the app. Please move Tavrelin to the Applications folder.",
     "Tavrelin cannot find its own program or your autostart folder, so it cannot open at login."},
    {Phrase::strictModeWindowChoice,
     "In Strict Mode, clicking an icon brings the app to the front and macOS chooses which window to show. "
     "The settings below apply only in Normal Mode.",
     "In Strict Mode, clicking an icon brings the app to the front and the window manager chooses which "
     "window to show. The settings below apply only in Normal Mode."},
    {Phrase::badgesCaption,
     "Shows a red badge with the number of unread items, as the macOS Dock does.",
     "Shows a red badge with the number of unread items that an app reports."},
    {Phrase::shortcutsItemCaption,
     "Adds a Shortcuts icon with Mission Control, Launchpad, Screenshot and System Settings.",
     "Adds a Shortcuts icon with the apps you add below."},
    {Phrase::pinnedAppsCaption,
     "Each desktop on each display has its own pinned apps. Choose which one to edit. Pinned apps remain in "
     "their bar, including when they are not running. You can also drag an app from Finder onto a bar, or "
     "drag a pinned icon along the bar to move it.",
     "Each desktop on each display has its own pinned apps. Choose which one to edit. Pinned apps remain in "
     "their bar, including when they are not running. You can also drag an app from {theFileManager} onto "
     "a bar, or drag a pinned icon along the bar to move it."},
    {Phrase::folderDragHint, "You can also drag a folder from Finder onto the end of a bar.",
     "You can also drag a folder from {theFileManager} onto the end of a bar."},
    {Phrase::shortcutNotAccepted, "macOS did not accept that shortcut. Please choose a different one.",
     "Another program already uses that shortcut. Please choose a different one."},
    {Phrase::shortcutReserved, "macOS already uses that shortcut. Please choose a different one.",
     "The desktop already uses that shortcut. Please choose a different one."},
    {Phrase::shortcutNeedsModifier, "Use at least one of Command, Option or Control.",
     "Use at least one of Ctrl, Alt or Super."},
    {Phrase::chooseAppFromApplicationsFolder, "Please choose an app from an Applications folder.",
     "Please choose an app from an applications folder."},
    // Where no settings page exists, the button shows the way by hand instead.
    {Phrase::openPermissionSettingsButton, "Open Settings\u2026", "Show How\u2026"},
    {Phrase::openAccessibilitySettingsButton, "Open Accessibility Settings\u2026", "Show How\u2026"},
    // No update service here: no versions to choose from.
    {Phrase::betaVersionsCaption, "Beta versions provide early access to new features. They may be unstable.", ""},

    {Phrase::revokeAnyTimePromise, "You can revoke any permission at any time in System Settings.", ""},
    {Phrase::permissionSettingsButton, "Settings", "Show How\u2026"},
    {Phrase::accessibilityManualSteps,
     "System Settings could not be opened from here. Open your system's settings yourself, go to Privacy & "
     "Security, then Accessibility, and turn on Tavrelin.",
     "This desktop has no settings page for this permission. Tavrelin has it while a window manager that "
     "follows the EWMH standard runs, such as Openbox, Xfwm, KWin or Mutter."},
    {Phrase::screenRecordingManualSteps,
     "System Settings could not be opened from here. Open your system's settings yourself, go to Privacy & "
     "Security, then Screen Recording, and turn on Tavrelin.",
     "This desktop has no settings page for this permission. Tavrelin takes window pictures through the X "
     "server's Composite extension, which asks for no permission."},
    {Phrase::accessibilityGrantHint, "Click Grant Access, then turn on Tavrelin in System Settings.",
     "Start a window manager that follows the EWMH standard, then come back."},
    {Phrase::accessibilityUse,
     "Tavrelin uses this permission to bring the correct window to the front when you click an icon, to "
     "minimize windows, and to exclude popups and panels. It is also used to read where the macOS Dock is, "
     "so a bar next to the Dock can sit at the screen edge when the Dock does not reach it.",
     "Tavrelin uses this permission to bring the correct window to the front when you click an icon, to "
     "minimize windows, and to exclude popups and panels."},
    {Phrase::screenRecordingSystemWording,
     "macOS will show a message saying Tavrelin wants to \"bypass the private window picker and directly "
     "access your screen and audio\". That is Apple's standard wording for this permission. Tavrelin "
     "captures only still pictures of windows. It never records audio. It keeps the pictures in memory only.",
     "Tavrelin captures only still pictures of windows. It never records audio. It keeps the pictures in "
     "memory only."},
    {Phrase::screenRecordingReconfirm, "macOS may ask you from time to time to confirm this permission again.",
     ""},
    {Phrase::screenRecordingQuitAndReopen,
     "After you allow Screen Recording, macOS asks to quit and reopen Tavrelin. Choose Quit & Reopen so the "
     "permission takes effect.",
     ""},
    {Phrase::screenRecordingRestartHint,
     "macOS often applies a new Screen Recording permission only after the app restarts. If you have "
     "already allowed it, restart Tavrelin.",
     "A new Screen Recording permission may apply only after the app restarts. If you have already allowed "
     "it, restart Tavrelin."},
    {Phrase::permissionsDoneSubtitle,
     "This is the current status of your permissions. You can open this window again from the Tavrelin menu "
     "in the menu bar.",
     "This is the current status of your permissions. You can open this window again from the Tavrelin menu "
     "in the panel's status area."},

    {Phrase::strictModeNote,
     "Strict Mode requires no permissions, and Tavrelin does not request any. When you click an icon, the "
     "app comes to the front and macOS chooses which window to show.",
     "Strict Mode requires no permissions, and Tavrelin does not request any. When you click an icon, the "
     "app comes to the front and the window manager chooses which window to show."},
    {Phrase::openSystemSettingsButton, "Open System Settings\u2026", "Show How\u2026"},
    {Phrase::setupAccessibilityUse,
     "Tavrelin uses Accessibility permission to bring specific windows to the front, send windows back or "
     "minimize them, show minimized windows, add the New Window command to the right-click menu, read "
     "notification badges from the Dock, and identify standard windows.",
     "Tavrelin uses Accessibility permission to bring specific windows to the front, send windows back or "
     "minimize them, show minimized windows, read notification badges, and identify standard windows."},
    {Phrase::setupAccessibilitySystemWording,
     "macOS describes this permission in standard terms that cover everything Accessibility allows. This "
     "description does not reflect how Tavrelin uses it.",
     ""},
    {Phrase::setupScreenRecordingUse,
     "Screen Recording permission is used only to show window previews and window titles. All other "
     "features work without it. Although macOS describes this permission in terms of recording the screen "
     "and audio, Tavrelin only captures still images of windows, keeps them in memory, and never records "
     "audio. After you allow it, macOS asks to quit and reopen Tavrelin so the permission takes effect. "
     "Choose Quit & Reopen. Setup continues where it left off.",
     "Screen Recording permission is used only to show window previews and window titles. All other "
     "features work without it. Tavrelin only captures still images of windows, keeps them in memory, and "
     "never records audio."},
    {Phrase::setupScreenRecordingGrantedNote,
     "macOS may ask you to confirm Screen Recording once more. Choose Allow. macOS may ask this again "
     "sometimes. You can turn the permission off at any time in System Settings.",
     ""},
    // The hint beside Continue while Screen Recording is missing.
    {Phrase::setupScreenRecordingHint,
     "After allowing Screen Recording, choose Quit & Reopen. Setup continues here.",
     "After allowing Screen Recording, restart Tavrelin. Setup continues here."},
    {Phrase::mainDisplayBarHint, "Turn this off if you prefer to use only the macOS Dock on the main display.",
     "Turn this off if you prefer to use only your desktop's own panel on the main display."},
    {Phrase::setupGlassCaption,
     "Glass uses Liquid Glass on macOS 26 or later and a translucent material on earlier versions of macOS. "
     "Solid uses an opaque background.",
     "Glass uses a translucent background. Solid uses an opaque background."},
    {Phrase::setupStartupTitle, "Startup and Updates", "Startup"},
    {Phrase::setupStartupSubtitle, "Choose how Tavrelin starts and receives updates.",
     "Choose how Tavrelin starts."},
    {Phrase::setupAutomaticUpdates, "Tavrelin automatically checks for updates and asks before installing them.",
     ""},
    {Phrase::setupDoneFooter,
     "You can change these choices at any time in Tavrelin Settings. To open Settings, click the Tavrelin "
     "icon in the menu bar and choose Settings.",
     "You can change these choices at any time in Tavrelin Settings. To open Settings, click the Tavrelin "
     "icon in the panel's status area and choose Settings."},
    {Phrase::featureNewWindow, "New Window command in the right\u2011click menu", ""},
    {Phrase::featureDockBadges, "Notification badges from the Dock", "Notification badges"},

    // No update service here: the command could only say so.
    {Phrase::checkForUpdatesCommand, "Check for Updates\u2026", ""},

    {Phrase::feedbackSystemLine, "macOS {version}", "{system}"},
};
// clang-format on

const Row* rowOf(Phrase phrase) {
    // The first matching row wins, so a second row for the same phrase would never be shown. The
    // pointer stays valid for the whole run, because the table is static.
    for (const Row& row : table)
        if (row.phrase == phrase) return &row;
    // Nothing here forces every Phrase to have a row, so originalText() and freedesktopText() both
    // test for null.
    return nullptr;
}

/// `text` with each "{key}" that `values` names replaced, in one pass: a value is never read as a
/// place of its own (a folder may well be named "{system}").
std::string filled(const std::string& text, const std::map<std::string, std::string>& values) {
    // For "Show in {fileManager}" with the value "Files", `open` is 8 and `close` is 20. The key
    // is the 11 characters from index 9, "Show in " and then "Files" are added to `out`, and `at`
    // becomes 21. That is the length of the text, so the loop ends with "Show in Files" and the
    // last append adds nothing.
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        // Searched from the opening brace on, so a "}" standing before it is plain text. When no
        // "{" is left, `close` becomes npos too, and the single test below covers both a text
        // without places and a brace that is not closed.
        const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        if (close == std::string::npos) break;
        // The first "}" ends the key, so places cannot be nested: "{a{b}" looks up "a{b" and not
        // "b".
        const auto value = values.find(text.substr(open + 1, close - open - 1));
        out.append(text, at, open - at);
        // A place without a value is copied with its braces, so a forgotten value shows up in the
        // text and does not vanish.
        out += value == values.end() ? text.substr(open, close - open + 1) : value->second;
        // Continues in `text` after the closing brace. The search never looks at `out`, which is
        // why braces inside an inserted value stay as they are.
        at = close + 1;
    }
    // Adds what follows the last place: the whole text when it has none, or the rest from an
    // unclosed "{" with the text before it. append() throws when the start lies beyond the end; a
    // start exactly at the end is allowed and adds nothing.
    out.append(text, std::min(at, text.size()));
    return out;
}

} // namespace

DesktopWords DesktopWords::original() {
    // The names stay empty, since neither text() nor keyCombination() reads them in this mode.
    return DesktopWords(true, {});
}

DesktopWords DesktopWords::freedesktop(Names names) {
    return DesktopWords(false, std::move(names));
}

const std::vector<Phrase>& DesktopWords::allPhrases() {
    // Built from the table on the first call and kept until the program ends, so the returned
    // reference stays valid. The order is that of the rows, and a phrase with two rows would be
    // listed twice.
    static const std::vector<Phrase> all = [] {
        std::vector<Phrase> out;
        for (const Row& row : table)
            out.push_back(row.phrase);
        return out;
    }();
    return all;
}

const char* DesktopWords::originalText(Phrase phrase) {
    const Row* row = rowOf(phrase);
    // Never null: text() makes a std::string of the result, and doing that from a null pointer is
    // undefined behavior.
    return row ? row->original : "";
}

const char* DesktopWords::freedesktopText(Phrase phrase) {
    const Row* row = rowOf(phrase);
    return row ? row->freedesktop : "";
}

std::string DesktopWords::text(Phrase phrase, const std::map<std::string, std::string>& values) const {
    // Ends here for the macOS wording, whose places, such as "{version}", are filled by the caller
    // alone.
    if (original_) return filled(originalText(phrase), values);
    // A copy, because the desktop's names are added to it. They are set after the caller's values,
    // so they replace any value the caller passed under the same three keys.
    std::map<std::string, std::string> all = values;
    const std::string& manager = names_.fileManager;
    // Two keys for one name, because the general words differ by position. With no name known, a
    // label reads "Show in File Manager" while a sentence reads "drag a folder from the file
    // manager"; with the name "Files", both simply say "Files".
    all["fileManager"] = manager.empty() ? "File Manager" : manager;
    all["theFileManager"] = manager.empty() ? "the file manager" : manager;
    all["system"] = names_.system.empty() ? "Linux" : names_.system;
    return filled(freedesktopText(phrase), all);
}

std::string DesktopWords::keyCombination(bool control, bool option, bool shift, bool command,
                                         const std::string& key) const {
    // The macOS form joins the symbols without a separator, in the fixed order Control, Option,
    // Shift, Command, and leaves the key as given: control and command with "←" give "⌃⌘←". The
    // other form turns the same input into "Ctrl+Super+Left".
    if (original_) {
        std::string text;
        if (control) text += "⌃";
        if (option) text += "⌥";
        if (shift) text += "⇧";
        if (command) text += "⌘";
        return text + key;
    }
    // The keys arrive under their macOS names, where "Delete" is the key that other keyboards call
    // Backspace. The key is looked up only once, so "Forward Delete" becomes "Delete" and is not
    // turned into "Backspace" by the entry beside it.
    static const std::map<std::string, std::string> keyNames{
        {"←", "Left"}, {"→", "Right"},          {"↑", "Up"},
        {"↓", "Down"}, {"Delete", "Backspace"}, {"Forward Delete", "Delete"},
    };
    std::string text;
    // Every modifier brings its own "+", so the key can follow directly, and a key without
    // modifiers is returned as its name alone. Option is shown as Alt and Command as Super, the
    // same words that the freedesktop text of shortcutNeedsModifier uses.
    if (control) text += "Ctrl+";
    if (option) text += "Alt+";
    if (shift) text += "Shift+";
    if (command) text += "Super+";
    // A key without an entry, such as a letter, keeps the name it came with.
    const auto named = keyNames.find(key);
    return text + (named == keyNames.end() ? key : named->second);
}

} // namespace Platform
