#pragma once
#include <optional>
#include <string>

/// One app pinned to a bar. `group` is the ID (a UUID text) of the group the app belongs to, not its name.
struct PinnedApp {
    std::string bundleID;
    std::string path;
    std::optional<std::string> group;

    bool operator==(const PinnedApp&) const = default;
};
