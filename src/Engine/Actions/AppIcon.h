#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppBundles.h"
#include "Platform/SystemIcons.h"

/// The icon of an application bundle, read from the bundle's own files first so that an app's
/// current icon wins over a cached system icon.
namespace AppIcon {

/// The icon file names to try, in order: the information list's "CFBundleIconFile" (with ".icns"
/// added when it lacks it), then "AppIcon.icns". A name that could leave the resources folder (a
/// path separator or "..") is refused, since it comes from another app's files.
std::vector<std::string> iconFileNames(const std::optional<Platform::PlistValue::Dictionary>& info);

/// The first of `iconFileNames` that holds a valid image; none when none does.
Platform::ImageRef icnsImage(const Platform::AppBundles& bundles, const std::string& appPath);

/// Never none: the bundle's icon, else the icon it names where the desktop keeps icons, else what
/// `appsOwn` gives (a running app's own picture, its window's), else the workspace's icon of the path
/// when something is there, else the generic application icon.
Platform::ImageRef of(const Platform::AppBundles& bundles, const Platform::SystemIcons& icons,
                      const std::string& appPath,
                      const std::function<Platform::ImageRef()>& appsOwn = nullptr);

} // namespace AppIcon
