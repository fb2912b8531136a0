#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/PlistValue.h"
#include "Base/SpaceType.h"
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

namespace Platform::Sim {

/// One Space of a display. Ids are unique across displays.
struct SimSpace {
    int64_t id = 0;
    /// Empty for a display's first desktop, as the window server reports it.
    std::string uuid;
    int64_t type = SpaceType::desktop;
    bool operator==(const SimSpace&) const = default;
};

struct SimDisplay {
    uint32_t id = 0;
    std::string uuid;
    std::string name;
    /// Global, y down; the main display is at the origin.
    Rect bounds;
    double scale = 2.0;
    /// Height of the menu bar at the top of the display.
    double menuBarHeight = 24;
    /// What its managed-spaces entry names it: its UUID, or "Main".
    std::string spacesIdentifier;
    /// False for a display that has no screen object (it then has no name and no visible frame).
    bool hasScreen = true;
    std::vector<SimSpace> spaces;
    int64_t currentSpace = 0;
};

/// How an app answers Accessibility requests.
struct SimAXBehaviour {
    enum class Mode { normal, failing, slow, hanging };
    Mode mode = Mode::normal;
    /// The error of a failing app.
    AXError error = AXError::cannotComplete;
    /// Seconds a slow app takes per request.
    double delay = 0;
    bool operator==(const SimAXBehaviour&) const = default;
};

/// One element of an app's menu tree: a menu-bar item ("File"), the menu it opens, or an item.
struct SimMenuItem {
    /// None: the title cannot be read.
    std::optional<std::string> title;
    /// None: the enabled state cannot be read.
    std::optional<bool> enabled = true;
    std::vector<SimMenuItem> children;
    /// Pressing it opens a new window of the app (as "New Window" does).
    bool opensWindow = false;
    /// How often it was pressed.
    int presses = 0;
};

/// The menu bar most apps have: "File" holding "New Window" (which opens a window), then "Edit".
inline std::vector<SimMenuItem> standardMenuBar(bool newWindowEnabled = true) {
    auto item = [](std::optional<std::string> title, std::vector<SimMenuItem> children = {}) {
        SimMenuItem m;
        m.title = std::move(title);
        m.children = std::move(children);
        return m;
    };
    SimMenuItem newWindow = item("New Window");
    newWindow.enabled = newWindowEnabled;
    newWindow.opensWindow = true;
    return {item("File", {item(std::nullopt, {item("Open…"), newWindow})}),
            item("Edit", {item(std::nullopt, {item("Copy")})})};
}

/// How the capture service treats an app's windows.
struct SimCaptureBehaviour {
    enum class Mode { normal, slow, hanging, failing };
    Mode mode = Mode::normal;
    /// Seconds a slow capture takes.
    double seconds = 0;
    bool operator==(const SimCaptureBehaviour&) const = default;
};

struct SimApp {
    /// The app's number, by which every interface knows it: that of the process it began with, kept
    /// while any of its processes lives.
    int32_t pid = 0;
    /// Its live processes when it runs more than the one it began with (as many apps run one per
    /// window); empty: that one alone.
    std::vector<int32_t> processes;
    std::optional<std::string> bundleID;
    std::optional<std::string> bundlePath;
    std::optional<std::string> name;
    double launchDate = 0;
    ActivationPolicy policy = ActivationPolicy::regular;
    bool hidden = false;
    bool refusesToQuit = false;
    /// Seconds the app takes to come forward after the workspace asked it to.
    double activationDelay = 0;
    SimAXBehaviour ax;
    SimCaptureBehaviour capture;
    /// The app's menu bar: its items ("File", "Edit", ...), each holding one menu of items.
    std::vector<SimMenuItem> menuBar;
};

struct SimWindow {
    uint32_t id = 0;
    /// Its app's number.
    int32_t pid = 0;
    /// The process of the app that shows it, when another than the one the app began with.
    int32_t process = 0;
    std::optional<std::string> title;
    /// Global, y down.
    Rect frame;
    int64_t layer = 0;
    double alpha = 1.0;
    std::string subrole = AXName::standardWindow;
    /// The Space holding it; 0 puts it on every Space of every display.
    int64_t space = 0;
    bool minimized = false;
    /// False for a window that the app's Accessibility window list leaves out.
    bool inAccessibility = true;
    /// Reads of these attributes fail with the given error.
    std::map<std::string, AXError> axFailures;
    /// Replaces (or, with an absent value, removes) keys of the window's window-list entry.
    PlistValue::Dictionary entryOverrides;
    /// Uptime at which it was last minimized.
    double minimizedAt = 0;
};

struct SimDockItem {
    uint64_t uid = 0;
    /// The item's subrole: "AXApplicationDockItem", "AXFolderDockItem", ...
    std::string subrole = AXName::applicationDockItem;
    std::optional<std::string> title;
    std::optional<std::string> url;
    std::optional<std::string> statusLabel;
};

/// The system Dock: a process with an Accessibility list of items.
struct SimDock {
    bool present = false;
    int32_t pid = 0;
    /// "bottom", "left" or "right".
    std::string orientation = "bottom";
    uint32_t display = 0;
    /// Thickness of the space it reserves on its edge, in points.
    double size = 64;
    std::vector<SimDockItem> items;
    /// Increases with every relaunch, so that elements of an earlier Dock go stale.
    uint64_t generation = 1;
    /// Hidden until the pointer reaches its edge: it reserves no space.
    bool autohide = false;
    /// Icons grow under the pointer.
    bool magnification = false;
};

/// An app that is installed and can be launched by path.
struct SimInstalledApp {
    SimApp app; // pid ignored
    /// Windows it opens when launched (ids and pids are assigned at launch).
    std::vector<SimWindow> windows;
};

/// The whole simulated world.
struct SimWorld {
    std::vector<SimDisplay> displays; // the first is the main display
    std::vector<SimApp> apps;         // in launch order
    std::vector<SimWindow> windows;   // in no particular order; see `zOrder`
    std::vector<uint32_t> zOrder;     // window ids, front to back
    std::vector<SimInstalledApp> installed;
    SimDock dock;
    int32_t frontmost = 0;
    int32_t ownPID = 0;
    bool accessibilityTrusted = true;
    bool screenRecordingGranted = false;
    bool windowListAvailable = true;
    bool spacesAvailable = true;
    /// When set, the managed-display-spaces answer as given, in place of the one made from `displays`.
    std::optional<PlistValue> managedSpacesOverride;
    bool windowIDLookupAvailable = true;
    /// Where the pointer starts; global, y down.
    Point pointer;
    /// False: other apps' pointer events cannot be watched (global monitors are refused).
    bool globalPointerMonitorAvailable = true;
    /// A compositor blends translucent windows; without one our panels are cut to their shapes and
    /// paint the desktop's picture behind their glass.
    bool compositor = false;
    /// URL schemes some app of the world handles.
    std::vector<std::string> urlHandlers = {"http", "https"};
    /// File name endings (".xyz") that no app of the world opens; other files and folders open.
    std::vector<std::string> unopenableEndings;
    /// Whether a file manager answers a request to show items; without one, their folder opens.
    bool fileManagerAnswers = true;
};

} // namespace Platform::Sim
