/*
 * Renders the embedded SVG through Qt's image reader at the requested pixel size and gives the
 * result a size in points. The cached variant keeps one picture per pair of pixels and points,
 * under a mutex held while drawing.
 */
#include "Platform/Support/OwnAppIcon.h"

#include <map>
#include <mutex>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include "OwnAppIconData.h"
#include "Platform/Support/QtImage.h"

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
    return QtImage::fromQImage(drawn, Size{points, points});
}

ImageRef ownAppIcon(int pixels, double points) {
    static std::mutex mutex;
    static std::map<std::pair<int, double>, ImageRef> made;
    std::lock_guard lock(mutex);
    auto& slot = made[{pixels, points}];
    // A failed drawing leaves the slot null, so the next call for that size tries again.
    if (!slot) slot = drawOwnAppIcon(pixels, points);
    return slot;
}

} // namespace Platform
