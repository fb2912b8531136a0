#pragma once
#include <optional>
#include <string>

#include "Base/Image.h"
#include "Base/PlistValue.h"

namespace Platform {

/// Application bundles on disk: a folder per app holding its information list
/// ("Contents/Info.plist") and its resource files ("Contents/Resources"). Blocking reads of one
/// bundle, safe from any thread.
class AppBundles {
  public:
    virtual ~AppBundles() = default;

    /// Whether what stands at `path` is an app of this desktop, one it launches and keeps on a bar;
    /// false for a document, a link or a menu folder that merely looks like one, and for nothing.
    virtual bool isApp(const std::string& path) const = 0;
    /// The bundle's information list; none when it is missing, unreadable or not a dictionary.
    virtual std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) const = 0;
    /// The picture in the bundle's resource file `fileName`; none when the file cannot be read or
    /// holds no valid image, and for a name that would reach outside the resources folder.
    virtual ImageRef resourceImage(const std::string& bundlePath, const std::string& fileName) const = 0;
    /// The icon the workspace shows for whatever is at `path`; none when nothing is there.
    virtual ImageRef fileIcon(const std::string& path) const = 0;
    /// The icon the app at `bundlePath` names for itself from where this desktop keeps its icons
    /// (outside its own resource files); none when it names none or none is found.
    virtual ImageRef namedIcon(const std::string& bundlePath) const {
        (void)bundlePath;
        return nullptr;
    }
    /// Whether the bundle at `bundlePath` is an app that lists of apps show: one that reads as an app
    /// and does not ask to be left out of them (as a desktop entry's NoDisplay or Hidden does).
    virtual bool isListedApp(const std::string& bundlePath) const {
        return infoDictionary(bundlePath).has_value();
    }

    /// Whether `fileName` names a file directly inside a folder: not empty, no path separator, no "..".
    static bool isPlainFileName(const std::string& fileName) {
        return !fileName.empty() && fileName.find('/') == std::string::npos &&
               fileName.find('\\') == std::string::npos && fileName.find("..") == std::string::npos;
    }
};

} // namespace Platform
