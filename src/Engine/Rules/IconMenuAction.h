#pragma once
#include <cstdint>
#include <string>

/// The command behind an icon menu item. Only `window` and `openRecentFile` carry a payload.
struct IconMenuAction {
    enum class Kind {
        window,
        openRecentFile,
        newWindow,
        open,
        keepInTavrelin,
        removeFromTavrelin,
        showInFinder,
        hide,
        show,
        quit,
        forceQuit,
        toggleDigitalClock,
    };

    Kind kind = Kind::open;
    uint32_t windowID = 0; // window: the window-server id of the window to bring forward
    std::string url;       // openRecentFile: the file URL of the document

    static IconMenuAction window(uint32_t id) { return {Kind::window, id, {}}; }
    static IconMenuAction openRecentFile(std::string fileURL) {
        return {Kind::openRecentFile, 0, std::move(fileURL)};
    }
    static IconMenuAction plain(Kind k) { return {k, 0, {}}; }

    bool operator==(const IconMenuAction& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::window) return windowID == o.windowID;
        if (kind == Kind::openRecentFile) return url == o.url;
        return true;
    }
};
