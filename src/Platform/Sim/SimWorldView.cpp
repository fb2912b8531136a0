/*
 * Paints a picture of the simulated world: a frameless window is stretched over the union of the
 * displays, each display is drawn with its menu bar and Dock strip, and the other apps' windows go
 * on top. The world's change notification drives it, by refitting the geometry and asking for a
 * repaint. Fitting and painting both convert world coordinates through the panel host, so the two
 * have to stay in step.
 */
#include "Platform/Sim/SimWorldView.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

#include "Platform/Sim/SimDesktop.h"

namespace Platform::Sim {

namespace {
// The unsigned product avoids signed overflow and a negative hue. Pid 100 gives 4700 % 360 = 20
// and pid 101 gives 67, so neighbouring pids lie 47 degrees apart.
QColor worldViewAppColour(int32_t pid) {
    // Stable, distinct pastel per app.
    return QColor::fromHsv(static_cast<int>((static_cast<uint32_t>(pid) * 47u) % 360u), 70, 235);
}
} // namespace

SimWorldView::SimWorldView(SimDesktop& desk, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint), desk_(desk) {
    setWindowTitle("Tavrelin – simulated desktop");
    // Qt then leaves the background unerased, so paintEvent has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    QObject::connect(quit, &QShortcut::activated, this, [this] {
        if (onQuit) onQuit();
    });
    changes_ =
        desk_.notificationCenter().observe(SimDesktop::worldDidChange, nullptr, [this](const Notification&) {
            fitToWorld();
            update();
        });
    fitToWorld();
}

// Grows a rectangle from the first display until it holds them all, negative coordinates included.
// Displays of 1440×900 at (0, 0) and 1920×1080 at (1440, 0) give 3360×1080 at (0, 0). Without
// displays the geometry stays as it was.
void SimWorldView::fitToWorld() {
    const SimWorld world = desk_.world();
    if (world.displays.empty()) return;
    Rect all = world.displays.front().bounds;
    for (const auto& d : world.displays) {
        const double x0 = std::min(all.minX(), d.bounds.minX()), y0 = std::min(all.minY(), d.bounds.minY());
        const double x1 = std::max(all.maxX(), d.bounds.maxX()), y1 = std::max(all.maxY(), d.bounds.maxY());
        all = Rect{x0, y0, x1 - x0, y1 - y0};
    }
    const QRect want = desk_.panelHost().toScreen(all);
    if (geometry() != want) setGeometry(want);
}

void SimWorldView::paintEvent(QPaintEvent*) {
    const SimWorld world = desk_.world();
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 22, 26));
    // Mapped rectangles are in screen coordinates, but the painter starts at the view's corner:
    // with the view at x = -1440, a display there is shifted by 1440 and drawn at 0.
    const QPoint offset = -geometry().topLeft();
    auto map = [&](const Rect& r) { return QRectF(desk_.panelHost().toScreen(r).translated(offset)); };
    auto nameOf = [&](int32_t pid) {
        auto app =
            std::find_if(world.apps.begin(), world.apps.end(), [&](const SimApp& a) { return a.pid == pid; });
        return app != world.apps.end() && app->name ? QString::fromStdString(*app->name) : QString("?");
    };

    QFont small = font();
    small.setPixelSize(12);
    p.setFont(small);
    for (const auto& d : world.displays) {
        const QRectF r = map(d.bounds);
        p.fillRect(r, SimPanelHost::desktopColour());
        int index = 0, number = 0;
        bool fullScreen = false;
        for (const auto& s : d.spaces) {
            ++index;
            // The number counts from 1 and stays 0 when the current Space is not in the list.
            if (s.id == d.currentSpace) number = index, fullScreen = s.type == SpaceType::fullScreen;
        }
        const QRectF bar(r.left(), r.top(), r.width(), d.menuBarHeight);
        p.fillRect(bar, QColor(235, 235, 240, 220));
        p.setPen(QColor(30, 30, 30));
        const QString front = world.frontmost != 0 ? nameOf(world.frontmost) : QString();
        p.drawText(bar.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, front);
        p.drawText(bar.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight,
                   QString("%1 — %2 %3 of %4")
                       .arg(QString::fromStdString(d.name))
                       .arg(fullScreen ? "full-screen Space" : "desktop")
                       .arg(number)
                       .arg(d.spaces.size()));
        if (world.dock.present && world.dock.display == d.id) {
            const double t = world.dock.size;
            const Rect strip = world.dock.orientation == "left"
                                   ? Rect{d.bounds.x, d.bounds.y, t, d.bounds.height}
                               : world.dock.orientation == "right"
                                   ? Rect{d.bounds.maxX() - t, d.bounds.y, t, d.bounds.height}
                                   : Rect{d.bounds.x, d.bounds.maxY() - t, d.bounds.width, t};
            p.fillRect(map(strip), QColor(255, 255, 255, 50));
        }
    }

    // Back to front, so the front window ends on top. Our own windows are real ones above this view.
    const auto ids = desk_.onScreenWindowIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto w = std::find_if(world.windows.begin(), world.windows.end(),
                              [&](const SimWindow& x) { return x.id == *it; });
        // The ids are asked for separately from the copy of the world, so one without a match is
        // passed over, as are our own windows and those on negative layers.
        if (w == world.windows.end() || w->pid == world.ownPID || w->layer < 0) continue;
        const QRectF r = map(w->frame);
        QColor fill = worldViewAppColour(w->pid);
        fill.setAlphaF(std::clamp(w->alpha, 0.0, 1.0));
        p.fillRect(r, fill);
        const QRectF title(r.left(), r.top(), r.width(), std::min(22.0, r.height()));
        p.fillRect(title, fill.darker(115));
        p.setPen(QPen(QColor(30, 30, 30), 1));
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges, hence
        // the smaller size.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QString label = nameOf(w->pid);
        if (w->title) label += " — " + QString::fromStdString(*w->title);
        p.drawText(title.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
}

} // namespace Platform::Sim
