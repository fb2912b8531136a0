#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

/// What a click on a running app's icon does to the app.
struct ClickAction {
    enum class Kind {
        raise,    // raise `windows` in list order and bring the app forward
        minimize, // minimize `windows`
        sendBack, // raise window `windows[0]` of app `otherPID`, which puts it in front of the clicked app
        restore,  // un-minimize window `windows[0]` and raise it
        nothing,  // no effect
        activateOnly, // only activate the app
    };

    Kind kind = Kind::nothing;
    std::vector<uint32_t> windows;
    int32_t otherPID = 0;

    static ClickAction raise(std::vector<uint32_t> ids) { return {Kind::raise, std::move(ids), 0}; }
    static ClickAction minimize(std::vector<uint32_t> ids) { return {Kind::minimize, std::move(ids), 0}; }
    static ClickAction sendBack(int32_t pid, uint32_t window) { return {Kind::sendBack, {window}, pid}; }
    static ClickAction restore(uint32_t window) { return {Kind::restore, {window}, 0}; }
    static ClickAction nothing() { return {}; }
    static ClickAction activateOnly() { return {Kind::activateOnly, {}, 0}; }

    /// The outcome text: the case name.
    std::string_view outcome() const {
        switch (kind) {
        case Kind::raise:
            return "raise";
        case Kind::minimize:
            return "minimize";
        case Kind::sendBack:
            return "sendBack";
        case Kind::restore:
            return "restore";
        case Kind::nothing:
            return "nothing";
        case Kind::activateOnly:
            return "activateOnly";
        }
        return "nothing";
    }

    bool operator==(const ClickAction&) const = default;
};
