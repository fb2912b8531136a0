#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Model/BarKey.h"
#include "Model/PinnedApp.h"
#include "Platform/PlistValue.h"

/// The stored form of the pinned lists and the list edits behind the pinned-apps store.
namespace PinnedRules {

/// Bar key text to that bar's pinned apps; never holds an empty list.
using ListsByBar = std::map<std::string, std::vector<PinnedApp>>;

/// One stored list: records with non-empty "bundleID" and "path", the first record of a bundle ID
/// winning. A value that is not a list of dictionaries reads as empty.
std::vector<PinnedApp> decode(const Platform::PlistValue& stored);
/// Every stored list by bar key text; lists that read as empty are left out.
ListsByBar decodeAll(const Platform::PlistValue& stored);
Platform::PlistValue encode(const std::vector<PinnedApp>& list);

/// `current` with a copy of the old single list for every existing bar that has none yet.
ListsByBar migrated(const std::vector<PinnedApp>& old, const std::vector<BarKey>& existing,
                    const ListsByBar& current);

struct OldKeyPair {
    std::string newKey; // key text of the bar
    std::string oldKey; // the text earlier versions stored its list under
};
/// `current` with the list stored under each old key copied to its new key when that has no list and
/// is not in `written` (bars whose list has been written since, even if it is empty now).
ListsByBar adoptingOldNumberKeys(const ListsByBar& current, const std::vector<OldKeyPair>& pairs,
                                 const std::set<std::string>& written = {});

/// The list with `app` inserted at `index` clamped to the list (absent: at the end); unchanged when
/// its bundle ID is already listed.
std::vector<PinnedApp> added(std::vector<PinnedApp> list, const PinnedApp& app, std::optional<int> index);
std::vector<PinnedApp> removed(std::vector<PinnedApp> list, const std::string& bundleID);
/// The units named by `ids` rewritten, in the order of `ids`, into the places they held; other units
/// stay where they are.
std::vector<PinnedApp> reordered(const std::vector<PinnedApp>& list, const std::vector<std::string>& ids);
/// Where apps dropped at a visible pinned slot go in the list: before the slot's first app, or at the end.
int storeIndex(int visibleIndex, const std::vector<std::string>& visibleIDs,
               const std::vector<PinnedApp>& list);
/// Whether an app may be pinned: it has a bundle ID, and it is not this app.
bool accepts(const std::optional<std::string>& bundleID, const std::optional<std::string>& ownBundleID);

} // namespace PinnedRules
