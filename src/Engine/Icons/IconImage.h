#pragma once
#include <QImage>

#include "Platform/Image.h"

/// Moves pictures between the platform's image records and Qt's raster images for drawing.
namespace IconImage {

/// A view of `image`'s pixels (no copy); valid only while `image` lives.
QImage view(const Platform::Image& image);

/// A new image record holding `image`'s pixels, drawn at `points`.
Platform::ImageRef fromQImage(const QImage& image, Size points);

/// Pixel side of a square drawing: points x scale rounded halves away from zero, at least 1.
int64_t pixelSide(double pointSize, double scale);

} // namespace IconImage
