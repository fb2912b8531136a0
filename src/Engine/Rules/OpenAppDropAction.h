#pragma once
#include <string>
#include <vector>

/// The meaning of releasing a dragged open app.
struct OpenAppDropAction {
    enum class Kind { reorder, pin, none };

    Kind kind = Kind::none;
    std::vector<std::string> ids; // reorder: the open apps' bundle identifiers in their new order
    std::string bundleID;         // pin: the app to pin
    int at = 0;                   // pin: the position among the pinned slots

    static OpenAppDropAction reorder(std::vector<std::string> ids) {
        return {Kind::reorder, std::move(ids), {}, 0};
    }
    static OpenAppDropAction pin(std::string bundleID, int at) {
        return {Kind::pin, {}, std::move(bundleID), at};
    }
    static OpenAppDropAction none() { return {}; }

    bool operator==(const OpenAppDropAction& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::reorder) return ids == o.ids;
        if (kind == Kind::pin) return bundleID == o.bundleID && at == o.at;
        return true;
    }
};
