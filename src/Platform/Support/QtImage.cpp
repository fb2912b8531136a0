/*
 * Converts between Image records and QImage, both holding premultiplied 32-bit ARGB pixels. view
 * borrows the record's memory, while fromQImage copies into a new record that no longer depends on
 * its source.
 */
#include "Platform/Support/QtImage.h"

#include <cstring>

namespace Platform::QtImage {

QImage view(const Image& image) {
    // Widened before multiplying, since 65536 x 65536 would overflow int.
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 ||
        image.argb.size() < static_cast<size_t>(image.pixelWidth) * static_cast<size_t>(image.pixelHeight))
        return {};
    // Rows are packed without padding, so the stride is four bytes per pixel.
    return QImage(reinterpret_cast<const uchar*>(image.argb.data()), image.pixelWidth, image.pixelHeight,
                  static_cast<qsizetype>(image.pixelWidth) * 4, QImage::Format_ARGB32_Premultiplied);
}

ImageRef fromQImage(const QImage& source, Size points) {
    if (source.isNull()) return nullptr;
    const QImage img = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto out = std::make_shared<Image>();
    out->pixelWidth = img.width();
    out->pixelHeight = img.height();
    out->pointSize = points;
    const size_t w = static_cast<size_t>(img.width());
    out->argb.resize(w * static_cast<size_t>(img.height()));
    // Copied row by row because a QImage may have its own stride; at width 100, row 2 lands at
    // pixel 200.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out->argb.data() + static_cast<size_t>(y) * w, img.constScanLine(y),
                    w * sizeof(uint32_t));
    return out;
}

ImageRef fromQImage(const QImage& source) {
    return fromQImage(source, Size{double(source.width()), double(source.height())});
}

} // namespace Platform::QtImage
