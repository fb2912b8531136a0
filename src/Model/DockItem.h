#pragma once
#include <optional>
#include <string>

/// One application item of the system Dock, as read through Accessibility.
struct DockItem {
    std::optional<std::string> title; // the app's name as the Dock shows it
    std::optional<std::string> url;   // the app bundle's location (a file URL)
    std::optional<std::string> label; // the badge text; absent when the item shows none

    bool operator==(const DockItem&) const = default;
};
