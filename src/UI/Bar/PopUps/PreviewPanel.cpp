/*
 * Lays out an app's windows as cards of 200 by 147 points in a strip that scrolls sideways, with a
 * header, a help button and a separate window for the explanation. show() starts a new showing: it
 * raises generation_, measures, rebuilds the cards, then places the window and brings it forward.
 * setImage() later fills single cards if its generation still matches, and hide() raises the
 * number again so that late pictures are turned away. content_->cards and cardViews_ run in
 * parallel, so one index serves both and is what onCardClick receives. Handlers that the panel
 * gives to its child widgets check a weak reference before they touch it.
 */
#include "UI/Bar/PopUps/PreviewPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Engine/Bar/PopUpPlacement.h"
#include "Engine/Icons/IconImage.h"
#include "Engine/Previews/PreviewLayout.h"
#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/SystemFont.h"

namespace {
QFont previewHeaderFont() {
    QFont f;
    f = SystemFont::sized(f, 12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QColor previewSecondary(const QPalette& pal) {
    QColor c = pal.color(QPalette::WindowText);
    c.setAlphaF(0.55f);
    return c;
}

/// Turns a vertical wheel into sideways scrolling of the card strip.
class SidewaysScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

  protected:
    // A wheel notch reports 120 units, so dividing gives whole notches; a touchpad that reports
    // pixels replaces both values with its own. Only a mostly vertical movement over a strip that
    // overflows is redirected, and everything else goes to the base class.
    void wheelEvent(QWheelEvent* e) override {
        double dx = e->angleDelta().x() / 120.0, dy = e->angleDelta().y() / 120.0;
        const bool precise = !e->pixelDelta().isNull();
        if (precise) {
            dx = e->pixelDelta().x();
            dy = e->pixelDelta().y();
        }
        if (horizontalScrollBar()->maximum() > 0 && std::abs(dy) > std::abs(dx)) {
            // Notches become 10 scroll units each, while pixel deltas already have the right
            // scale. From value 50, one notch down (dy = -1) gives 50 + 10 = 60.
            if (!precise) dy *= 10;
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(std::clamp(int(std::lround(bar->value() - dy)), 0, bar->maximum()));
            e->accept();
            return;
        }
        QScrollArea::wheelEvent(e);
    }
};

} // namespace

/// The strip's scroller, drawn over the panel's margin below the strip so that it takes none of the
/// strip's height: a thin rounded thumb that follows the scroll position and can be dragged.
class PreviewOverlayScroller : public QWidget {
  public:
    PreviewOverlayScroller(QScrollBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { update(); });
    }

    // The thumb's share of the track equals the visible share of the strip, but is at least 24
    // points so it stays easy to grab. With a track and page of 400 and a maximum of 400, the
    // thumb is 400 * 400 / 800 = 200 wide; at value 200 it starts at (400 - 200) * 200 / 400 =
    // 100. The result is empty when nothing can scroll, which also avoids dividing by zero.
    QRectF thumb() const {
        const double page = bar_->pageStep(), total = bar_->maximum() + page;
        if (total <= 0 || bar_->maximum() <= 0) return {};
        const double w = std::max(24.0, width() * page / total);
        const double x = (width() - w) * bar_->value() / bar_->maximum();
        return QRectF(x, 0, w, height());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF t = thumb();
        if (t.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(previewSecondary(palette()));
        p.drawRoundedRect(t, height() / 2.0, height() / 2.0);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QRectF t = thumb();
        // A press on the thumb keeps the grabbed spot under the pointer. A press beside it takes
        // the thumb's middle as the grip, so the thumb jumps to centre itself there, as far as the
        // track's ends allow.
        grab_ = t.contains(e->position()) ? e->position().x() - t.x() : t.width() / 2;
        follow(e->position().x());
    }
    void mouseMoveEvent(QMouseEvent* e) override { follow(e->position().x()); }

  private:
    // The inverse of thumb(): the thumb's left edge, as a fraction of its free travel, becomes a
    // scroll value. Dragging past either end is clamped to 0 or the maximum. The thumb then moves
    // through the bar's valueChanged signal, which repaints this widget.
    void follow(double x) {
        const double travel = width() - thumb().width();
        if (travel <= 0) return;
        bar_->setValue(int(std::lround(std::clamp((x - grab_) / travel, 0.0, 1.0) * bar_->maximum())));
    }
    QScrollBar* bar_;
    double grab_ = 0;
};

// ---- Card ----
PreviewCardView::PreviewCardView(const PreviewCard& card, Platform::ImageRef appIcon,
                                 Platform::ImageRef image, bool screenRecordingMissing, QWidget* parent)
    : QWidget(parent), card_(card), appIcon_(std::move(appIcon)), showsCross_(screenRecordingMissing) {
    // The height is the 125-point picture box, a gap of 6 and a title line of 16. paintEvent() and
    // the strip in show() use the same numbers, so they must change together.
    resize(200, 147);
    setAccessibleName(QString::fromStdString(card.label));
    if (showsCross_) setAccessibleDescription("No window picture");
    if (!card.isMinimized && image) setImage(std::move(image));
}

// Fits the picture into the 200 by 125 box by the window's size, not the image's, and does not
// enlarge small windows. An 800 by 1000 window gets the factor min(0.125, 0.25, 1) = 0.125, so it
// is drawn at 100 by 125 with its left edge at 50. A null image leaves the card as it was.
void PreviewCardView::setImage(Platform::ImageRef image) {
    if (!image) return;
    Size size{0, 0};
    const Size window = card_.size;
    if (window.width > 0 && window.height > 0) {
        const double factor = std::min({125 / window.height, 200 / window.width, 1.0});
        size = {window.width * factor, window.height * factor};
    }
    // Without a usable window size, the image's own point size is taken unscaled. It has to be
    // read before the image is moved into image_.
    if (size.width == 0 && size.height == 0) size = image->pointSize;
    image_ = std::move(image);
    setAccessibleDescription({}); // the picture replaces the cross
    pictureFrame_ = QRectF((200 - size.width) / 2, (125 - size.height) / 2, size.width, size.height);
    update();
}

// After this, paintEvent() falls back to the cross or the app icon.
void PreviewCardView::clearPicture() {
    image_.reset();
    pictureFrame_ = {};
    update();
}

void PreviewCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (highlighted_) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(card, QColor(255, 255, 255, 36));
    }
    const QRectF box(0, 0, 200, 125); // the picture box, at the card's top
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 6, 6);
    p.fillPath(boxPath, QColor(128, 128, 128, 38));
    // The first usable choice wins: picture, then cross, then app icon. An image without pixels
    // counts as absent.
    if (image_ && !image_->argb.empty()) {
        QPainterPath clip;
        clip.addRoundedRect(pictureFrame_, 4, 4);
        p.save();
        p.setClipPath(clip);
        p.drawImage(pictureFrame_, IconImage::view(*image_));
        // The clip must end here, or the outline, the badge and the title would be cut to the
        // picture's shape.
        p.restore();
        p.setPen(QPen(QColor(255, 255, 255, 64), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    } else if (showsCross_) {
        p.setPen(QPen(previewSecondary(palette()), 3, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = box.center();
        p.drawLine(c + QPointF(-14, -14), c + QPointF(14, 14));
        p.drawLine(c + QPointF(14, -14), c + QPointF(-14, 14));
    } else if (appIcon_ && !appIcon_->argb.empty()) {
        // Centres the 56-point icon in the box: (200 - 56) / 2 = 72 across and (125 - 56) / 2 =
        // 34.5 down.
        p.drawImage(QRectF(72, 125 - 34.5 - 56, 56, 56), IconImage::view(*appIcon_));
    }
    if (card_.isMinimized) {
        QFont bf;
        bf = SystemFont::sized(bf, 10);
        bf.setWeight(QFont::DemiBold);
        const QFontMetricsF fm(bf);
        const QString text = "Minimized";
        const QRectF badge(6, 6, std::ceil(fm.horizontalAdvance(text)) + 8, std::ceil(fm.height()) + 2);
        QPainterPath path;
        path.addRoundedRect(badge, 4, 4);
        p.fillPath(path, QColor(0, 0, 0, 140));
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text);
    }
    QFont tf;
    tf = SystemFont::sized(tf, 11);
    p.setFont(tf);
    p.setPen(palette().color(QPalette::WindowText));
    const QRectF title(0, 131, 200, 16);
    p.drawText(title, Qt::AlignCenter,
               QFontMetricsF(tf).elidedText(QString::fromStdString(card_.label), Qt::ElideMiddle, 200));
}

void PreviewCardView::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
}
// A click needs both the press and the release inside the card; dragging off before letting go
// cancels it. The flag is cleared before the callback runs, and no member is used after it.
void PreviewCardView::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
}
void PreviewCardView::enterEvent(QEnterEvent*) {
    highlighted_ = true;
    update();
}
void PreviewCardView::leaveEvent(QEvent*) {
    highlighted_ = false;
    update();
}

// ---- Help button ----
PreviewHelpButton::PreviewHelpButton(QWidget* parent) : QWidget(parent) {
    resize(16, 16);
    setAccessibleName("Why are there no window pictures?");
}

void PreviewHelpButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is dimmed until the pointer is over it. The question mark is drawn in the window's
    // background colour to stand out against either tint.
    const QColor tint = hovered_ ? palette().color(QPalette::WindowText) : previewSecondary(palette());
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f;
    f = SystemFont::sized(f, 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::Window));
    p.drawText(QRectF(rect()), Qt::AlignCenter, "?");
}
void PreviewHelpButton::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
}
void PreviewHelpButton::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && onClick) onClick();
}
void PreviewHelpButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
    if (onHover) onHover(true);
}
void PreviewHelpButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
    if (onHover) onHover(false);
}

// ---- Panel ----
PreviewPanel::PreviewPanel(Platform::PanelHost& host) : PopUpPanel(host, nullptr), host_(host) {
    header_ = new QLabel(background_);
    header_->setFont(previewHeaderFont());
    QPalette pal = header_->palette();
    pal.setColor(QPalette::WindowText, previewSecondary(pal));
    header_->setPalette(pal);
    helpButton_ = new PreviewHelpButton(background_);
    helpButton_->hide();
    scroll_ = new SidewaysScrollArea(background_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAttribute(Qt::WA_TranslucentBackground);
    scroll_->viewport()->setAutoFillBackground(false);
    strip_ = new QWidget();
    scroll_->setWidget(strip_);
    // setWidget turns the strip's fill on; the cards stand on the panel's glass, with no sheet behind.
    strip_->setAutoFillBackground(false);
    // The strip keeps the width that show() gives it. If the scroll area resized it to the
    // viewport, a long row of cards would have no range to scroll.
    scroll_->setWidgetResizable(false);
    scroller_ = new PreviewOverlayScroller(scroll_->horizontalScrollBar(), background_);
    scroller_->hide();

    auto w = weakPanel();
    // The explanation is taken down before the owner is told, so it does not stay over whatever
    // the click opens.
    helpButton_->onClick = [this, w] {
        if (w.expired()) return;
        if (helpLabel_) helpLabel_->orderOut();
        helpLabelShown_ = false;
        if (onHelpClick) onHelpClick();
    };
    helpButton_->onHover = [this, w](bool h) {
        if (!w.expired()) helpHovered(h);
    };
}

PreviewPanel::~PreviewPanel() {
    endLife();
}

void PreviewPanel::setGlass(bool on) {
    glassOn_ = on;
    background_->setGlass(on);
    if (helpBackground_) helpBackground_->setGlass(on);
}

void PreviewPanel::show(const PreviewContent& content, Point iconCenter, const Rect& barFrame,
                        const Rect& visibleFrame, BarEdge edge) {
    ++generation_;
    content_ = content;
    visibleFrame_ = visibleFrame;
    double maxWidth = visibleFrame.width;
    // Beside a vertical bar, only the space from the bar to the far side of the visible frame
    // counts, less a gap of 6. With a visible frame from 0 to 1440 and a left bar ending at 60,
    // that is 1440 - 60 - 6 = 1374. The floor of 200 leaves room for one card's width.
    if (edge == BarEdge::left) maxWidth = std::max(visibleFrame.maxX() - barFrame.maxX() - 6, 200.0);
    if (edge == BarEdge::right) maxWidth = std::max(barFrame.minX() - 6 - visibleFrame.minX(), 200.0);
    // Without Screen Recording access the header shares its line with the help button, so the
    // panel's width must allow for both.
    const double reserve = content.screenRecordingGranted ? 0 : PreviewLayout::helpReserve;
    const QString name = QString::fromStdString(content.appName);
    const double textWidth = std::ceil(QFontMetricsF(previewHeaderFont()).horizontalAdvance(name)) + 4;
    const Size size = PreviewLayout::panelSize(int64_t(content.cards.size()), textWidth + reserve, maxWidth);
    const double W = size.width, H = size.height;

    // Qt places from the top: a frame (x, y, w, h) measured from the bottom has its top at H − y − h.
    auto place = [H](QWidget* v, const Rect& r) {
        v->setGeometry(QRect(int(std::lround(r.x)), int(std::lround(H - r.y - r.height)),
                             int(std::lround(r.width)), int(std::lround(r.height))));
    };
    header_->setText(QFontMetricsF(previewHeaderFont())
                         .elidedText(name, Qt::ElideRight,
                                     PreviewLayout::headerFrame(size, content.screenRecordingGranted).width));
    place(header_, PreviewLayout::headerFrame(size, content.screenRecordingGranted));
    helpButton_->setVisible(!content.screenRecordingGranted);
    place(helpButton_, PreviewLayout::helpButtonFrame(size));
    const Rect stripFrame = PreviewLayout::stripFrame(size);
    place(scroll_, stripFrame);
    const double stripWidth = PreviewLayout::stripWidth(int64_t(content.cards.size()));
    // The strip keeps its whole height for the cards and their titles; a wider strip scrolls with
    // the wheel and the overlay scroller in the margin below it.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVisible(stripWidth > stripFrame.width);
    place(scroller_, Rect{stripFrame.x, 3, stripFrame.width, 6});
    scroller_->raise();

    for (auto* v : cardViews_) {
        // Deletion waits for the event loop, so the old cards are hidden at once to keep them from
        // showing among the new ones. Waiting also matters when a card's own click handler leads
        // here, since that card is still running.
        v->hide();
        v->deleteLater();
    }
    cardViews_.clear();
    // The strip is at least as wide as its visible part, so a few cards leave no scroll range and
    // more cards than fit create one.
    strip_->resize(int(std::lround(std::max(stripFrame.width, stripWidth))), 147);
    auto w = weakPanel();
    for (size_t i = 0; i < content.cards.size(); ++i) {
        const PreviewCard& card = content.cards[i];
        const auto it = content.images.find(card.windowID);
        // A card whose picture is not known yet gets null and shows its cross or icon until
        // setImage() brings one.
        auto* view =
            new PreviewCardView(card, content.appIcon, it == content.images.end() ? nullptr : it->second,
                                !content.screenRecordingGranted, strip_);
        view->move(int(std::lround(PreviewLayout::cardPitch * double(i))), 0);
        const int64_t index = int64_t(i);
        view->onClick = [this, w, index] {
            if (!w.expired() && onCardClick) onCardClick(index);
        };
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        view->show();
        cardViews_.push_back(view);
    }
    scroll_->horizontalScrollBar()->setValue(0);

    // Only the origin of this frame is used; the size stays the one the content was laid out for.
    const Rect frame = PopUpPlacement::frame(size, iconCenter, edge, barFrame, visibleFrame);
    window_->setFrame({frame.x, frame.y, W, H});
    window_->orderFront();
}

// Takes a picture only for the current showing. If it was requested at generation 3 and hide() has
// since made it 4, it is dropped. Unknown window IDs are ignored, and minimized windows keep their
// icon or cross.
void PreviewPanel::setImage(Platform::ImageRef image, uint32_t windowID, int64_t generation) {
    if (generation != generation_ || !content_) return;
    const auto& cards = content_->cards;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].windowID != windowID) continue;
        if (i < cardViews_.size() && !cards[i].isMinimized) cardViews_[i]->setImage(std::move(image));
        return;
    }
}

void PreviewPanel::hide() {
    // When nothing is up, the call changes nothing, not even generation_.
    if (!window_->isVisible() && !helpLabelShown_ && !content_ && cardViews_.empty()) return;
    if (helpLabel_) helpLabel_->orderOut();
    helpLabelShown_ = false;
    content_.reset();
    for (auto* v : cardViews_) {
        // Releases the picture now, since the view itself lives on until the event loop deletes
        // it.
        v->clearPicture();
        v->hide();
        v->deleteLater();
    }
    cardViews_.clear();
    ++generation_;
    window_->orderOut();
}

// The explanation window is built on the first hover and reused afterwards. It ignores the mouse,
// so it cannot take the pointer from the help button.
void PreviewPanel::helpHovered(bool hovering) {
    if (!hovering) {
        if (helpLabel_) helpLabel_->orderOut();
        helpLabelShown_ = false;
        return;
    }
    const Rect panel = window_->frame();
    // The button is 16 points square, so (8, 8) is its middle; only the x of this point is used.
    const Point anchor = PopUpWindow::toScreen(*window_, helpButton_, QPointF(8, 8));
    const Rect area = visibleFrame_.isEmpty() ? panel : visibleFrame_;
    helpLabelShown_ = true;
    if (!helpLabel_) {
        helpBackground_ = new GlassBackgroundView(GlassSurface::preview, 8, true);
        helpField_ = new QLabel(helpBackground_);
        helpField_->setWordWrap(true);
        QFont f;
        f = SystemFont::sized(f, 11);
        helpField_->setFont(f);
        Platform::PanelStyle style;
        style.level = 5;
        style.ignoresMouse = true;
        style.hasShadow = true;
        helpLabel_ = PopUpWindow::make(host_, style, helpBackground_, 8);
    }
    // The background is created with glass on, so the panel's current setting has to be applied,
    // at the latest here.
    helpBackground_->setGlass(glassOn_);
    const QString text = "Window pictures are unavailable because Tavrelin does not have Screen Recording "
                         "permission. Click to set it up.";
    helpField_->setText(text);
    // Text wraps at 260 points. The window adds 20 across and 16 down, and the label inside loses
    // 16 each way, which leaves it 4 points of spare width against an early wrap.
    const QRectF measured =
        QFontMetricsF(helpField_->font()).boundingRect(QRectF(0, 0, 260, 1000), Qt::TextWordWrap, text);
    const double w = std::ceil(measured.width()) + 20, h = std::ceil(measured.height()) + 16;
    helpField_->setGeometry(8, 8, int(w - 16), int(h - 16));
    double x = anchor.x - w / 2;
    // Centred on the button, then kept inside the area. With the button at x = 50 and a width of
    // 280, -90 becomes 0. If the label is wider than the area, it lines up with the left edge.
    x = std::min(std::max(x, area.minX()), std::max(area.minX(), area.maxX() - w));
    double y = panel.maxY() + 6;
    // With y pointing up, the label goes 6 above the panel, or 6 below it when the top would leave
    // the area.
    if (y + h > area.maxY()) y = panel.minY() - 6 - h;
    helpLabel_->setFrame({x, y, w, h});
    helpLabel_->orderFront();
}
