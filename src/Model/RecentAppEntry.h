#pragma once
#include <string>

/// One remembered launch of a regular app.
struct RecentAppEntry {
    std::string bundleID;
    /// The app bundle's location as URL text ("file:///Applications/Mail.app").
    std::string url;
    /// When the app was launched, seconds since 1970. Carried and stored; the list's order is the order
    /// of recording, not of dates.
    double date = 0;

    bool operator==(const RecentAppEntry&) const = default;
};
