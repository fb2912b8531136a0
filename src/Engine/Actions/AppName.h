#pragma once
#include <string>

#include "Platform/AppBundles.h"

/// The name an application bundle shows.
namespace AppName {

/// "CFBundleDisplayName", else "CFBundleName" (each trimmed, when not blank), else the bundle's
/// file name without a trailing ".app" (exactly that case).
std::string of(const Platform::AppBundles& bundles, const std::string& appPath);

} // namespace AppName
