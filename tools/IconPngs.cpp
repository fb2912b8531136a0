// Writes the app's icon at the icon theme's sizes: <folder>/hicolor/<n>x<n>/apps/tavrelin.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "Platform/Support/OwnAppIcon.h"

// Renders the icon once per size and saves each as a PNG, stopping at the first failure with
// earlier sizes left on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrelin_icon_pngs FOLDER\n");
        return 2;
    }
    // Must precede the QGuiApplication constructor, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const auto icon = Platform::ownAppIcon(side, side);
        if (!icon) return 1;
        // The second arg fills both %2 marks, so 48 gives 48x48.
        const QString folder =
            QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(side);
        // QImage borrows these pixels without copying, so icon must outlive image.
        const QImage image(reinterpret_cast<const uchar*>(icon->argb.data()), icon->pixelWidth,
                           icon->pixelHeight, QImage::Format_ARGB32_Premultiplied);
        // mkpath also succeeds when the folder exists, so reruns overwrite.
        if (!QDir().mkpath(folder) || !image.save(folder + "/tavrelin.png")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
