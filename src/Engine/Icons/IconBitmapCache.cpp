/*
 * Looks a key up in an ordered map and calls the source only on a miss, so a hit draws nothing.
 */
#include "Engine/Icons/IconBitmapCache.h"

#include <tuple>

#include "Engine/Icons/IconBitmap.h"

bool IconBitmapCache::Key::operator<(const Key& o) const {
    return std::tie(id, pointSize, scale) < std::tie(o.id, o.pointSize, o.scale);
}

Platform::ImageRef IconBitmapCache::image(const std::string& id, double pointSize, double scale,
                                          const std::function<Platform::ImageRef()>& source) {
    Key key{id, pointSize, scale};
    if (auto it = images_.find(key); it != images_.end()) return it->second;
    // A missing source or a null picture is stored and counted too; later calls with that key get
    // null back without asking again, until keepOnly or remove drops the entry.
    auto rendered = IconBitmap::render(source ? source() : nullptr, pointSize, scale);
    ++drawCount_;
    images_[std::move(key)] = rendered;
    return rendered;
}

void IconBitmapCache::keepOnly(const std::set<double>& pointSizes, double scale) {
    std::erase_if(images_, [&](const auto& entry) {
        return !pointSizes.count(entry.first.pointSize) || entry.first.scale != scale;
    });
}

void IconBitmapCache::remove(const std::string& id) {
    std::erase_if(images_, [&](const auto& entry) { return entry.first.id == id; });
}
