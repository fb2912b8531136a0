#include "Engine/Icons/IconImage.h"

#include <cmath>
#include <cstring>

namespace IconImage {

QImage view(const Platform::Image& image) {
    if (image.pixelWidth <= 0 || image.pixelHeight <= 0 ||
        image.argb.size() < static_cast<size_t>(image.pixelWidth) * static_cast<size_t>(image.pixelHeight))
        return {};
    return QImage(reinterpret_cast<const uchar*>(image.argb.data()), image.pixelWidth, image.pixelHeight,
                  static_cast<qsizetype>(image.pixelWidth) * 4, QImage::Format_ARGB32_Premultiplied);
}

Platform::ImageRef fromQImage(const QImage& source, Size points) {
    const QImage img = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto out = std::make_shared<Platform::Image>();
    out->pixelWidth = img.width();
    out->pixelHeight = img.height();
    out->pointSize = points;
    const size_t w = static_cast<size_t>(img.width());
    out->argb.resize(w * static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out->argb.data() + static_cast<size_t>(y) * w, img.constScanLine(y),
                    w * sizeof(uint32_t));
    return out;
}

int64_t pixelSide(double pointSize, double scale) {
    const int64_t pixels = std::llround(pointSize * scale);
    return pixels < 2 ? 1 : pixels;
}

} // namespace IconImage
