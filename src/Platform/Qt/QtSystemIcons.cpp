/*
 * Looks up pictures by name in the desktop's icon theme and brings them to one size for the app. A
 * missing trash picture comes back as null, while the generic application icon falls back to a
 * drawn tile.
 */
#include "Platform/Qt/QtSystemIcons.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "Platform/Support/QtImage.h"

namespace Platform {

namespace {

constexpr double pointSize = 128;
constexpr int pixelSize = 256; // drawn sharp up to twice the point size

ImageRef fromQImage(const QImage& source) {
    return QtImage::fromQImage(source, Size{pointSize, pointSize});
}

ImageRef themed(const char* name) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (icon.isNull()) return nullptr;
    // The theme may hold only smaller pictures and return one of those, hence the scaling to 256
    // pixels below.
    const QPixmap pixmap = icon.pixmap(pixelSize, pixelSize);
    if (pixmap.isNull()) return nullptr;
    return fromQImage(
        pixmap.toImage().scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Stands in for the generic app icon when the theme has none: a plain rounded tile.
ImageRef drawnApplicationIcon() {
    QImage img(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 126, 138));
    // A margin of 24 on each side leaves a tile of 208 pixels; the lighter one inside, with 72, is
    // 112 wide.
    p.drawRoundedRect(QRectF(24, 24, pixelSize - 48, pixelSize - 48), 44, 44);
    p.setBrush(QColor(236, 238, 242));
    p.drawRoundedRect(QRectF(72, 72, pixelSize - 144, pixelSize - 144), 16, 16);
    // Painting has to end before the image is handed on.
    p.end();
    return fromQImage(img);
}

} // namespace

ImageRef QtSystemIcons::systemImage(SystemImage which) const {
    switch (which) {
    case SystemImage::trashFull:
        return themed("user-trash-full");
    case SystemImage::trashEmpty:
        return themed("user-trash");
    }
    // Reached only by a value outside the cases above.
    return nullptr;
}

ImageRef QtSystemIcons::genericApplicationIcon() const {
    if (auto icon = themed("application-x-executable")) return icon;
    return drawnApplicationIcon();
}

} // namespace Platform
