/*
 * Builds a grid of app cells under a header line and reports clicks by the cell's index in the
 * list it was given. buildContent() measures the texts, replaces the cells, resizes the window and
 * returns the size, which the owner can use to place the panel. The cells handle the mouse
 * themselves and call back through handlers that first check that the panel still exists. hide()
 * empties the list, and the clear button tells the owner before it hides.
 */
#include "UI/Bar/PopUps/RecentAppsPanel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>

#include "Engine/Bar/RecentLayout.h"
#include "Engine/Icons/IconImage.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/SystemFont.h"

RecentAppCellView::RecentAppCellView(const RecentApp& app, QWidget* parent) : QWidget(parent), app_(app) {
    resize(84, 76);
}

void RecentAppCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (highlighted_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, QColor(255, 255, 255, 36));
    }
    if (app_.icon && !app_.icon->argb.empty()) {
        const QImage img = IconImage::view(*app_.icon);
        // The icon is scaled to fit 48 by 48 and centred there, whatever its proportions. A 64 by
        // 32 image becomes 48 by 24 and is drawn at (18, 4 + 12).
        const QSizeF sz = QSizeF(img.size()).scaled(48, 48, Qt::KeepAspectRatio);
        // Icon at (18, 24) from the bottom, 48 pt square; Qt counts from the top.
        p.drawImage(QRectF(18 + (48 - sz.width()) / 2, 4 + (48 - sz.height()) / 2, sz.width(), sz.height()),
                    img);
    }
    QFont f;
    f = SystemFont::sized(f, 11);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF text(2, 76 - 4 - 16, 80, 16);
    p.drawText(text, Qt::AlignCenter,
               QFontMetricsF(f).elidedText(QString::fromStdString(app_.name), Qt::ElideMiddle, text.width()));
}

void RecentAppCellView::mousePressEvent(QMouseEvent* e) {
    // A right click asks for the menu, and so does a left click with Control or Meta held. Qt
    // swaps those two on macOS, so testing both covers the Control and Command keys.
    const bool context =
        e->button() == Qt::RightButton ||
        (e->button() == Qt::LeftButton && (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)));
    if (context) {
        // Disarms the click, so the release after a menu press does not also pick the app.
        pressed_ = false;
        if (onContextMenu) onContextMenu();
        return;
    }
    pressed_ = e->button() == Qt::LeftButton;
}

void RecentAppCellView::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
}

void RecentAppCellView::enterEvent(QEnterEvent*) {
    highlighted_ = true;
    update();
}

void RecentAppCellView::leaveEvent(QEvent*) {
    highlighted_ = false;
    update();
}

RecentAppsPanel::RecentAppsPanel(Platform::PanelHost& host, Platform::Pointer* pointer)
    : PopUpPanel(host, pointer) {
    header_ = new QLabel("Recent apps", background_);
    QFont hf;
    hf = SystemFont::sized(hf, 12);
    hf.setWeight(QFont::DemiBold);
    header_->setFont(hf);
    // The header and the button read in the secondary label colour.
    QPalette pal = header_->palette();
    QColor secondary = pal.color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    pal.setColor(QPalette::WindowText, secondary);
    pal.setColor(QPalette::ButtonText, secondary);
    header_->setPalette(pal);
    clearButton_ = new QPushButton("Clear List", background_);
    QFont bf;
    bf = SystemFont::sized(bf, 11);
    clearButton_->setFont(bf);
    clearButton_->setFlat(true);
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setStyleSheet(
        QString("QPushButton { border: none; padding: 0; text-align: right; color: %1; }")
            .arg(secondary.name(QColor::HexArgb)));
    clearButton_->setPalette(pal);
    auto w = weakPanel();
    QObject::connect(clearButton_, &QPushButton::clicked, clearButton_, [this, w] {
        if (!w.expired()) clearPressed();
    });
}

RecentAppsPanel::~RecentAppsPanel() {
    endLife();
    removeMonitors();
}

Size RecentAppsPanel::buildContent(const std::vector<RecentApp>& apps, int perRow) {
    apps_ = apps;
    const int n = int(apps.size());
    const Size grid = RecentLayout::gridSize(n, perRow);
    // The header and the button share the top line. The button's text stands at its right end, so the
    // header may run on over the button's empty left part up to a gap before that text; the panel
    // widens only when the header still does not fit.
    const double gridW = std::max(176.0, grid.width + 24), H = grid.height + 48;
    const double headerText =
        std::ceil(QFontMetricsF(header_->font()).horizontalAdvance(header_->text())) + 2;
    const double buttonText =
        std::ceil(QFontMetricsF(clearButton_->font()).horizontalAdvance(clearButton_->text())) + 2;
    const double buttonW = std::max(64.0, buttonText);
    // The button's text is right-aligned, so the width counts only that text and not the whole
    // button. With a header text of 75, a button text of 52 and a grid width of 176, the need is
    // 12 + 75 + 8 + 52 + 12 = 159, so the panel stays 176 wide. The button then starts at 100, but
    // its text at 112; the header gets 92 points and ends at 104, 8 before the text.
    const double W = std::max(gridW, 12 + headerText + 8 + buttonText + 12);
    clearButton_->setGeometry(int(std::lround(W - 12 - buttonW)), 12, int(std::lround(buttonW)), 16);
    header_->setGeometry(12, 12, int(std::lround(W - 12 - buttonText - 8 - 12)), 16);
    // When the top line makes the panel wider than the grid needs, the cells move right by half
    // the surplus to stay centred.
    const double shift = (W - gridW) / 2;
    discard(cells_);
    auto w = weakPanel();
    for (int i = 0; i < n; ++i) {
        auto* cell = new RecentAppCellView(apps[size_t(i)], background_);
        const Point origin = RecentLayout::cellOrigin(i, n, perRow);
        // The origin is the cell's bottom-left corner measured from the bottom, so its top in Qt's
        // terms is H less the origin and the cell height of 76.
        cell->move(int(std::lround(origin.x + shift)), int(std::lround(H - origin.y - 76)));
        cell->onClick = [this, w, i] {
            if (!w.expired() && onPick) onPick(i);
        };
        cell->onContextMenu = [this, w, i, cell] {
            if (w.expired() || !onContext) return;
            onContext(i, PopUpWindow::toScreen(*window_, cell, QPointF(0, 0)));
        };
        cells_.push_back(cell);
        cell->show();
    }
    PopUpWindow::resize(*window_, {W, H});
    return {W, H};
}

// Afterwards apps() is empty, so an index from an earlier click no longer refers to an entry
// there.
void RecentAppsPanel::hide() {
    isOpen = false;
    apps_.clear();
    closeList(cells_);
}

// The owner's callback may destroy this panel, so the weak reference is taken first and hide()
// runs only if the panel is still there. Without a callback the panel just hides.
void RecentAppsPanel::clearPressed() {
    auto w = weakPanel();
    if (onClear) onClear();
    if (!w.expired()) hide();
}
