#pragma once
#include <optional>
#include <string>

/// One pinned app of a bar's list.
struct PinnedApp {
    std::string bundleID;
    /// The app bundle's file path.
    std::string path;
    /// The group's ID (a UUID text), not its name; absent for an app outside every group.
    std::optional<std::string> group;

    bool operator==(const PinnedApp&) const = default;
};
