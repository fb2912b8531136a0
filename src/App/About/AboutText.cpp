/*
 * Builds the version line from two optional strings. The overload for a bundle reads both from its
 * dictionary and passes them to the one for strings, which trims them and picks one of four
 * wordings by which parts are left.
 */
#include "App/About/AboutText.h"

namespace AboutText {

namespace {

std::string trimmedBlanks(const std::optional<std::string>& text) {
    if (!text) return {};
    const auto first = text->find_first_not_of(" \t");
    // Text made of blanks alone counts as missing, so a short version of "  " with the build "45"
    // gives "Build 45".
    if (first == std::string::npos) return {};
    const auto last = text->find_last_not_of(" \t");
    return text->substr(first, last - first + 1);
}

} // namespace

std::string versionLine(const std::optional<std::string>& shortVersion,
                        const std::optional<std::string>& build) {
    const std::string s = trimmedBlanks(shortVersion);
    const std::string b = trimmedBlanks(build);
    if (s.empty() && b.empty()) return "Version unknown";
    if (s.empty()) return "Build " + b;
    if (b.empty()) return "Version " + s;
    return "Version " + s + " (build " + b + ")";
}

std::string versionLine(const Platform::PlistValue& bundleInfo) {
    const auto info = bundleInfo.dictionaryOrEmpty();
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = info.find(key);
        if (it == info.end()) return std::nullopt;
        if (const std::string* s = it->second.asString()) return *s;
        return std::nullopt;
    };
    return versionLine(text("CFBundleShortVersionString"), text("CFBundleVersion"));
}

} // namespace AboutText
