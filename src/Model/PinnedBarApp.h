#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Image.h"

/// An item of a bar's pinned area: a pinned app, or a group of them. Identity: `bundleID`.
struct PinnedBarApp {
    /// For a group, the group's own identifier text.
    std::string bundleID;
    /// The app bundle's location as URL text.
    std::string url;
    std::string name;
    Platform::ImageRef icon;
    /// Present while the app runs.
    std::optional<int32_t> pid;
    bool showsDot = false;
    bool isHidden = false;
    /// Present for a group item.
    std::optional<std::string> groupID;
    /// The apps of a group; empty for a plain app.
    std::vector<PinnedBarApp> members;

    bool isGroup() const { return groupID.has_value(); }

    /// Icons compare by identity (the same image object).
    bool operator==(const PinnedBarApp&) const = default;
};
