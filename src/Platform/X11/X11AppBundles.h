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
    /// The entry's Icon= as the icon theme finds it; none when it names none that is found.
    ImageRef namedIcon(const std::string& bundlePath) const override;
    /// An entry's own icon, else a generic app's; any other file's, the icon of its type.
    ImageRef fileIcon(const std::string& path) const override;
    /// An entry of type Application that is neither NoDisplay nor Hidden.
    bool isListedApp(const std::string& bundlePath) const override;

    /// The entry in a desktop file, read in the language `locale` names, its id from its place in an
    /// applications folder (else its file name); none when it is not one.
    static std::optional<DesktopEntry> readEntry(const std::string& path,
                                                 const std::string& locale = DesktopEntries::userLocale());
    /// Whether `path` holds the desktop entry of an application that is not hidden; a link or a
    /// menu folder is no app.
    static bool isAppEntry(const std::string& path);
    /// The icon of the entry at `path`: its Icon= as `themedIcon` finds it, else the theme's generic
    /// app icon; none when `path` holds no entry or neither is found. Any thread.
    static ImageRef entryIcon(const std::string& path);
    /// What `fileIcon` answers: the entry's icon (`entryIcon`); for any other file the icon of its
    /// type (its MIME type's, else its broader kind's: a folder's for a folder) as `themedIcon`
    /// finds it, else a plain page; none when nothing is at `path`. Any thread.
    static ImageRef pathIcon(const std::string& path);
    /// The picture `X11IconTheme::findIcon` finds for `name`, else the largest "<name>_<size>" picture
    /// in a pixmaps folder; none when no readable picture is found. Any thread.
    static ImageRef themedIcon(const std::string& name);
    /// The largest picture the window's client set as its icon; none when it set none.
    ImageRef windowIcon(uint32_t window) const;

  private:
    X11Desktop& desk_;
};

} // namespace Platform::X11
