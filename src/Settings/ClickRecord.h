#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Base/PlistValue.h"

/// The last click that brought an app's windows forward, kept so that a second click can send
/// the app back behind the one that was in front before. Lives in memory only.
struct ClickRecord {
    int32_t clickedPID = 0;
    std::vector<uint32_t> targets; // the windows that click acted on, in order
    int32_t previousPID = 0;       // the app that was frontmost when the click was carried out
    uint32_t previousWindow = 0;   // that app's frontmost normal window at that moment
    /// Set once an app other than the clicked one and this program has become active since.
    bool otherAppActivated = false;

    bool operator==(const ClickRecord&) const = default;

    /// A keyed record under the field names.
    Platform::PlistValue encoded() const;
    /// Reads a record written by `encoded()`; none when a field is missing, of another kind or out
    /// of its range.
    static std::optional<ClickRecord> decoded(const Platform::PlistValue& value);
};
