#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Base/Image.h"
#include "UI/Icons/QtIconGlyphs.h"

/// The fixed font of the icon drawing tests (fonts-dejavu-core), so renders do not depend on the
/// machine's fonts.
inline std::shared_ptr<QtIconGlyphs> dejaVuIconGlyphs() {
    const std::string book = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return QtIconGlyphs::fromFiles({{IconGlyphs::Weight::regular, book},
                                    {IconGlyphs::Weight::light, book},
                                    {IconGlyphs::Weight::semibold, bold},
                                    {IconGlyphs::Weight::bold, bold}});
}

/// FNV-1a over the pixels: a checksum of a deterministic render.
inline uint64_t iconPixelChecksum(const Platform::Image& image) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t px : image.argb)
        for (int b = 0; b < 4; ++b) {
            h ^= (px >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

/// The pixel at (x, y) counted from the bottom left, as the drawings place things.
inline uint32_t iconPixelYUp(const Platform::Image& image, int x, int y) {
    return image.argb[static_cast<size_t>(image.pixelHeight - 1 - y) * static_cast<size_t>(image.pixelWidth) +
                      static_cast<size_t>(x)];
}
