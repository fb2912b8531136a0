#include "Platform/Sim/SimWorldView.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

#include "Platform/Sim/SimDesktop.h"

namespace Platform::Sim {

namespace {
QColor colourFor(int32_t pid) {
    // Stable, distinct pastel per app.
    return QColor::fromHsv(static_cast<int>((static_cast<uint32_t>(pid) * 47u) % 360u), 70, 235);
}
} // namespace

SimWorldView::SimWorldView(SimDesktop& desk, QWidget* parent)
    : QWidget(parent), desk_(desk), timer_(new QTimer(this)) {
    setWindowTitle("Tavrelin – simulated desktop");
    resize(1200, 720);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_->start(250);
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, [this] {
        if (onQuit) onQuit();
    });
}

void SimWorldView::paintEvent(QPaintEvent*) {
    const SimWorld world = desk_.world();
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 44, 52));
    if (world.displays.empty()) return;

    // Fit the union of the displays (window-server space, y down) into the view.
    Rect all = world.displays.front().bounds;
    for (const auto& d : world.displays) {
        const double x0 = std::min(all.minX(), d.bounds.minX()), y0 = std::min(all.minY(), d.bounds.minY());
        const double x1 = std::max(all.maxX(), d.bounds.maxX()), y1 = std::max(all.maxY(), d.bounds.maxY());
        all = Rect{x0, y0, x1 - x0, y1 - y0};
    }
    const double margin = 24;
    const double scale =
        std::min((width() - 2 * margin) / all.width, (height() - 2 * margin - 20) / all.height);
    auto map = [&](const Rect& r) {
        return QRectF(margin + (r.x - all.x) * scale, margin + 20 + (r.y - all.y) * scale, r.width * scale,
                      r.height * scale);
    };

    QFont small = font();
    small.setPointSizeF(8);
    p.setFont(small);
    for (const auto& d : world.displays) {
        const QRectF r = map(d.bounds);
        p.fillRect(r, QColor(70, 90, 120));
        p.setPen(QPen(QColor(200, 210, 230), 2));
        p.drawRect(r);
        int index = 0, number = 0;
        std::string kind = "desktop";
        for (const auto& s : d.spaces) {
            ++index;
            if (s.id == d.currentSpace) {
                number = index;
                kind = s.type == SpaceType::fullScreen ? "full-screen Space" : "desktop";
            }
        }
        p.drawText(r.adjusted(0, -18, 0, 0).topLeft() + QPointF(2, 14),
                   QString("%1 (display %2) — %3 %4 of %5")
                       .arg(QString::fromStdString(d.name))
                       .arg(d.id)
                       .arg(QString::fromStdString(kind))
                       .arg(number)
                       .arg(d.spaces.size()));
        if (world.dock.present && world.dock.display == d.id) {
            const double t = world.dock.size;
            Rect strip = world.dock.orientation == "left" ? Rect{d.bounds.x, d.bounds.y, t, d.bounds.height}
                         : world.dock.orientation == "right"
                             ? Rect{d.bounds.maxX() - t, d.bounds.y, t, d.bounds.height}
                             : Rect{d.bounds.x, d.bounds.maxY() - t, d.bounds.width, t};
            p.fillRect(map(strip), QColor(255, 255, 255, 40));
        }
    }

    // Back to front, so the front window ends on top.
    const auto ids = desk_.onScreenWindowIDs();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto w = std::find_if(world.windows.begin(), world.windows.end(),
                              [&](const SimWindow& x) { return x.id == *it; });
        if (w == world.windows.end() || w->layer > 3) continue;
        const QRectF r = map(w->frame);
        p.fillRect(r, colourFor(w->pid));
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.drawRect(r);
        auto app = std::find_if(world.apps.begin(), world.apps.end(),
                                [&](const SimApp& a) { return a.pid == w->pid; });
        QString label =
            app != world.apps.end() && app->name ? QString::fromStdString(*app->name) : QString("?");
        if (w->title) label += " — " + QString::fromStdString(*w->title);
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
    }

    int minimized = 0;
    for (const auto& w : world.windows)
        minimized += w.minimized ? 1 : 0;
    p.setPen(QColor(220, 220, 220));
    p.drawText(QPointF(margin, 16), QString("%1 apps, %2 windows (%3 minimized), frontmost pid %4")
                                        .arg(world.apps.size())
                                        .arg(world.windows.size())
                                        .arg(minimized)
                                        .arg(world.frontmost));
}

} // namespace Platform::Sim
