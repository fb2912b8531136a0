/*
 * Scales one source image onto a new transparent square canvas with QPainter and wraps the canvas
 * as a platform image, while every early exit hands the caller's own reference back.
 */
#include "Engine/Icons/IconBitmap.h"

#include <QPainter>

#include "Engine/Icons/IconImage.h"

namespace IconBitmap {

Platform::ImageRef render(const Platform::ImageRef& image, double pointSize, double scale) {
    if (!image) return image;
    const int64_t side = IconImage::pixelSide(pointSize, scale);
    // Beyond what a raster image can hold, keep the source rather than fail the caller.
    if (side > 32767) return image;
    QImage canvas(static_cast<int>(side), static_cast<int>(side), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return image;
    canvas.fill(Qt::transparent);
    const QImage source = IconImage::view(*image);
    // A source with no viewable pixels leaves the canvas transparent, so the result is a blank
    // bitmap of the requested size.
    if (!source.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(QRectF(0, 0, static_cast<double>(side), static_cast<double>(side)), source);
    }
    return IconImage::fromQImage(canvas, {pointSize, pointSize});
}

} // namespace IconBitmap
