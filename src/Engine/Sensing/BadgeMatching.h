#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Model/BadgeContent.h"
#include "Model/BadgeTarget.h"
#include "Model/DockItem.h"

namespace BadgeText {
/// How a Dock status label is shown: nothing when absent or blank, a dot for "•", else its text,
/// cut to three characters and "…" from five characters on.
std::optional<BadgeContent> content(const std::optional<std::string>& label);
} // namespace BadgeText

/// Finds the Dock item of an app on a bar: by bundle location, then bundle identifier, then name.
namespace BadgeMatcher {

/// The bundle identifier of the app bundle at a URL; none when it cannot be read.
using BundleIDLookup = std::function<std::optional<std::string>(const std::string& url)>;

std::optional<DockItem> find(const BadgeTarget& target, const std::vector<DockItem>& items,
                             const BundleIDLookup& bundleID);

/// Trimmed label text by process id, for every target that has a badge.
std::unordered_map<int32_t, std::string> match(const std::vector<BadgeTarget>& targets,
                                               const std::vector<DockItem>& items,
                                               const BundleIDLookup& bundleID);

/// The path of a URL with "." and ".." resolved and no trailing slash; symbolic links are left alone.
std::string standardizedPath(const std::string& url);

} // namespace BadgeMatcher
