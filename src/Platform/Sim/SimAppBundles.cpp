#include "Platform/Sim/SimAppBundles.h"

#include <functional>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Platform/Support/QtImage.h"

namespace Platform::Sim {
namespace {

/// A made-up app icon: a rounded tile in a colour of the app's own with its initial, so the apps of
/// a simulated world look apart on the bars.
ImageRef simBundlePicture(const std::string& path, const std::string& name) {
    constexpr int side = 128;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto hue = static_cast<int>(std::hash<std::string>{}(path) % 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, side);
    fill.setColorAt(0, QColor::fromHsv(hue, 120, 245));
    fill.setColorAt(1, QColor::fromHsv(hue, 200, 190));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, side - 16, side - 16), 26, 26);
    p.fillPath(tile, fill);
    QString initial = QString::fromStdString(name).left(1).toUpper();
    if (!initial.isEmpty()) {
        QFont font;
        font.setPixelSize(64);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, initial);
    }
    p.end();
    return QtImage::fromQImage(image, Size{128, 128});
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void SimAppBundles::addBundle(const std::string& path, Bundle bundle) {
    std::lock_guard guard(mutex_);
    bundles_[withoutTrailingSlash(path)] = std::move(bundle);
}

void SimAppBundles::removeBundle(const std::string& path) {
    std::lock_guard guard(mutex_);
    bundles_.erase(withoutTrailingSlash(path));
    bundleIcons_.erase(withoutTrailingSlash(path));
}

void SimAppBundles::addAppIcon(const std::string& path, const std::string& name) {
    std::lock_guard guard(mutex_);
    appNames_.emplace(withoutTrailingSlash(path), name);
}

void SimAppBundles::addFile(const std::string& path) {
    std::lock_guard guard(mutex_);
    files_[withoutTrailingSlash(path)] = true;
}

bool SimAppBundles::isApp(const std::string& path) const {
    std::lock_guard guard(mutex_);
    const auto key = withoutTrailingSlash(path);
    const auto bundle = bundles_.find(key);
    if (bundle != bundles_.end()) return bundle->second.isApp;
    return appNames_.count(key) > 0;
}

std::optional<PlistValue::Dictionary> SimAppBundles::infoDictionary(const std::string& bundlePath) const {
    std::lock_guard guard(mutex_);
    auto it = bundles_.find(withoutTrailingSlash(bundlePath));
    if (it == bundles_.end()) return std::nullopt;
    return it->second.info;
}

ImageRef SimAppBundles::resourceImage(const std::string& bundlePath, const std::string& fileName) const {
    std::lock_guard guard(mutex_);
    reads_.push_back(withoutTrailingSlash(bundlePath) + "|" + fileName);
    if (!isPlainFileName(fileName)) return nullptr;
    auto it = bundles_.find(withoutTrailingSlash(bundlePath));
    if (it == bundles_.end()) return nullptr;
    auto file = it->second.resources.find(fileName);
    return file == it->second.resources.end() ? nullptr : file->second;
}

ImageRef SimAppBundles::fileIcon(const std::string& path) const {
    std::lock_guard guard(mutex_);
    const auto key = withoutTrailingSlash(path);
    ++iconReads_[key];
    auto bundle = bundles_.find(key);
    auto app = appNames_.find(key);
    if (bundle != bundles_.end() || app != appNames_.end()) {
        ImageRef& icon = bundleIcons_[key];
        if (!icon) {
            std::string name = app != appNames_.end() ? app->second : key.substr(key.find_last_of('/') + 1);
            if (bundle != bundles_.end() && bundle->second.info) {
                auto it = bundle->second.info->find("CFBundleName");
                if (it != bundle->second.info->end() && it->second.asString()) name = *it->second.asString();
            }
            icon = simBundlePicture(key, name);
        }
        return icon;
    }
    if (!files_.count(key)) return nullptr;
    return Image::filled(4, 4, {128, 128}, fileIconColour);
}

int SimAppBundles::fileIconReads(const std::string& path) const {
    std::lock_guard guard(mutex_);
    const auto it = iconReads_.find(withoutTrailingSlash(path));
    return it == iconReads_.end() ? 0 : it->second;
}

std::vector<std::string> SimAppBundles::resourceReads() const {
    std::lock_guard guard(mutex_);
    return reads_;
}

} // namespace Platform::Sim
