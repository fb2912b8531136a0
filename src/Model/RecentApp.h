#pragma once
#include <string>

#include "Base/Image.h"

/// One app of the recent-apps stack and grid.
struct RecentApp {
    std::string bundleID;
    /// The app bundle's location as URL text.
    std::string url;
    std::string name;
    Platform::ImageRef icon;

    /// Icons compare by identity (the same image object).
    bool operator==(const RecentApp&) const = default;
};
