#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Base/Image.h"

namespace Platform {
class Desktop;
}

/// Small file, folder and app icons by path, rendered at the size they are shown at. One instance
/// serves the whole process: the app makes it and hands it to Settings and to every set of bars, so an
/// icon shown in several places is drawn once. It is read from the main thread and from background list
/// readers.
class SmallIconCache {
  public:
    /// The icon the workspace shows for whatever is at a path. Called outside the lock, from any
    /// thread.
    using IconLookup = std::function<Platform::ImageRef(const std::string& path)>;

    /// A coarse bound: the store that would exceed it starts over from an empty cache, which keeps
    /// the locked section to one lookup.
    static constexpr std::size_t capacity = 300;

    explicit SmallIconCache(IconLookup lookup);
    /// A cache whose icons are those the desktop's workspace shows; the desktop must outlive it.
    static std::shared_ptr<SmallIconCache> forDesktop(Platform::Desktop& desktop);

    /// The icon of `path` drawn at `points` x `scale` pixels (rounded), reported at `points`.
    Platform::ImageRef image(const std::string& path, double points, double scale);

    std::size_t count() const;

    /// The key of one icon: path, pixel side and point size, so fractional scales that share a
    /// truncated value still get bitmaps of their own size.
    static std::string key(const std::string& path, double points, double scale);

  private:
    IconLookup lookup_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Platform::ImageRef> images_;
};
