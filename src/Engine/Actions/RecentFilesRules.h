#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/PlistValue.h"
#include "Platform/AppBundles.h"
#include "Platform/RecentDocuments.h"

/// Which documents count as an app's recent files: the document types it declares, the search
/// for files of those types used lately, and the short list shown from its results.
namespace RecentFilesRules {

using TypeForExtension = std::function<std::optional<std::string>(const std::string& extension)>;

/// Type identifiers too general to describe an app's documents.
const std::set<std::string>& genericTypes();

/// One search result.
struct Found {
    std::string path;
    double lastUsed = 0; // wall-clock seconds since 1970
    bool operator==(const Found&) const = default;
};

/// The document types of the app bundle at `appPath`; none when it cannot be read or declares none.
std::optional<std::vector<std::string>> contentTypes(const Platform::AppBundles& bundles,
                                                     const std::string& appPath,
                                                     const TypeForExtension& typeForExtension);
/// None for a browser and for an app without usable document types.
std::optional<std::vector<std::string>> contentTypes(const Platform::PlistValue::Dictionary& info,
                                                     const TypeForExtension& typeForExtension);
std::optional<std::vector<std::string>> contentTypes(const Platform::PlistValue::Array& documentTypes,
                                                     const TypeForExtension& typeForExtension);

/// Whether one of the URL types declares the scheme "http" or "https" (in any case).
bool isBrowser(const Platform::PlistValue::Array& urlTypes);

/// Files of one of `types`, used at or after `since`, in the home folder.
Platform::RecentDocumentsQuery predicate(const std::vector<std::string>& types, double since,
                                         const std::string& home);

/// Newest first, each path once, nothing from the user's own Library folder, at most `max`.
std::vector<std::string> trimmed(std::vector<Found> results, const std::string& home, std::size_t max);

} // namespace RecentFilesRules
