/*
 * Lays out and runs a floating list of titled rows. buildContent measures the titles, derives the
 * window size from the widest, and replaces the row widgets; each row then draws itself and turns
 * its mouse events into a click or a drag. Those reach the owner through onPick and onRowDrag with
 * the row's index, as long as the panel is alive. hide drops the items and rows, and buildContent
 * must run again to fill the list.
 */
#include "UI/Bar/PopUps/ItemListPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "Base/Utf8Text.h"
#include "Engine/Icons/IconImage.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/SystemFont.h"

namespace {
QFont listHeaderFont() {
    QFont f;
    f = SystemFont::sized(f, 12);
    f.setWeight(QFont::DemiBold);
    return f;
}
QFont listRowFont() {
    QFont f;
    f = SystemFont::sized(f, 13);
    return f;
}

} // namespace

// Titles up to 2048 bytes pass unchanged. A longer one is cut to at most 1024 bytes from each end
// around an ellipsis, which bounds the cost of measuring and eliding it.
QString listTitleText(const std::string& title) {
    // Either end alone is far wider than any list (at most 360 pt) in the narrowest script.
    constexpr std::size_t endBytes = 1024;
    if (title.size() <= 2 * endBytes) return QString::fromStdString(title);
    const std::string_view text = title;
    const auto head = Utf8Text::head(text, endBytes), tail = Utf8Text::tail(text, endBytes);
    return QString::fromUtf8(head.data(), qsizetype(head.size())) + QChar(0x2026) +
           QString::fromUtf8(tail.data(), qsizetype(tail.size()));
}

ListPanelRowView::ListPanelRowView(const ListPanelItem& item, QString title, double width,
                                   std::function<Point(const QWidget*, QPointF)> toScreen, QWidget* parent)
    : QWidget(parent), item_(item), title_(std::move(title)), toScreen_(std::move(toScreen)),
      canDrag_(item.canDrag) {
    resize(int(std::lround(width)), 32);
    setMouseTracking(true);
}

void ListPanelRowView::setAlpha(double alpha) {
    alpha_ = alpha;
    update();
}

void ListPanelRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(alpha_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (highlighted_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, QColor(255, 255, 255, 36));
    }
    if (item_.icon && !item_.icon->argb.empty()) {
        // Scaled proportionally into the 24 pt square.
        const QImage img = IconImage::view(*item_.icon);
        // A 48 by 24 icon becomes 24 by 12 and is drawn 6 lower, centred in the square.
        QSizeF sz = QSizeF(img.size()).scaled(24, 24, Qt::KeepAspectRatio);
        p.drawImage(QRectF(8 + (24 - sz.width()) / 2, 4 + (24 - sz.height()) / 2, sz.width(), sz.height()),
                    img);
    }
    p.setFont(listRowFont());
    p.setPen(palette().color(QPalette::WindowText));
    // The text starts right of the icon and ends 22 before the row's right edge. The dot takes 5
    // of that, from 13 to 8 before the edge, so a long title never runs under it.
    const QRectF text(40, 32 - 7 - 18, width() - 62, 18);
    const QString title = QFontMetricsF(listRowFont()).elidedText(title_, Qt::ElideMiddle, text.width());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
    if (item_.showsDot) {
        QColor dot = palette().color(QPalette::WindowText);
        dot.setAlphaF(0.75f);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QRectF(width() - 13, 32 - 13.5 - 5, 5, 5));
    }
}

void ListPanelRowView::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    dragging_ = false;
    pressPoint_ = toScreen_(this, e->position());
}

void ListPanelRowView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !canDrag_) return;
    const Point p = toScreen_(this, e->position());
    if (!dragging_) {
        // Exactly 4 still counts as a press; a move of 3 across and 4 down is 5 and starts the
        // drag. The first such event sends both began and moved, at the same point.
        if (std::hypot(p.x - pressPoint_.x, p.y - pressPoint_.y) <= 4) return;
        dragging_ = true;
        highlighted_ = false;
        update();
        if (onDrag) onDrag(ListDragPhase::began, p);
    }
    if (onDrag) onDrag(ListDragPhase::moved, p);
}

void ListPanelRowView::mouseReleaseEvent(QMouseEvent* e) {
    // The flags are copied and cleared before a hook runs, so the hook finds the row at rest even
    // if it hides the list. A release outside the row without a drag does nothing.
    const bool wasDragging = dragging_, wasPressed = pressed_;
    pressed_ = false;
    dragging_ = false;
    if (wasDragging) {
        if (onDrag) onDrag(ListDragPhase::ended, toScreen_(this, e->position()));
    } else if (wasPressed && rect().contains(e->position().toPoint())) {
        if (onClick) onClick();
    }
}

void ListPanelRowView::enterEvent(QEnterEvent*) {
    if (dragging_) return;
    highlighted_ = true;
    update();
}

void ListPanelRowView::leaveEvent(QEvent*) {
    highlighted_ = false;
    update();
}

ItemListPanel::ItemListPanel(Platform::PanelHost& host, Platform::Pointer* pointer)
    : PopUpPanel(host, pointer) {
    header_ = new QLabel(background_);
    header_->setFont(listHeaderFont());
    QPalette pal = header_->palette();
    QColor secondary = pal.color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    pal.setColor(QPalette::WindowText, secondary);
    header_->setPalette(pal);
}

ItemListPanel::~ItemListPanel() {
    // Expires the weak references held by the row and pointer hooks before the members they use
    // are destroyed.
    endLife();
    removeMonitors();
}

Size ItemListPanel::buildContent(const std::optional<std::string>& title,
                                 const std::vector<ListPanelItem>& items) {
    items_ = items;
    const int n = int(items.size());
    const QString headerText = listTitleText(title.value_or(""));
    std::vector<QString> rowTitles;
    for (const auto& item : items)
        rowTitles.push_back(listTitleText(item.title));
    double widest = 0;
    if (title) widest = std::ceil(QFontMetricsF(listHeaderFont()).horizontalAdvance(headerText)) - 32;
    const QFontMetricsF rowMetrics(listRowFont());
    for (const auto& rowTitle : rowTitles)
        widest = std::max(widest, std::ceil(rowMetrics.horizontalAdvance(rowTitle)) + 2);
    // A row title 150 wide gives 152 + 82 = 234. The row is then 218 wide and its text area 156,
    // enough to show the title unelided. At the 360 limit the text area is 282, and longer titles
    // are elided.
    const double W = std::clamp(widest + 82, 180.0, 360.0);
    // Three rows with a title need 96 + 36 = 132: they start at 28, end at 124 and leave 8 below.
    // An empty list keeps the height of one row.
    const double H = std::max(n, 1) * 32 + (title ? 36 : 16);

    header_->setVisible(title.has_value());
    header_->setText(QFontMetricsF(listHeaderFont()).elidedText(headerText, Qt::ElideRight, W - 32));
    // 26 pt below the top edge to its bottom (Qt places from the top).
    header_->setGeometry(16, 10, int(std::lround(W - 32)), 16);

    discard(rows_);
    const double top = title ? 28 : 8;
    auto w = weakPanel();
    for (int k = 0; k < n; ++k) {
        auto* row = new ListPanelRowView(
            items[size_t(k)], std::move(rowTitles[size_t(k)]), W - 16,
            [this](const QWidget* self, QPointF local) {
                return PopUpWindow::toScreen(*window_, self, local);
            },
            background_);
        rows_.push_back(row);
        row->move(8, int(std::lround(top + 32 * k)));
        // The weak reference is tested before any member is touched, because a row can outlive the
        // panel's life until it is deleted.
        row->onClick = [this, w, k] {
            if (!w.expired() && onPick) onPick(k);
        };
        row->onDrag = [this, w, k](ListDragPhase phase, Point p) {
            if (!w.expired() && onRowDrag) onRowDrag(k, phase, p);
        };
        row->show();
    }
    PopUpWindow::resize(*window_, {W, H});
    return {W, H};
}

void ItemListPanel::hide() {
    isOpen = false;
    items_.clear();
    closeList(rows_);
}
