#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Base/Image.h"

/// A running app in a bar's open area. Identity: `pid`.
struct BarApp {
    int32_t pid = 0;
    std::optional<std::string> bundleID;
    std::string name;
    Platform::ImageRef icon;
    /// The app bundle's location as URL text; not compared.
    std::optional<std::string> bundleURL;
    bool isHidden = false;

    /// Icons compare by identity: a redrawn icon is a change even when its pixels are the same.
    bool operator==(const BarApp& o) const {
        return pid == o.pid && bundleID == o.bundleID && name == o.name && isHidden == o.isHidden &&
               icon == o.icon;
    }
};
