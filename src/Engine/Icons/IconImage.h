#pragma once
#include <QImage>

#include "Base/Image.h"
#include "Platform/Support/QtImage.h"

/// Pictures for drawing icons: the platform's image bridge, and the pixel sizes icons are drawn at.
namespace IconImage {

using Platform::QtImage::fromQImage;
using Platform::QtImage::view;

/// Pixel side of a square drawing: points x scale rounded halves away from zero, at least 1.
int64_t pixelSide(double pointSize, double scale);

} // namespace IconImage
