/*
 * Works out which document types an app's recent files are searched by, and cuts the raw search
 * results down to a short list of paths. The contentTypes overloads hand over to one another, from
 * bundle path to info dictionary to document type list, and browsers are turned away in the middle
 * step. When nothing usable is left the answer is nullopt, so a list that is returned holds at
 * least one type. Apart from the set of generic types, nothing is kept between calls.
 */
#include "Engine/Actions/RecentFilesRules.h"

#include "Platform/SystemLocations.h"

#include <algorithm>
#include <cctype>

using Platform::PlistValue;

namespace RecentFilesRules {
namespace {

// A value that must be a list of dictionaries: anything else in it makes the whole list unusable.
const PlistValue::Array* dictionaryList(const PlistValue::Dictionary& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return nullptr;
    const auto* list = it->second.asArray();
    if (!list) return nullptr;
    for (const auto& item : *list)
        if (!item.asDictionary()) return nullptr;
    return list;
}

// A list of texts or a single text; anything else gives nothing.
std::vector<std::string> texts(const PlistValue::Dictionary& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end()) return {};
    if (const auto* one = it->second.asString()) return {*one};
    std::vector<std::string> out;
    if (const auto* list = it->second.asArray()) {
        for (const auto& item : *list) {
            const auto* text = item.asString();
            // One item that is not text discards the whole list, including the texts already
            // collected.
            if (!text) return {};
            out.push_back(*text);
        }
    }
    return out;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes outside ASCII can be where char is signed.
std::string lowercased(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmedWhitespace(const std::string& text) {
    static const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // The length counts both ends: for "  md " first is 2 and the last non-blank is 3, so 3 - 2 +
    // 1 = 2 characters are kept.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Turns down dynamic identifiers (the "dyn." prefix the system gives to types nobody declared),
// the generic ones, and those already in `result`, which keeps the list free of duplicates in
// first-seen order.
bool usable(const std::string& type, const std::vector<std::string>& result) {
    return type.rfind("dyn.", 0) != 0 && !genericTypes().count(type) &&
           std::find(result.begin(), result.end(), type) == result.end();
}

} // namespace

const std::set<std::string>& genericTypes() {
    // Read from the system locations on the first call and kept for the life of the process, so
    // the returned reference stays valid.
    static const std::set<std::string> types = Platform::SystemLocations::current().genericContentTypes;
    return types;
}

std::optional<std::vector<std::string>> contentTypes(const Platform::AppBundles& bundles,
                                                     const std::string& appPath,
                                                     const TypeForExtension& typeForExtension) {
    const auto info = bundles.infoDictionary(appPath);
    if (!info) return std::nullopt;
    return contentTypes(*info, typeForExtension);
}

std::optional<std::vector<std::string>> contentTypes(const PlistValue::Dictionary& info,
                                                     const TypeForExtension& typeForExtension) {
    // Tested before the document types, so a browser gets none even when it declares some.
    if (const auto* urlTypes = dictionaryList(info, "CFBundleURLTypes"))
        if (isBrowser(*urlTypes)) return std::nullopt;
    if (const auto* documentTypes = dictionaryList(info, "CFBundleDocumentTypes"))
        return contentTypes(*documentTypes, typeForExtension);
    return std::nullopt;
}

std::optional<std::vector<std::string>> contentTypes(const PlistValue::Array& documentTypes,
                                                     const TypeForExtension& typeForExtension) {
    std::vector<std::string> result;
    for (const auto& item : documentTypes) {
        const auto* dict = item.asDictionary();
        if (!dict) continue;
        for (const auto& type : texts(*dict, "LSItemContentTypes"))
            if (usable(type, result)) result.push_back(type);
        // Extensions add to the identifiers of the same entry instead of replacing them; one that
        // maps to a type already listed is dropped by usable().
        for (const auto& raw : texts(*dict, "CFBundleTypeExtensions")) {
            // " .TXT " becomes ".txt" and then "txt". Only one leading dot is removed, and "*" is
            // skipped because it names no particular type.
            std::string ext = lowercased(trimmedWhitespace(raw));
            if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
            if (ext.empty() || ext == "*" || !typeForExtension) continue;
            const auto type = typeForExtension(ext);
            if (type && usable(*type, result)) result.push_back(*type);
        }
    }
    if (result.empty()) return std::nullopt;
    return result;
}

bool isBrowser(const PlistValue::Array& urlTypes) {
    for (const auto& item : urlTypes) {
        const auto* dict = item.asDictionary();
        if (!dict) continue;
        for (const auto& scheme : texts(*dict, "CFBundleURLSchemes")) {
            const auto lower = lowercased(scheme);
            if (lower == "http" || lower == "https") return true;
        }
    }
    return false;
}

Platform::RecentDocumentsQuery predicate(const std::vector<std::string>& types, double since,
                                         const std::string& home) {
    return Platform::RecentDocumentsQuery{types, since, home};
}

std::vector<std::string> trimmed(std::vector<Found> results, const std::string& home, std::size_t max) {
    // Stable, so files with equal times keep the order the search gave them.
    std::stable_sort(results.begin(), results.end(),
                     [](const Found& a, const Found& b) { return a.lastUsed > b.lastUsed; });
    // The trailing slash limits the match to what lies inside the folder; a sibling whose name
    // merely starts the same stays in.
    const std::string library = Platform::SystemLocations::forHome(home, "", "").userLibraryFolder + "/";
    std::vector<std::string> out;
    for (const auto& r : results) {
        // Checked before adding, so a `max` of 0 gives an empty list, and skipped results do not
        // use up places.
        if (out.size() >= max) break;
        if (r.path.rfind(library, 0) == 0) continue;
        // After the sort the first occurrence of a path is its newest, so later ones can be
        // dropped.
        if (std::find(out.begin(), out.end(), r.path) != out.end()) continue;
        out.push_back(r.path);
    }
    return out;
}

} // namespace RecentFilesRules
