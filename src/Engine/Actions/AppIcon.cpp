/*
 * Finds an application's icon by trying sources in a fixed order and stopping at the first image.
 * The bundle's information list yields candidate file names, which are checked and then loaded in
 * turn from the bundle's resources; the remaining sources are asked only when none of those gives
 * an image. Nothing is kept between calls.
 */
#include "Engine/Actions/AppIcon.h"

#include <algorithm>
#include <cctype>

namespace AppIcon {
namespace {

std::string trimSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool endsWithIcnsIgnoringCase(const std::string& name) {
    static const std::string ext = ".icns";
    if (name.size() < ext.size()) return false;
    // The size test above keeps this start inside `name`. `std::tolower` is undefined for negative
    // values, hence the cast to unsigned char.
    return std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

std::vector<std::string> iconFileNames(const std::optional<Platform::PlistValue::Dictionary>& info) {
    std::vector<std::string> names;
    if (info) {
        auto it = info->find("CFBundleIconFile");
        if (it != info->end())
            if (const std::string* value = it->second.asString()) {
                std::string name = trimSpacesAndTabs(*value);
                // "Tool" becomes "Tool.icns", while "Tool.ICNS" stays as written. A blank value
                // must stay empty here, or it would turn into the file name ".icns" and pass the
                // next test.
                if (!name.empty() && !endsWithIcnsIgnoringCase(name)) name += ".icns";
                if (!name.empty() && Platform::AppBundles::isPlainFileName(name)) names.push_back(name);
            }
    }
    // A list that names "AppIcon" has already given "AppIcon.icns", which is then not tried twice.
    if (std::find(names.begin(), names.end(), "AppIcon.icns") == names.end()) names.push_back("AppIcon.icns");
    return names;
}

Platform::ImageRef icnsImage(const Platform::AppBundles& bundles, const std::string& appPath) {
    const auto info = bundles.infoDictionary(appPath);
    for (const auto& name : iconFileNames(info))
        if (auto image = bundles.resourceImage(appPath, name)) return image;
    return nullptr;
}

Platform::ImageRef of(const Platform::AppBundles& bundles, const Platform::SystemIcons& icons,
                      const std::string& appPath, const std::function<Platform::ImageRef()>& appsOwn) {
    if (auto image = icnsImage(bundles, appPath)) return image;
    if (auto image = bundles.namedIcon(appPath)) return image;
    if (appsOwn)
        if (auto image = appsOwn()) return image;
    if (auto image = bundles.fileIcon(appPath)) return image;
    return icons.genericApplicationIcon();
}

} // namespace AppIcon
