#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Base/Geometry.h"

namespace Platform {

/// Pixels (premultiplied ARGB, row by row) plus the size in points they are drawn at.
struct Image {
    int pixelWidth = 0;
    int pixelHeight = 0;
    Size pointSize;
    std::vector<uint32_t> argb;

    static std::shared_ptr<const Image> filled(int w, int h, Size points, uint32_t colour) {
        auto img = std::make_shared<Image>();
        img->pixelWidth = w;
        img->pixelHeight = h;
        img->pointSize = points;
        img->argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), colour);
        return img;
    }
};

/// Images are shared and compared by identity: two handles are "the same image" only when they point at one
/// object.
using ImageRef = std::shared_ptr<const Image>;

} // namespace Platform
