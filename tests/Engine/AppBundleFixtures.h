#pragma once
// Application bundles written into real temporary folders, for the bundle helpers' tests.
#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace AppBundleFixtures {

/// An information list in its XML form holding the given string entries.
inline std::string infoPlist(const std::vector<std::pair<std::string, std::string>>& strings) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : strings)
        text += "  <key>" + key + "</key>\n  <string>" + value + "</string>\n";
    return text + "</dict>\n</plist>\n";
}

/// A picture file of one colour (PNG data, whatever the name says).
inline void writeImage(const std::filesystem::path& file, QRgb colour) {
    std::filesystem::create_directories(file.parent_path());
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(colour);
    img.save(QString::fromStdString(file.string()), "PNG");
}

/// A bundle folder `name` under `root` with the given information list text and icon files.
inline std::filesystem::path makeBundle(const std::filesystem::path& root, const std::string& name,
                                        const std::string& info,
                                        const std::vector<std::pair<std::string, QRgb>>& icons = {}) {
    const auto bundle = root / name;
    std::filesystem::create_directories(bundle / "Contents" / "Resources");
    if (!info.empty()) TestSupport::writeFile(bundle / "Contents" / "Info.plist", info);
    for (const auto& [file, colour] : icons)
        writeImage(bundle / "Contents" / "Resources" / file, colour);
    return bundle;
}

} // namespace AppBundleFixtures
