#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/SpaceType.h"

/// The identity of one bar: a display and one desktop (Space) of it. Its text keys every per-bar list.
struct BarKey {
    std::string displayUUID;
    std::string desktopID; // the Space's uuid, or "first" for the display's first desktop, which has none

    /// "<displayUUID>/<desktopID>", the identifier of a bar choice and of its stored lists.
    std::string text() const { return displayUUID + "/" + desktopID; }

    bool operator==(const BarKey&) const = default;
};

template <> struct std::hash<BarKey> {
    size_t operator()(const BarKey& k) const noexcept {
        const size_t a = std::hash<std::string>{}(k.displayUUID);
        const size_t b = std::hash<std::string>{}(k.desktopID);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

/// One Space of a display as the window server lists it.
struct DesktopRow {
    static constexpr int64_t ordinaryType = Platform::SpaceType::desktop;
    static constexpr int64_t fullScreenType = Platform::SpaceType::fullScreen;

    std::string desktopID; // as in BarKey
    int64_t spaceID = 0;
    int64_t type = ordinaryType; // only ordinary desktops get bars

    bool operator==(const DesktopRow&) const = default;
};

/// The desktops of one display, in the window server's order, and the one shown now.
struct DisplayDesktops {
    /// A bar key and the text earlier versions stored the same bar's lists under.
    struct OldNumberKey {
        BarKey key;
        std::string old; // "<displayUUID>/id:<spaceID>"
        bool operator==(const OldNumberKey&) const = default;
    };

    std::string displayUUID;
    std::vector<DesktopRow> desktops;
    std::optional<DesktopRow> current;

    std::vector<BarKey> normalKeys() const {
        std::vector<BarKey> keys;
        for (const auto& row : desktops)
            if (row.type == DesktopRow::ordinaryType) keys.push_back(BarKey{displayUUID, row.desktopID});
        return keys;
    }

    /// Only the "first" desktop was ever stored under its numeric Space id.
    std::vector<OldNumberKey> oldNumberKeys() const {
        std::vector<OldNumberKey> pairs;
        for (const auto& row : desktops)
            if (row.type == DesktopRow::ordinaryType && row.desktopID == "first")
                pairs.push_back(
                    {BarKey{displayUUID, "first"}, displayUUID + "/id:" + std::to_string(row.spaceID)});
        return pairs;
    }

    bool operator==(const DisplayDesktops&) const = default;
};

/// A bar whose lists can be edited in Settings.
struct BarChoice {
    BarKey key;
    std::string title; // "Desktop <n> on <display name>"

    std::string id() const { return key.text(); }

    bool operator==(const BarChoice&) const = default;
};
