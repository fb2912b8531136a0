#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Base/DesktopWords.h"
#include "Engine/Rules/IconMenuAction.h"

/// One entry of an app icon's context menu: an action, a submenu or a separator.
struct IconMenuItem {
    enum class Kind { action, submenu, separator };

    Kind kind = Kind::separator;
    IconMenuAction action;              // for Kind::action
    std::vector<IconMenuItem> children; // for Kind::submenu
    std::string title;
    bool isChecked = false;

    static IconMenuItem makeAction(IconMenuAction a, std::string title, bool checked = false) {
        return {Kind::action, std::move(a), {}, std::move(title), checked};
    }
    static IconMenuItem makeSubmenu(std::vector<IconMenuItem> items, std::string title) {
        return {Kind::submenu, {}, std::move(items), std::move(title), false};
    }
    static const IconMenuItem separator;

    bool operator==(const IconMenuItem& o) const {
        if (kind != o.kind || title != o.title || isChecked != o.isChecked) return false;
        if (kind == Kind::action) return action == o.action;
        if (kind == Kind::submenu) return children == o.children;
        return true;
    }
};

struct IconMenuWindow {
    uint32_t id = 0;
    std::string title; // the window preview's label
    bool isMinimized = false;
    bool operator==(const IconMenuWindow&) const = default;
};

struct IconMenuRecentFile {
    std::string url; // file URL
    std::string name;
    bool operator==(const IconMenuRecentFile&) const = default;
};

/// What the menu code knows of an app when its icon menu is asked for.
struct IconMenuState {
    bool isRunning = false;
    bool isPinned = false;
    std::vector<IconMenuWindow> windows; // visible first, then minimized
    bool hasNewWindow = false;
    bool isHidden = false;
    bool optionHeld = false;
    bool hasLocation = false; // the app bundle exists on disk
    bool canPin = false;
    std::vector<IconMenuRecentFile> recentFiles;
    bool offersDigitalClock = false;
    bool digitalClock = false;
    bool operator==(const IconMenuState&) const = default;
};

namespace IconMenuBuilder {
/// The menu, in order, in the desktop's `words`. Sections of a running app's menu are parted by
/// single separators.
std::vector<IconMenuItem> items(const IconMenuState& state, const Platform::DesktopWords& words);
} // namespace IconMenuBuilder
