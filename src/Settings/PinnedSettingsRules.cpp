/*
 * Decides by text alone whether a path names an app bundle below one of the applications folders,
 * without touching the disk. Both the path and the folders go through the same normalisation
 * first, so they can be compared character by character.
 */
#include "Settings/PinnedSettingsRules.h"

#include <vector>

namespace PinnedSettingsRules {

std::string lexicallyNormal(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // "/a/../../b" becomes "/b", while "../../x" keeps both climbs because a kept ".." is
            // not popped.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part); // a relative path may climb; the root may not
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) result += '/';
        result += parts[i];
    }
    return result;
}

bool isAllowedPick(const std::string& path, const Platform::SystemLocations& places) {
    const std::string normal = lexicallyNormal(path);
    const std::string& extension = places.appBundleExtension;
    if (extension.empty() || normal.size() < extension.size() ||
        normal.compare(normal.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (const auto& folder : places.applicationFolders) {
        // The closing slash makes the match end at a component, so "/Applications" does not cover
        // "/ApplicationsOld/X.app". An empty folder entry yields just "/", which the size check
        // below rejects because it would match every absolute path.
        const std::string prefix = lexicallyNormal(folder) + "/";
        if (prefix.size() > 1 && normal.size() > prefix.size() &&
            normal.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool isAllowedPick(const std::string& path, const std::string& home) {
    return isAllowedPick(path, Platform::SystemLocations::forHome(lexicallyNormal(home), "", ""));
}

} // namespace PinnedSettingsRules
