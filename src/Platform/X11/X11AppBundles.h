#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/AppBundles.h"
#include "Platform/X11/DesktopEntry.h"

namespace Platform::X11 {

class X11Desktop;

/// Apps as desktop entries: an entry's path stands where a bundle's folder would, its keys answer
/// as an information list (name, identifier, MIME types as document types, URL schemes) and its
/// icon comes from the icon theme.
class X11AppBundles final : public AppBundles {
  public:
    explicit X11AppBundles(X11Desktop& desk) : desk_(desk) {}
    /// `isAppEntry`.
    bool isApp(const std::string& path) const override { return isAppEntry(path); }
    std::optional<PlistValue::Dictionary> infoDictionary(const std::string& bundlePath) const override;
    /// Desktop entries have no resource folder: none.
    ImageRef resourceImage(const std::string& bundlePath, const std::string& fileName) const override;
    ImageRef fileIcon(const std::string& path) const override;

    /// The entry in a desktop file, its id from its place in an applications folder (else its file
    /// name); none when it is not one.
    static std::optional<DesktopEntry> readEntry(const std::string& path);
    /// Whether `path` holds the desktop entry of an application that is not hidden; a link or a
    /// menu folder is no app.
    static bool isAppEntry(const std::string& path);
    /// The icon named `name` in the icon theme (hicolor and the pixmaps folder), or a file when
    /// `name` is a path; none when no readable picture is found.
    static ImageRef themedIcon(const std::string& name);
    /// The largest picture the window's client set as its icon; none when it set none.
    ImageRef windowIcon(uint32_t window) const;

  private:
    X11Desktop& desk_;
};

} // namespace Platform::X11
