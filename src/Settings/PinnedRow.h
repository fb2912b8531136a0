#pragma once
#include <string>

/// One line of the Settings window's pinned list: an app, or the header line of a group.
struct PinnedRow {
    /// The app's bundle ID, or for a group header its unit ID "group:" + group ID.
    std::string bundleID;
    std::string name;
    /// Whether the app could be located.
    bool found = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool isGroupHeader = false;
    bool isGroupMember = false;

    bool operator==(const PinnedRow&) const = default;
};
