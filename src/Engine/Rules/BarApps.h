#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// The default order of the running-app icons and the names shown for apps.
namespace BarApps {

/// The distinct process ids, earliest launch first (equal dates: lower id first), then those without a
/// launch date by id. `launchDate` (seconds since 1970, or none) is asked once per distinct id.
std::vector<int32_t> orderedPIDs(const std::vector<int32_t>& windowPIDs,
                                 const std::function<std::optional<double>(int32_t)>& launchDate);

/// `name` without format characters (direction marks, zero-width joiners), trimmed of white space and
/// line breaks; control characters inside are kept. May be empty.
std::string cleanName(const std::string& name);

/// The name a pinned or recent app's bundle shows under its icon: `cleanName` of it, less a trailing
/// ".app".
std::string shownBundleName(const std::string& name);

} // namespace BarApps
