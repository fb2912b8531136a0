/*
 * Takes an application's shown name from its information list, and falls back to the last
 * component of its path when the list is missing or neither key holds usable text.
 */
#include "Engine/Actions/AppName.h"

namespace AppName {
namespace {

std::string trimWhitespace(const std::string& text) {
    static const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Trailing slashes go first, so "/Applications/Notes.app/" gives "Notes.app" and not an empty
// string. A lone "/" is kept.
std::string lastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos || path == "/" ? path : path.substr(slash + 1);
}

} // namespace

std::string of(const Platform::AppBundles& bundles, const std::string& appPath) {
    if (const auto info = bundles.infoDictionary(appPath))
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
            auto it = info->find(key);
            if (it == info->end()) continue;
            if (const std::string* value = it->second.asString()) {
                std::string name = trimWhitespace(*value);
                if (!name.empty()) return name;
            }
        }
    std::string name = lastPathComponent(appPath);
    // "Notes.app" has 9 characters and is cut to 5, "Notes". The size test comes first because the
    // unsigned subtraction would wrap for shorter names.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".app") == 0) name.resize(name.size() - 4);
    return name;
}

} // namespace AppName
