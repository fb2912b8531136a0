#pragma once
#include <QImage>

#include "Base/Image.h"

/// Moves pictures between the platform's image records and Qt's raster images: the one place
/// that knows both pixel layouts.
namespace Platform::QtImage {

/// A view of `image`'s pixels (no copy), valid only while `image` lives; a null image when the
/// record holds fewer pixels than its size says.
QImage view(const Image& image);

/// A new image record holding `image`'s pixels, drawn at `points`; null for a null image.
ImageRef fromQImage(const QImage& image, Size points);
/// The same, drawn at its pixel size.
ImageRef fromQImage(const QImage& image);

} // namespace Platform::QtImage
