/*
 * Renders the app's embedded SVG icon through Qt into an Image of premultiplied 32-bit pixels and
 * keeps each result for reuse. ownAppIcon looks up the pixel and point size in a map guarded by a
 * mutex and calls drawOwnAppIcon only when that slot is empty.
 */
#include "Platform/OwnAppIcon.h"

#include <map>
#include <mutex>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include "OwnAppIconData.h"

Q_LOGGING_CATEGORY(lcOwnIcon, "tavrelin.icon")

namespace Platform {

ImageRef drawOwnAppIcon(int pixels, double points) {
    QByteArray data(OwnAppIconData::svg);
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(pixels, pixels));
    const QImage drawn = reader.read();
    if (drawn.isNull()) {
        qCWarning(lcOwnIcon).noquote() << "The app's icon could not be drawn:" << reader.errorString()
                                       << "(is Qt's SVG image plugin installed?)";
        return nullptr;
    }
    const QImage argb = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto image = std::make_shared<Image>();
    image->pixelWidth = argb.width();
    image->pixelHeight = argb.height();
    image->pointSize = {points, points};
    image->argb.resize(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()));
    // Going row by row through constScanLine keeps the packed copy independent of Qt's row stride.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        std::copy(line, line + argb.width(), image->argb.begin() + static_cast<ptrdiff_t>(y) * argb.width());
    }
    return image;
}

ImageRef ownAppIcon(int pixels, double points) {
    static std::mutex mutex;
    static std::map<std::pair<int, double>, ImageRef> made;
    std::lock_guard lock(mutex);
    auto& slot = made[{pixels, points}];
    // Drawn with the lock held, so simultaneous callers never draw one size twice. A failed
    // drawing leaves the slot null, so the next call tries again.
    if (!slot) slot = drawOwnAppIcon(pixels, points);
    return slot;
}

} // namespace Platform
