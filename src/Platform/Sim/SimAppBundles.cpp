/*
 * Holds bundles, named apps and plain files in maps keyed by path, answers questions about them
 * and hands out their icons. Paths lose their trailing slashes both when stored and when looked
 * up, so "/A.app/" and "/A.app" are one entry. fileIcon() joins the maps: it has a tile drawn on
 * the first request and keeps it in bundleIcons_ for later ones. resourceImage() and fileIcon()
 * also record each request, which is why they change mutable members though they are const. A
 * plain std::mutex guards it all, so a method holding it must not call another that locks.
 */
#include "Platform/Sim/SimAppBundles.h"

#include <cstdint>
#include <functional>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Platform/Support/QtImage.h"

namespace Platform::Sim {
namespace {

/// The rows of a 5 x 7 letter or digit, top first, the leftmost column in bit 4; none for any other
/// character. Drawn as squares rather than set in a font: the pictures are made on whatever thread
/// asks for an icon, and fonts are the main thread's.
const uint8_t* simInitialRows(char c) {
    static const uint8_t letters[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
    };
    static const uint8_t digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},  {14, 17, 1, 2, 4, 8, 31},
        {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2}, {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},   {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12},
    };
    // Lower case shares the shapes of the capitals: 'f' and 'F' both give letters[5].
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    return nullptr;
}

/// A made-up app icon: a rounded tile in a colour of the app's own with its initial, so the apps of
/// a simulated world look apart on the bars.
ImageRef simBundlePicture(const std::string& path, const std::string& name) {
    constexpr int side = 128;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The remainder lies between 0 and 359, the range fromHsv() takes for a hue. It depends on the
    // path alone, so the name has no say in the colour.
    const auto hue = static_cast<int>(std::hash<std::string>{}(path) % 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, side);
    fill.setColorAt(0, QColor::fromHsv(hue, 120, 245));
    fill.setColorAt(1, QColor::fromHsv(hue, 200, 190));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, side - 16, side - 16), 26, 26);
    p.fillPath(tile, fill);
    // The empty test comes first because front() needs a character. A name starting with a space,
    // say, has no rows and leaves the tile blank.
    if (const uint8_t* rows = name.empty() ? nullptr : simInitialRows(name.front())) {
        // The letter measures 45 by 63 pixels, so left is 41.5 and top is 32.5, which centres it.
        constexpr double cell = 9, left = (side - 5 * cell) / 2, top = (side - 7 * cell) / 2;
        // A row of 17 is binary 10001: 16 >> x meets it at x = 0 and x = 4, filling the two outer
        // cells.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (rows[y] & (16 >> x))
                    p.fillRect(QRectF(left + x * cell, top + y * cell, cell, cell), Qt::white);
    }
    p.end();
    return QtImage::fromQImage(image, Size{128, 128});
}

std::string withoutTrailingSlash(std::string path) {
    // The size test keeps the root "/" from becoming empty, while "/A//" loses both slashes.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

void SimAppBundles::addBundle(const std::string& path, Bundle bundle) {
    std::lock_guard guard(mutex_);
    // Replaces a bundle already at this path, but a picture made for it earlier stays in use.
    bundles_[withoutTrailingSlash(path)] = std::move(bundle);
}

void SimAppBundles::removeBundle(const std::string& path) {
    std::lock_guard guard(mutex_);
    bundles_.erase(withoutTrailingSlash(path));
    // Without this, a bundle added here later would show the old picture. A name given by
    // addAppIcon() stays.
    bundleIcons_.erase(withoutTrailingSlash(path));
}

void SimAppBundles::addAppIcon(const std::string& path, const std::string& name) {
    std::lock_guard guard(mutex_);
    // emplace() keeps the first name given for a path; later calls change nothing.
    appNames_.emplace(withoutTrailingSlash(path), name);
}

void SimAppBundles::addFile(const std::string& path) {
    std::lock_guard guard(mutex_);
    // Lookups test only whether the key is present, never the value.
    files_[withoutTrailingSlash(path)] = true;
}

bool SimAppBundles::isApp(const std::string& path) const {
    std::lock_guard guard(mutex_);
    const auto key = withoutTrailingSlash(path);
    const auto bundle = bundles_.find(key);
    // The bundle's own flag goes first, so a false one wins even where addAppIcon() named the
    // path.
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
    // Recorded before any check, so refused names and missing files appear in resourceReads() too.
    reads_.push_back(withoutTrailingSlash(bundlePath) + "|" + fileName);
    if (!isPlainFileName(fileName)) return nullptr;
    auto it = bundles_.find(withoutTrailingSlash(bundlePath));
    if (it == bundles_.end()) return nullptr;
    auto file = it->second.resources.find(fileName);
    // A missing file and a damaged one both come out as null.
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
            // Without a slash the search gives npos, and npos + 1 wraps to 0, so the whole key
            // becomes the name.
            std::string name = app != appNames_.end() ? app->second : key.substr(key.find_last_of('/') + 1);
            if (bundle != bundles_.end() && bundle->second.info) {
                // A CFBundleName that is a string beats both the name from addAppIcon() and the
                // folder's.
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
