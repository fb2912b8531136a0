// Draws a bar of the simulated desktop with pinned and running apps, a separator, badges, tail
// items, an open preview and an item list, offscreen, into PNG files for a person to look at.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>

#include "UI/Bar/Panel/BarPanelWorld.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PreviewPanel.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

using namespace BarTest;

namespace {
// Draws 96 by 96 pixels and hands them on as a 48 by 48 icon, two pixels to the point, which
// matches the scale panelPicture() renders at.
Platform::ImageRef pictureIcon(QColor colour, const QString& letter) {
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; the corners around the rounded
    // square stay transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour.darker(120));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(6, 6, 84, 84), 20, 20);
    QFont f;
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, letter);
    // Ends the painting before the image is read, as the painter would otherwise stay active on it
    // until the function returns.
    p.end();
    return IconImage::fromQImage(img, {48, 48});
}

// Renders a panel's widget tree at double resolution, then cuts away what lies outside the
// window's shape.
QImage panelPicture(Platform::PanelWindow& w) {
    QWidget* top = w.widget();
    QImage img(top->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, painting goes on in widget coordinates: a 400 by 100 widget fills an 800
    // by 200 pixel image.
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the top widget's background,
    // which would cover the transparent parts.
    top->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // What the window shows: nothing outside its shape (the desktop there, clear here).
    QPainterPath outside;
    outside.addRect(QRectF(top->rect()));
    outside = outside.subtracted(w.shape());
    QPainter p(&img);
    // Needed for the fill to have an effect: in the default mode, painting a transparent colour
    // leaves the pixels as they were.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(outside, Qt::transparent);
    return img;
}
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. The last argument,
    // 0, keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bar-pictures");
    // Makes missing parent folders too. If the folder cannot be made, the saves at the end fail
    // and the program reports it.
    QDir().mkpath(folder);

    World w;
    PinnedBarApp mail = pinnedApp("mail", 210);
    mail.name = "Mail";
    mail.icon = pictureIcon(QColor(40, 120, 220), "M");
    PinnedBarApp notes = pinnedApp("notes");
    notes.icon = pictureIcon(QColor(230, 180, 40), "N");
    PinnedBarApp term = pinnedApp("term", 211);
    term.icon = pictureIcon(QColor(60, 60, 60), ">");
    BarApp editor = openApp(200, "editor");
    editor.name = "Editor";
    editor.icon = pictureIcon(QColor(200, 70, 90), "E");
    BarApp player = openApp(212, "player");
    player.icon = pictureIcon(QColor(120, 60, 200), "P");
    DockPanel& bar = w.makeBar({mail, notes, term}, {editor, player}, {});
    BarModel& m = bar.model();
    m.accessories =
        std::vector<BarAccessory>{BarAccessory::folder("/home/u/Downloads"), BarAccessory::trash()};
    // Keyed by the same accessories as the list above, so a new tail item needs an entry in both.
    m.accessoryIcons = std::map<BarAccessory, Platform::ImageRef>{
        {BarAccessory::folder("/home/u/Downloads"), pictureIcon(QColor(70, 160, 230), "D")},
        {BarAccessory::trash(), pictureIcon(QColor(150, 150, 150), "T")}};
    // Keyed by process: 210 is the number mail was made with, 200 the editor's.
    m.badges = std::map<int32_t, std::string>{{210, "3"}, {200, "•"}};
    // Comes after the model is filled, so that the bar is sized for its apps, tail items and
    // badges before it is placed.
    w.fit();
    w.placeAt(420);

    // A preview of the editor's windows, and the Downloads list.
    bar.previewContentProvider = [&](DockPanel&, int) {
        // The index passed in is ignored: whichever item is asked for, the editor's two windows
        // come back.
        PreviewContent c;
        c.pid = 200;
        c.appName = "Editor";
        c.appIcon = editor.icon;
        c.screenRecordingGranted = true;
        for (uint32_t id : {10u, 11u}) {
            PreviewCard card;
            card.windowID = id;
            card.ownerPID = 200;
            card.label = id == 10 ? "notes.txt" : "todo.md";
            card.size = {600, 400};
            c.cards.push_back(card);
            // Images are found by window ID, so the key must equal the card's windowID. 60 by 40
            // keeps the 3 to 2 shape of the 600 by 400 window.
            c.images[id] = Platform::Image::filled(60, 40, {600, 400}, id == 10 ? 0xff4a6fa5u : 0xff6a9955u);
        }
        return c;
    };
    // Counted from zero, pinned apps first: mail 0, notes 1, term 2, editor 3. Pinning another app
    // would shift the editor to 4.
    bar.showPreview(3);
    const QImage barPicture = panelPicture(bar.window());
    // Picture and frame are both taken now, while the preview is open, because showing the list
    // afterwards may change it.
    const QImage previewPicture = panelPicture(bar.preview().window());
    const Rect previewFrame = bar.preview().window().frame();
    bar.listProvider = [&](DockPanel&, const BarListKind&) {
        return std::optional<ListContent>(
            ListContent{"Downloads",
                        {{"report.pdf", pictureIcon(QColor(200, 60, 60), "R"), false, false},
                         {"photo.jpg", pictureIcon(QColor(60, 160, 90), "J"), false, false},
                         {"Installer", pictureIcon(QColor(90, 90, 200), "I"), true, false}}});
    };
    bar.showList(BarListKind::folder("/home/u/Downloads"));
    const QImage listPicture = panelPicture(bar.listPanel().window());
    const Rect listFrame = bar.listPanel().window().frame();

    // The recent-apps grid with one entry: the header beside "Clear List".
    RecentAppsPanel recents(w.desk->panelHost(), &w.desk->pointer());
    recents.background().setGlass(true);
    const Size recentSize = recents.buildContent(
        {{"calc", "/Applications/Calc.app", "Calculator", pictureIcon(QColor(90, 90, 90), "C")}}, 4);
    // Only the grid's own size: the window is never put on the screen here.
    const QImage recentPicture =
        panelPicture(recents.window()).copy(0, 0, int(recentSize.width * 2), int(recentSize.height * 2));

    // The bar with one pop-up on the screen, as a person would see it (y down from the top).
    auto onScreen = [&](const QImage& popUp, const Rect& popUpFrame) {
        const double H = 900;
        QImage screen(1440 * 2, 900 * 2, QImage::Format_ARGB32_Premultiplied);
        screen.setDevicePixelRatio(2);
        QPainter p(&screen);
        QLinearGradient desktop(0, 0, 0, H);
        desktop.setColorAt(0, QColor(58, 84, 120));
        desktop.setColorAt(1, QColor(24, 34, 52));
        p.fillRect(QRectF(0, 0, 1440, H), desktop);
        auto put = [&](const QImage& img, const Rect& f) {
            // Frames measure y up from the bottom and the painter down from the top. A frame at y
            // 10 with height 70 is drawn from 900 - 10 - 70 = 820. The images carry their ratio of
            // 2, so they land at their size in points.
            p.drawImage(QPointF(f.x, H - f.y - f.height), img);
        };
        // The bar goes first so that the pop-up lies over it where they overlap.
        put(barPicture, bar.frame());
        put(popUp, popUpFrame);
        p.end();
        return screen;
    };

    // The chain stops at the first save that fails, so after FAILED the folder may hold only the
    // earlier pictures.
    bool ok = barPicture.save(folder + "/bar.png") && previewPicture.save(folder + "/preview.png") &&
              listPicture.save(folder + "/list.png") && recentPicture.save(folder + "/recent.png") &&
              onScreen(previewPicture, previewFrame).save(folder + "/screen-preview.png") &&
              onScreen(listPicture, listFrame).save(folder + "/screen-list.png");
    std::printf("%s: bar.png, preview.png, list.png, recent.png, screen-preview.png, screen-list.png in %s\n",
                ok ? "written" : "FAILED", folder.toLocal8Bit().constData());
    // A non-zero exit code lets a calling script notice the failure without reading the output.
    return ok ? 0 : 1;
}
