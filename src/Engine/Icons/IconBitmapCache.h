#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Base/Image.h"

/// The bar coordinator's rendered icons, by the identity of their source, point size and backing
/// scale. Main thread only; it never empties itself, its owner prunes it.
class IconBitmapCache {
  public:
    struct Key {
        std::string id; // "pid:…", "path:…", "group:…", "extra:shortcuts", "extra:downloads"
        double pointSize = 0;
        double scale = 0;
        bool operator==(const Key& o) const {
            return id == o.id && pointSize == o.pointSize && scale == o.scale;
        }
        bool operator<(const Key& o) const;
    };

    /// The stored icon, or on a miss `source()` rendered to the key's size and stored.
    Platform::ImageRef image(const std::string& id, double pointSize, double scale,
                             const std::function<Platform::ImageRef()>& source);
    /// Drops every entry whose point size is not in `pointSizes` or whose scale is not `scale`.
    void keepOnly(const std::set<double>& pointSizes, double scale);
    /// Drops the icon of `id` at every size and scale.
    void remove(const std::string& id);

    int64_t drawCount() const { return drawCount_; }
    std::size_t size() const { return images_.size(); }

  private:
    std::map<Key, Platform::ImageRef> images_;
    int64_t drawCount_ = 0;
};
