/*
 * Paints a bar from its model and slides icons to their new places when the app lists change.
 * Model observers request repaints; paintEvent() walks the element sequence from BarLayout, adds
 * up the distance along the bar and hands each icon to paintSlot(). For a slide,
 * animateNextChange() must come before the assignment: it records where the icons stand, and the
 * next assignment of apps or pinned runs startSlide(), which turns the differences into offsets
 * that shrink to zero. Distances run along the bar, so a vertical bar only swaps the axes.
 */
#include "UI/Bar/Panel/DockBarView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "Engine/Icons/IconImage.h"
#include "Engine/Rules/BarLayout.h"
#include "Engine/Sensing/BadgeMatching.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/SystemFont.h"

namespace {
double barRound(double v) {
    return std::round(v);
} // halves away from zero

QColor barSecondaryLabel(const QPalette& palette, double alpha) {
    QColor c = palette.color(QPalette::WindowText);
    // The two factors multiply: the separator's 0.35 gives an alpha of 0.1925.
    c.setAlphaF(float(0.55 * alpha));
    return c;
}

void barDrawIcon(QPainter& p, const Platform::ImageRef& image, const QRectF& r, bool pressed) {
    // Without an image the icon stays blank, but the caller may still draw a highlight, badge or
    // dot for the slot.
    if (!image || image->argb.empty()) return;
    const QImage view = IconImage::view(*image);
    if (!pressed) {
        p.drawImage(r, view);
        return;
    }
    // Darken only the icon's own pixels, as a brightness change would, not its transparent corners.
    QImage dark = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter dp(&dark);
    // SourceAtop keeps the alpha of the pixels already there, so the black fill leaves transparent
    // ones transparent.
    dp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    dp.fillRect(dark.rect(), QColor(0, 0, 0, 64));
    // Painting on the image has to end before it is used as a source below.
    dp.end();
    p.drawImage(r, dark);
}

void barDrawHighlight(QPainter& p, const QRectF& r, double iconSize) {
    const double radius = 0.22 * iconSize;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, QColor(255, 255, 255, int(std::lround(0.14 * 255))));
}
} // namespace

namespace BadgeView {
// An icon size of 48 gives a badge height of round(19.2) = 19 and a font size of round(11.78) =
// 12. The lower bound of 1 keeps the size valid for tiny icons.
QFont font(double iconSize) {
    const double h = barRound(0.4 * iconSize);
    QFont f;
    f.setBold(true);
    f = SystemFont::sized(f, std::max(1.0, barRound(0.62 * h)));
    return f;
}

// At icon size 48, h is 19 and o is 5. A dot is 11 wide; text 8 wide stays at the minimum of 19,
// which makes a circle, and text 20 wide gives 30.64. The right edge lies o beyond the icon's
// whatever the width, so longer text grows to the left.
QRectF frame(const BadgeContent& content, double iconSize, QPointF iconTopRight, double textWidth) {
    const double h = barRound(0.4 * iconSize);
    const double o = barRound(0.25 * h);
    double w = 0, hh = 0;
    if (content.kind == BadgeContent::Kind::dot) {
        w = hh = barRound(0.6 * h);
    } else {
        w = std::max(h, textWidth + 2 * 0.28 * h);
        hh = h;
    }
    // Aligned to the icon's top-right corner, then moved right and up.
    return QRectF(iconTopRight.x() - w + o, iconTopRight.y() - o, w, hh);
}

void paint(QPainter& p, const BadgeContent& content, double iconSize, QPointF iconTopRight) {
    const QColor red(255, 59, 48);
    if (content.kind == BadgeContent::Kind::dot) {
        const QRectF r = frame(content, iconSize, iconTopRight, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(r);
        return;
    }
    const QFont f = font(iconSize);
    const QString text = QString::fromStdString(content.text);
    // Measured in the same font the text is drawn with, or the capsule would not fit it.
    const double tw = QFontMetricsF(f).horizontalAdvance(text);
    const QRectF r = frame(content, iconSize, iconTopRight, tw);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, red);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, text);
}
} // namespace BadgeView

DockBarView::DockBarView(BarModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto redraw = [this](const auto&) { update(); };
    // Only the two app lists start a slide. The first assignment of either after
    // animateNextChange() uses the request up; the other fields just repaint, so icons they move
    // jump to their places.
    auto relayout = [this](const auto&) {
        startSlide();
        update();
    };
    // The observers capture this, so their tokens are kept in the view and not beyond it.
    tokens_.push_back(model_.apps.observe(relayout));
    tokens_.push_back(model_.pinned.observe(relayout));
    tokens_.push_back(model_.draggingBundleID.observe(redraw));
    tokens_.push_back(model_.showsPinnedDropSpot.observe(redraw));
    tokens_.push_back(model_.pressedSlot.observe(redraw));
    tokens_.push_back(model_.anchorsToStart.observe(redraw));
    tokens_.push_back(model_.dropSlot.observe(redraw));
    tokens_.push_back(model_.iconSize.observe(redraw));
    tokens_.push_back(model_.emptyTextWidth.observe(redraw));
    tokens_.push_back(model_.vertical.observe(redraw));
    tokens_.push_back(model_.recents.observe(redraw));
    tokens_.push_back(model_.stackIcon.observe(redraw));
    tokens_.push_back(model_.accessories.observe(redraw));
    tokens_.push_back(model_.accessoryIcons.observe(redraw));
    tokens_.push_back(model_.groupTargetID.observe(redraw));
    tokens_.push_back(model_.badges.observe(redraw));
}

// Across the bar, 16 is a margin of 8 on both sides of the icon: icons of 48 make a bar 64 thick.
QSizeF DockBarView::barSize() const {
    const double s = model_.iconSize();
    const int A = int(model_.apps().size()), P = model_.pinnedSlotCount(), T = int(model_.tailItems().size());
    const double length = BarLayout::length(A, P, s, T, model_.emptyTextWidth());
    return model_.vertical() ? QSizeF(s + 16, length) : QSizeF(length, s + 16);
}

// When centred, a bar 200 long in a view 300 wide starts at 50; in a view smaller than the bar the
// start is negative and both ends are cut equally.
QRectF DockBarView::barRect() const {
    const QSizeF size = barSize();
    if (model_.anchorsToStart()) return QRectF(QPointF(0, 0), size);
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

// This is the resting place, without the slide offset: during a slide it tells where the icon will
// end, not where it is painted.
QRectF DockBarView::iconRect(int slot) const {
    const double s = model_.iconSize();
    const int A = int(model_.apps().size()), P = model_.pinnedSlotCount(), T = int(model_.tailItems().size());
    const double along = BarLayout::slotStart(slot, A, P, s, T);
    const QRectF bar = barRect();
    if (model_.vertical()) return QRectF(bar.left() + BarLayout::padding, bar.top() + along, s, s);
    return QRectF(bar.left() + along, bar.top() + BarLayout::padding, s, s);
}

// Must step through the elements with the same widths as paintEvent(), or slides would start from
// places where no icon was painted. Places count from the bar's own start, so the shift of a
// centred bar that changes length is not part of them.
std::map<std::string, double> DockBarView::iconPlaces() const {
    std::map<std::string, double> places;
    const double s = model_.iconSize();
    const int A = int(model_.apps().size()), P = model_.pinnedSlotCount(), T = int(model_.tailItems().size());
    double along = BarLayout::padding;
    int offset = 0;
    for (const BarElement& e : BarLayout::elements(A, P, T)) {
        if (e.kind == BarElement::Kind::icon) places[model_.viewID(e, offset)] = along;
        along += e.kind == BarElement::Kind::icon  ? s
                 : e.kind == BarElement::Kind::gap ? BarLayout::spacing
                                                   : BarLayout::spacing + BarLayout::separatorExtra;
        ++offset;
    }
    return places;
}

// Nothing moves yet; the request waits for the next assignment of apps or pinned. The animator is
// kept by address and must still exist then.
void DockBarView::animateNextChange(Platform::Animator& animator, double duration) {
    slideAnimator_ = &animator;
    slideDuration_ = duration;
    // Where the icons stand now, including any slide still under way.
    slideFrom_ = iconPlaces();
    // An icon whose resting place is 100 with 30 of its slide left stands at 130, so the new slide
    // begins there without a jump.
    for (auto& [id, place] : slideFrom_)
        place += slideOffset(id);
}

void DockBarView::startSlide() {
    if (!slideAnimator_) return;
    Platform::Animator& animator = *slideAnimator_;
    // One request serves one change; later ones are shown at once unless asked for again.
    slideAnimator_ = nullptr;
    const auto to = iconPlaces();
    std::map<std::string, double> offsets;
    for (const auto& [id, place] : to) {
        // An icon that was not there before has no old place and simply appears at its new one; an
        // icon that did not move needs no offset.
        const auto from = slideFrom_.find(id);
        if (from != slideFrom_.end() && from->second != place) offsets[id] = from->second - place;
    }
    slideFrom_.clear();
    // The old slide is cancelled before the new offsets are stored, so that its end hook cannot
    // clear them.
    slide_.cancel();
    slideOffsets_ = std::move(offsets);
    // At fraction 0 the full offsets apply, so a repaint before the first animation step still
    // shows the icons at their old places.
    slideFraction_ = 0;
    if (slideOffsets_.empty()) return;
    slide_ = animator.animate(
        slideDuration_, Platform::Easing::easeOut,
        [w = QPointer<DockBarView>(this)](double e) {
            if (!w) return;
            w->slideFraction_ = e;
            w->update();
        },
        [w = QPointer<DockBarView>(this)](bool) {
            if (!w) return;
            // With no offsets left, paintEvent() skips the name lookup for each icon.
            w->slideOffsets_.clear();
            w->slideFraction_ = 1;
            w->update();
        });
}

// An icon going from 100 to 40 has an offset of 60: it is painted at 100 for fraction 0, at 85 for
// 0.25 and at 40 for 1. Icons without an offset get 0.
double DockBarView::slideOffset(const std::string& viewID) const {
    const auto it = slideOffsets_.find(viewID);
    return it == slideOffsets_.end() ? 0 : it->second * (1 - slideFraction_);
}

void DockBarView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = model_.iconSize();
    const bool vertical = model_.vertical();
    const int A = int(model_.apps().size()), P = model_.pinnedSlotCount(), T = int(model_.tailItems().size());
    const QRectF bar = barRect();

    // P includes the drop spot, so a bar that shows nothing but the spot is not treated as empty.
    if (A + P + T < 1) {
        QFont f;
        f = SystemFont::sized(f, BarLayout::emptyTextPointSize);
        p.setFont(f);
        p.setPen(barSecondaryLabel(palette(), 1.0));
        const QString text = QString::fromUtf8(BarLayout::emptyText);
        if (!vertical) {
            p.drawText(bar, Qt::AlignCenter | Qt::TextDontClip, text);
        } else {
            p.save();
            p.translate(bar.center());
            p.rotate(-90);
            // After the quarter turn the bar's height runs along the text, so width and height are
            // swapped; the text reads from bottom to top.
            p.drawText(QRectF(-bar.height() / 2, -bar.width() / 2, bar.height(), bar.width()),
                       Qt::AlignCenter | Qt::TextDontClip, text);
            p.restore();
        }
        return;
    }

    double along = BarLayout::padding;
    // Raised at the top of the loop, so the first element gets 0, as in iconPlaces(), and both
    // pass the same offset to viewID().
    int offset = -1;
    for (const BarElement& e : BarLayout::elements(A, P, T)) {
        ++offset;
        switch (e.kind) {
        case BarElement::Kind::gap:
            along += BarLayout::spacing;
            break;
        case BarElement::Kind::separator: {
            const double cell = BarLayout::spacing + BarLayout::separatorExtra; // 13
            p.setPen(Qt::NoPen);
            p.setBrush(barSecondaryLabel(palette(), 0.35));
            // The line is 1 thick, in the middle of its cell. For icons of 48 it starts 9.6 inside
            // the icon's edge and is 28.8 long.
            if (!vertical)
                p.drawRect(QRectF(bar.left() + along + cell / 2 - 0.5, bar.top() + 8 + 0.2 * s, 1, 0.6 * s));
            else
                p.drawRect(QRectF(bar.left() + 8 + 0.2 * s, bar.top() + along + cell / 2 - 0.5, 0.6 * s, 1));
            along += cell;
            break;
        }
        case BarElement::Kind::icon: {
            // Only the painted place is shifted; along still advances by resting widths, so a
            // sliding icon does not push its neighbours.
            const double at = along + (slideOffsets_.empty() ? 0 : slideOffset(model_.viewID(e, offset)));
            const QRectF icon = vertical ? QRectF(bar.left() + 8, bar.top() + at, s, s)
                                         : QRectF(bar.left() + at, bar.top() + 8, s, s);
            paintSlot(p, e.index, icon);
            along += s;
            break;
        }
        }
    }
}

void DockBarView::paintSlot(QPainter& p, int slot, const QRectF& icon) {
    const double s = model_.iconSize();
    const auto what = model_.slot(slot);
    const bool pressed = model_.pressedSlot() == slot;
    const bool dropHere = model_.dropSlot() == slot;
    // Reaches 3 beyond the icon on each side, which stays within the margin of 8.
    const QRectF highlight = icon.adjusted(-3, -3, 3, 3);

    auto badgeFor = [&](std::optional<int32_t> pid) {
        if (!pid) return;
        const auto& badges = model_.badges();
        // A process without a label, or with one that BadgeText gives no content for, gets no
        // badge.
        const auto it = badges.find(*pid);
        if (it == badges.end()) return;
        if (const auto content = BadgeText::content(it->second))
            BadgeView::paint(p, *content, s, icon.topRight());
    };

    // The drop spot has no slot of its own; it is recognised by its index, the one right after the
    // last pinned item.
    if (!what) {
        if (model_.showsPinnedDropSpot() && slot == int(model_.pinned().size())) barDrawHighlight(p, icon, s);
        return;
    }
    switch (what->kind) {
    case BarLayout::Slot::Kind::pinned: {
        const PinnedBarApp& item = model_.pinned()[size_t(what->index)];
        // Drawn before the opacity is set, so the highlight keeps its full strength on a hidden
        // item and also shows when the icon itself is not drawn.
        if (dropHere || (model_.groupTargetID() && *model_.groupTargetID() == item.bundleID))
            barDrawHighlight(p, highlight, s);
        double opacity = item.isHidden ? 0.45 : 1.0;
        if (model_.draggingBundleID() && *model_.draggingBundleID() == item.bundleID) opacity = 0;
        // A dragged item keeps its slot, so its neighbours stay put, but its icon, badge and dot
        // are all left out.
        if (opacity <= 0) return;
        p.save();
        // Applies to the icon, badge and dot until restore(): on a hidden item the dot's alpha of
        // 0.75 comes out at 0.3375.
        p.setOpacity(opacity);
        barDrawIcon(p, item.icon, icon, pressed);
        badgeFor(item.pid);
        if (item.showsDot) {
            QColor dot = palette().color(QPalette::WindowText);
            dot.setAlphaF(0.75f);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            // Its bottom edge 5 pt below the icon's, in the padding.
            p.drawEllipse(QRectF(icon.center().x() - 2, icon.bottom() + 5 - 4, 4, 4));
        }
        p.restore();
        return;
    }
    case BarLayout::Slot::Kind::open: {
        const BarApp& app = model_.apps()[size_t(what->index)];
        if (dropHere) barDrawHighlight(p, highlight, s);
        double opacity = app.isHidden ? 0.45 : 1.0;
        // An app without a bundle identifier cannot match the dragged item, so it stays visible.
        if (model_.draggingBundleID() && app.bundleID && *model_.draggingBundleID() == *app.bundleID)
            opacity = 0;
        if (opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        barDrawIcon(p, app.icon, icon, pressed);
        badgeFor(app.pid);
        p.restore();
        return;
    }
    case BarLayout::Slot::Kind::tail: {
        // Copied, because tailItems() returns a new list that is gone after this statement.
        const TailItem item = model_.tailItems()[size_t(what->index)];
        if (item.kind == TailItem::Kind::stack) {
            // The stack is drawn without a pressed look or a drop highlight, even when its slot is
            // marked for one.
            barDrawIcon(p, model_.stackIcon(), icon, false);
            return;
        }
        const auto& icons = model_.accessoryIcons();
        const auto it = icons.find(item.accessory);
        if (it == icons.end()) return;
        if (dropHere) barDrawHighlight(p, highlight, s);
        barDrawIcon(p, it->second, icon, pressed);
        return;
    }
    }
}
