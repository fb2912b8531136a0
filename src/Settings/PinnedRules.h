#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/PlistValue.h"
#include "Model/BarKey.h"
#include "Model/PinnedApp.h"

/// Pure rules over the pinned lists of the bars and their stored form (a list of text-to-text records
/// per bar key text).
namespace PinnedRules {

using ListsByBar = std::map<std::string, std::vector<PinnedApp>>;

/// A bar key text of today and the text older versions kept the same bar's list under.
struct KeyPair {
    std::string newKey;
    std::string old;
    bool operator==(const KeyPair&) const = default;
};

/// The most apps one list keeps. A bar along the widest screen an X server makes (32,767 pixels)
/// holds some 800 at the smallest icon size, so a longer list is no one's choice but damaged or
/// hostile input; without a bound its copies would cost every update and every bar.
inline constexpr std::size_t maxApps = 1000;

/// One stored list: records without a non-empty "bundleID" and "path" are skipped, the first record of a
/// bundle ID wins, and the first `maxApps` apps are kept; anything but a list of dictionaries reads as
/// empty.
std::vector<PinnedApp> decode(const Platform::PlistValue& value);
/// All stored lists by bar key text; lists that read as empty are left out.
ListsByBar decodeAll(const Platform::PlistValue& value);
Platform::PlistValue::Array encode(const std::vector<PinnedApp>& list);

/// `current` plus a copy of the old single list for every existing bar that has no list yet.
ListsByBar migrated(const std::vector<PinnedApp>& old, const std::vector<BarKey>& existing,
                    const ListsByBar& current);
/// `current` plus, for every new key without a list, a copy of a non-empty list stored under its old key.
ListsByBar adoptingOldNumberKeys(const ListsByBar& current, const std::vector<KeyPair>& pairs);

/// `app` inserted at `index` clamped to the list (absent: at the end); unchanged when already pinned.
std::vector<PinnedApp> added(const std::vector<PinnedApp>& list, const PinnedApp& app,
                             std::optional<int> index);
std::vector<PinnedApp> removed(const std::vector<PinnedApp>& list, const std::string& bundleID);
/// The units named by `ids` (unit IDs) take the places the named units held, in the order of `ids`;
/// the other units stay where they are.
std::vector<PinnedApp> reordered(const std::vector<PinnedApp>& list, const std::vector<std::string>& ids);

/// The list position at which apps dropped at a visible slot are inserted: where the unit shown
/// there starts, or the end of the list.
int storeIndex(int visibleIndex, const std::vector<std::string>& visibleIDs,
               const std::vector<PinnedApp>& list);

/// Whether an app may be pinned: it has a bundle ID, and it is not this program.
bool accepts(const std::optional<std::string>& bundleID, const std::optional<std::string>& ownBundleID);

} // namespace PinnedRules
