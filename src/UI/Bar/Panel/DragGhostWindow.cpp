/*
 * Shows a dragged icon in one window and its optional text in a second, both passing the mouse
 * through. A drag calls show first, then moveTo and setLabel as needed, then fly or hide. The size
 * and centre kept by show and moveTo place the label as well as the icon. Each show raises a
 * counter, and a flight compares it at its end so that it hides just the ghost it was started for.
 */
#include "UI/Bar/Panel/DragGhostWindow.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Engine/Bar/DragGhostMath.h"
#include "Engine/Icons/IconImage.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/SystemFont.h"

namespace {
class GhostImageView : public QWidget {
  public:
    Platform::ImageRef icon;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!icon || icon->argb.empty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage img = IconImage::view(*icon);
        // The icon keeps its proportions and is centred: a 64 by 32 image in a 48 by 48 view is
        // drawn 48 by 24, 12 from the top.
        const QSizeF sz = QSizeF(img.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        p.drawImage(QRectF((width() - sz.width()) / 2, (height() - sz.height()) / 2, sz.width(), sz.height()),
                    img);
    }
};

/// Where an icon of `side` points draws: its opaque pixels (the ghost window shows nothing else).
QPainterPath ghostShape(const Platform::ImageRef& icon, double side) {
    QPainterPath shape;
    if (!icon || icon->argb.empty() || side < 1) return shape;
    // The same scaling and centring as in GhostImageView::paintEvent, so the shape covers the
    // pixels drawn there; a change to one needs the other.
    const int n = int(std::lround(side));
    QImage drawn(n, n, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read for its mask.
        QPainter p(&drawn);
        const QImage img = IconImage::view(*icon);
        const QSizeF sz = QSizeF(img.size()).scaled(QSizeF(n, n), Qt::KeepAspectRatio);
        p.drawImage(QRectF((n - sz.width()) / 2, (n - sz.height()) / 2, sz.width(), sz.height()), img);
    }
    // Pixels at least half opaque belong to the icon, as it reads to the eye.
    shape.addRegion(QRegion(QBitmap::fromImage(drawn.createAlphaMask(Qt::ThresholdAlphaDither))));
    return shape;
}

class GhostLabelBox : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.9f));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
    }
};
} // namespace

DragGhostWindow::DragGhostWindow(Platform::PanelHost& host, Platform::Animator& animator,
                                 std::function<std::vector<Rect>()> screenFrames)
    : animator_(animator), screenFrames_(std::move(screenFrames)) {
    Platform::PanelStyle style;
    style.level = 5;
    style.ignoresMouse = true;
    style.joinsAllDesktops = true;
    auto* box = new GhostLabelBox();
    labelField_ = new QLabel(box);
    QFont f;
    f = SystemFont::sized(f, 12);
    f.setWeight(QFont::Medium);
    labelField_->setFont(f);
    labelField_->setAlignment(Qt::AlignCenter);
    labelField_->setStyleSheet("color: white;");
    labelWindow_ = PopUpWindow::make(host, style, box, 9);
    imageView_ = new GhostImageView();
    window_ = PopUpWindow::make(host, style, imageView_);
}

DragGhostWindow::~DragGhostWindow() {
    // Ended before the cancel, so a flight callback that still runs finds the weak reference
    // expired and leaves the members alone.
    alive_.end();
    flight_.cancel();
}

void DragGhostWindow::show(Platform::ImageRef icon, double iconSize, Point at) {
    // Stopped before anything is set, so an old flight can't move the window away from the new
    // place.
    flight_.cancel();
    iconSize_ = iconSize;
    icon_ = std::move(icon);
    static_cast<GhostImageView*>(imageView_)->icon = icon_;
    imageView_->update();
    // A flight started at count 3 finds 4 here when it ends, and leaves the new ghost on screen.
    ++shownCount_;
    // A new ghost starts without a label, so setLabel has to follow show.
    labelString_.reset();
    labelWindow_->orderOut();
    window_->setAlpha(0.95);
    center_ = at;
    window_->setFrame({at.x - iconSize / 2, at.y - iconSize / 2, iconSize, iconSize});
    // The shape depends on the icon and its size alone, so moveTo can leave it as it is.
    window_->setShape(ghostShape(icon_, iconSize));
    window_->orderFront();
    isShown_ = true;
}

void DragGhostWindow::setLabel(std::optional<std::string> text) {
    labelString_ = std::move(text);
    if (!labelString_) {
        labelWindow_->orderOut();
        return;
    }
    labelField_->setText(QString::fromStdString(*labelString_));
    labelField_->adjustSize();
    placeLabel();
    // A label set while the ghost is hidden is kept and placed but not brought up.
    if (isShown_) labelWindow_->orderFront();
}

void DragGhostWindow::moveTo(Point c) {
    center_ = c;
    window_->setFrame({c.x - iconSize_ / 2, c.y - iconSize_ / 2, iconSize_, iconSize_});
    placeLabel();
}

void DragGhostWindow::placeLabel() {
    if (!labelString_) return;
    // The frame rule pads the text's width itself.
    const double fitted = labelField_->sizeHint().width();
    const Rect r = DragGhostMath::labelFrame(center_, iconSize_, fitted,
                                             screenFrames_ ? screenFrames_() : std::vector<Rect>{});
    labelWindow_->setFrame(r);
    const int h = labelField_->sizeHint().height();
    // The label spans the whole frame and centres its text across; down, a text 16 high in a frame
    // 28 high starts at 6.
    labelField_->setGeometry(0, int(std::lround((r.height - h) / 2)), int(std::lround(r.width)), h);
}

void DragGhostWindow::fly(Point to, std::function<void()> completion) {
    // With no ghost on screen there is nothing to fly, so the completion runs before fly returns.
    if (!isShown_) {
        hide();
        if (completion) completion();
        return;
    }
    labelString_.reset();
    labelWindow_->orderOut();
    const int token = shownCount_;
    const double s = iconSize_;
    const Rect start = window_->frame();
    const Rect end{to.x - s / 2, to.y - s / 2, s, s};
    auto w = alive_.weak();
    flight_.cancel();
    flight_ = animator_.animate(
        0.16, Platform::Easing::standard,
        [this, w, start, end](double e) {
            if (w.expired()) return;
            // At e = 0.25 a flight from 100 to 200 stands at 125. Only the position is mixed, as
            // the size stays the same.
            auto mix = [e](double a, double b) { return a + (b - a) * e; };
            window_->setFrame({mix(start.x, end.x), mix(start.y, end.y), end.width, end.height});
        },
        [this, w, token, completion](bool) {
            if (!w.expired() && shownCount_ == token) hide();
            // Outside the check above, because the caller's completion must run even when the
            // ghost was shown again or destroyed.
            if (completion) completion();
        });
}

// Can be called repeatedly. A flight is not cancelled here; if it ends later, its own hide finds
// isShown_ false.
void DragGhostWindow::hide() {
    labelWindow_->orderOut();
    labelString_.reset();
    if (isShown_) {
        isShown_ = false;
        window_->orderOut();
    }
}
