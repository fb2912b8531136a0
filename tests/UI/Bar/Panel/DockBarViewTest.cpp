/*
 * Checks what the bar's view draws and how large it makes itself, by rendering it to a picture and
 * reading single pixels. The Drawn helper ties a model to a view: a test changes the model,
 * renders, then samples points found from the view's own icon rectangles. Sizes and slide offsets
 * are read from the view directly, without a picture. Colours are compared with some slack, since
 * drawing may round them. The slide test runs on a virtual clock, so its timing is exact.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "Engine/Rules/BarLayout.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Support/Animator.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockBarView.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockBarViewTestFile {

namespace {
Platform::ImageRef barViewIcon(uint32_t argb) {
    return Platform::Image::filled(8, 8, {8, 8}, argb);
}

// The dot follows the pid, so giving one is enough to make the item look running.
PinnedBarApp barViewPinned(const std::string& id, std::optional<int32_t> pid = std::nullopt) {
    PinnedBarApp p;
    p.bundleID = id;
    p.name = id;
    p.icon = barViewIcon(0xff2060c0u);
    p.pid = pid;
    p.showsDot = pid.has_value();
    return p;
}

// The model is declared before the view, which is built on it and must be destroyed before it. The
// picture is a snapshot: after a change to the model, at() shows the old state until render() is
// called again.
struct Drawn {
    BarModel model;
    std::unique_ptr<DockBarView> view;
    QImage image;
    Drawn() { view = std::make_unique<DockBarView>(model); }
    void render() {
        // Comes first, because the picture takes its size from the view.
        view->resize(view->barSize().toSize());
        // Onto a clear picture: the bar view itself draws no background.
        QImage canvas(view->size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        // Drawing children without the window background leaves untouched pixels fully clear, so
        // an alpha of 0 means that nothing was drawn there.
        view->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        image = canvas.convertToFormat(QImage::Format_ARGB32);
    }
    QRgb at(QPointF p) const { return image.pixel(p.toPoint()); }
    QRectF icon(int slot) const { return view->iconRect(slot); }
};

// Alpha is compared as well, so a faint icon does not pass for a solid one of the same colour.
bool barViewClose(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}
} // namespace

TEST(DockBarView, LengthAndThicknessFollowTheSlots) {
    Drawn d;
    EXPECT_EQ(d.view->barSize(), QSizeF(120, 64)) << "nothing measured: the least length";
    d.model.emptyTextWidth = 150; // the text and 16 pt each side of it
    EXPECT_EQ(d.view->barSize(), QSizeF(182, 64));
    d.model.showsPinnedDropSpot = true; // the drop spot alone is one slot
    // 64 is below the least length of 120: that floor and the text's width count only while the
    // bar has no slots.
    EXPECT_EQ(d.view->barSize(), QSizeF(16 + 48, 64));
    d.model.showsPinnedDropSpot = false;
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a"), barViewPinned("b")};
    BarApp app;
    app.pid = 5;
    app.icon = barViewIcon(0xffc08020u);
    d.model.apps = std::vector<BarApp>{app};
    // Three slots, one separator: 16 + 3·48 + 2·8 + 5.
    EXPECT_EQ(d.view->barSize(), QSizeF(181, 64));
    // Turned upright, the thickness becomes the width, 32 + 16 = 48, and the length the height,
    // 133.
    d.model.vertical = true;
    d.model.iconSize = 32;
    EXPECT_EQ(d.view->barSize(), QSizeF(48, 16 + 3 * 32 + 2 * 8 + 5));
}

TEST(DockBarView, IconsDotsAndTheDraggedItem) {
    Drawn d;
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a", 40), barViewPinned("b")};
    d.render();
    const QRectF a = d.icon(0), b = d.icon(1);
    EXPECT_TRUE(barViewClose(d.at(a.center()), qRgba(0x20, 0x60, 0xc0, 0xff)));
    // The running dot: 4 pt wide, its bottom 5 pt below the icon's bottom.
    EXPECT_GT(qAlpha(d.at({a.center().x(), a.bottom() + 3})), 100);
    EXPECT_EQ(qAlpha(d.at({b.center().x(), b.bottom() + 3})), 0) << "no dot for an app that does not run";

    // The dragged item is left undrawn but keeps its slot, so the icons beside it do not move up.
    d.model.draggingBundleID = std::string("a");
    d.render();
    EXPECT_EQ(qAlpha(d.at(a.center())), 0) << "the ghost stands in for it";
    EXPECT_EQ(d.view->barSize().width(), 16 + 2 * 48 + 8) << "the bar keeps its length";
}

TEST(DockBarView, HiddenAppIsFaintAndAPressedIconDarker) {
    Drawn d;
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a"), barViewPinned("b")};
    // A copy is edited and assigned back whole, because it is the assignment that the model
    // announces.
    auto pinned = d.model.pinned();
    pinned[1].isHidden = true;
    d.model.pinned = pinned;
    d.model.pressedSlot = 0;
    d.render();
    const QRgb pressed = d.at(d.icon(0).center());
    // The icon's blue is 0xc0, 192, so it must fall below 172 while the alpha stays full: darker,
    // not fainter.
    EXPECT_LT(qBlue(pressed), 0xc0 - 20);
    EXPECT_EQ(qAlpha(pressed), 0xff);
    const QRgb hidden = d.at(d.icon(1).center());
    EXPECT_NEAR(qAlpha(hidden), 0.45 * 255, 3);
}

TEST(DockBarView, BadgeOverTheTopRightCornerOnlyForARunningItem) {
    Drawn d;
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a", 40), barViewPinned("b")};
    // Badges are keyed by pid. 40 belongs to "a"; 41 belongs to no item here and must not show up
    // anywhere.
    d.model.badges = std::map<int32_t, std::string>{{40, "3"}, {41, "9"}};
    d.render();
    // h = 19 at s = 48; moved 5 right and up from the corner: its middle lies 9.5 − 5 below the top.
    const QRectF a = d.icon(0);
    const QRgb badge = d.at({a.right() - 2, a.top() - 5 + 9});
    EXPECT_GT(qRed(badge), 200);
    EXPECT_LT(qGreen(badge), 120);
    const QRectF b = d.icon(1);
    // The same spot on the second icon. Only the badge's red is ruled out, since the icon's own
    // colour may well be there.
    EXPECT_FALSE(qRed(d.at({b.right() - 2, b.top() - 5 + 9})) > 200 &&
                 qGreen(d.at({b.right() - 2, b.top() + 4})) < 120);
}

// The corner is at (100, 100) and y grows downwards. At size 48 the dot is 11 wide with its right
// edge at 105 and its top at 95, so it reaches out past the corner and still covers part of the
// icon.
TEST(DockBarView, BadgeSizesFollowTheIconSize) {
    struct Row {
        double s;
        double h, font, dot, offset;
    };
    for (const Row& r : {Row{48, 19, 12, 11, 5}, Row{32, 13, 8, 8, 3}}) {
        const QRectF dot = BadgeView::frame(BadgeContent::makeDot(), r.s, {100, 100}, 0);
        EXPECT_EQ(dot.size(), QSizeF(r.dot, r.dot)) << r.s;
        EXPECT_EQ(dot.right(), 100 + r.offset) << r.s;
        EXPECT_EQ(dot.top(), 100 - r.offset) << r.s;
        const QRectF text = BadgeView::frame(BadgeContent::makeText("1"), r.s, {100, 100}, 1);
        EXPECT_EQ(text.height(), r.h) << r.s;
        EXPECT_EQ(text.width(), r.h) << "at least as wide as high";
        EXPECT_EQ(BadgeView::font(r.s).pixelSize(), r.font) << "one pixel a point at " << r.s;
    }
}

// Slot 0 is the drop spot and slot 1 the app. The expected alpha is 0.14 · 255, about 36.
TEST(DockBarView, DropSpotAndDropHighlightAreLightSquares) {
    Drawn d;
    BarApp app;
    app.pid = 5;
    app.bundleID = "x";
    app.icon = barViewIcon(0xffc08020u);
    d.model.apps = std::vector<BarApp>{app};
    d.model.showsPinnedDropSpot = true;
    d.render();
    const QRgb spot = d.at(d.icon(0).center());
    EXPECT_NEAR(qAlpha(spot), 0.14 * 255, 3);
    d.model.dropSlot = 1;
    d.render();
    // The highlight stands 3 pt out around the icon.
    const QRectF x = d.icon(1);
    // 2 pt above the icon lies inside the 3 pt rim and outside the icon itself, so only the
    // highlight can colour it.
    EXPECT_NEAR(qAlpha(d.at({x.center().x(), x.top() - 2})), 0.14 * 255, 3);
}

TEST(DockBarView, RedrawsOnEveryModelChange) {
    Drawn d;
    d.view->resize(200, 64);
    d.view->show();
    // The first paints after show() are let through before the count is taken, or they would pass
    // for a redraw.
    QApplication::processEvents();
    QApplication::processEvents();
    const int before = d.view->paintCount();
    QApplication::processEvents();
    EXPECT_EQ(d.view->paintCount(), before) << "nothing changed, nothing drawn";
    // The badge belongs to no item on this empty bar. The redraw follows from the assignment, not
    // from a visible difference.
    d.model.badges = std::map<int32_t, std::string>{{1, "2"}};
    QApplication::processEvents();
    EXPECT_GT(d.view->paintCount(), before);
}

TEST(DockBarView, ReorderSlidesTheIconsToTheirNewPlaces) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    Platform::Animator animator(loop, clock);
    Drawn d;
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a"), barViewPinned("b")};
    // Has to come before the assignment: it arms the next change only, and the view needs the old
    // places to slide from.
    d.view->animateNextChange(animator, 0.15);
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("b"), barViewPinned("a")};
    // "a" moved one pitch (56 pt) along; it starts drawn where it was.
    EXPECT_EQ(d.view->slideOffset("pinneda"), -56);
    EXPECT_EQ(d.view->slideOffset("pinnedb"), 56);
    loop.advance(0.05);
    const double mid = d.view->slideOffset("pinneda");
    EXPECT_LT(mid, 0);
    // An even pace would leave -56 · 2/3, about -37.3, after 0.05 of 0.15 seconds; easing out must
    // already be nearer to 0.
    EXPECT_GT(mid, -56 * (1 - 0.05 / 0.15))
        << "ease-out: more than a third of the way after a third of the time";
    // 0.05 + 0.11 = 0.16 seconds, just past the end of the slide.
    loop.advance(0.11);
    EXPECT_EQ(d.view->slideOffset("pinneda"), 0);
    EXPECT_FALSE(d.view->isSliding());
    EXPECT_FALSE(animator.hasTimer()) << "no timer left once the icons stand";
    // A change that was not announced as animated jumps.
    d.model.pinned = std::vector<PinnedBarApp>{barViewPinned("a"), barViewPinned("b")};
    EXPECT_EQ(d.view->slideOffset("pinneda"), 0);
}

} // namespace DockBarViewTestFile
