/*
 * Answers icon requests from a map of finished bitmaps and, on a miss, looks the icon up, renders
 * it and stores it. The lock covers only the map, never the lookup or the drawing, so a slow icon
 * does not hold up other threads.
 */
#include "Engine/Icons/SmallIconCache.h"

#include <cstdio>

#include "Engine/Icons/IconBitmap.h"
#include "Engine/Icons/IconImage.h"
#include "Platform/AppBundles.h"
#include "Platform/Desktop.h"

SmallIconCache::SmallIconCache(IconLookup lookup) : lookup_(std::move(lookup)) {}

std::shared_ptr<SmallIconCache> SmallIconCache::forDesktop(Platform::Desktop& desktop) {
    Platform::AppBundles* bundles = &desktop.appBundles();
    return std::make_shared<SmallIconCache>(
        [bundles](const std::string& path) { return bundles->fileIcon(path); });
}

std::string SmallIconCache::key(const std::string& path, double points, double scale) {
    char buf[64];
    // With a pixel side of 32 for 16 points the path gets the suffix "|32|16".
    std::snprintf(buf, sizeof buf, "|%lld|%g", static_cast<long long>(IconImage::pixelSide(points, scale)),
                  points);
    return path + buf;
}

Platform::ImageRef SmallIconCache::image(const std::string& path, double points, double scale) {
    const std::string k = key(path, points, scale);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (auto it = images_.find(k); it != images_.end()) return it->second;
    }
    // Two threads missing the same key may both draw it; the later store replaces the earlier, and
    // each caller keeps a usable image.
    Platform::ImageRef source = lookup_ ? lookup_(path) : nullptr;
    // The lookup is meant to always answer; a blank tile keeps callers free of null checks.
    if (!source) source = Platform::Image::filled(1, 1, {points, points}, 0);
    auto rendered = IconBitmap::render(source, points, scale);
    std::lock_guard<std::mutex> guard(lock_);
    // With 300 icons held, the next store leaves only its own; images already handed out live on
    // through their callers' references.
    if (images_.size() >= capacity) images_.clear();
    images_[k] = rendered;
    return rendered;
}

std::size_t SmallIconCache::count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return images_.size();
}
