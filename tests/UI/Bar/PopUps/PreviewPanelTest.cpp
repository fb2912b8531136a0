/*
 * Covers the window preview pop-up and its cards. A showing lays out one card per window beside
 * the bar, scrolls the strip when the cards do not fit, and starts a new generation; pictures
 * arrive later and are matched by window ID and generation, so late ones are dropped. Without
 * screen recording the cards carry a cross and a help button appears. The card tests at the end
 * build single views, without a panel, to check picture fitting and clicks.
 */
#include "UI/Bar/Panel/BarPanelWorld.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PreviewPanelTestFile {

using namespace BarTest;

namespace {
// Window IDs run from 10, so card i belongs to window 10 + i; the tests that deliver pictures rely
// on this. The default window has the proportions of the card's picture box, 200 by 125.
PreviewContent cards(int n, bool granted = true, Size window = {1600, 1000}) {
    PreviewContent c;
    c.pid = 200;
    c.appName = "Ed";
    c.appIcon = colourIcon(0xff00ff00u);
    c.screenRecordingGranted = granted;
    for (int i = 0; i < n; ++i) {
        PreviewCard card;
        card.windowID = uint32_t(10 + i);
        card.ownerPID = 200;
        card.label = "Window " + std::to_string(i);
        card.size = window;
        c.cards.push_back(card);
    }
    return c;
}
const Rect screen{0, 0, 1440, 875};
// The bar's middle is (700, 52), the anchor the tests pass to show(), and its top edge is at y 84.
const Rect bottomBar{500, 20, 400, 64};
} // namespace

TEST(PreviewPanel, SizeAndPlaceBesideABottomBar) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.show(cards(3), {700, 52}, bottomBar, screen, BarEdge::bottom);
    const Rect f = panel.window().frame();
    // Three cards of 200 with two gaps of 12 make 624, and 24 for the margins gives 648, centred
    // on x 700. The bottom edge stands 6 above the bar: 20 + 64 + 6 = 90.
    EXPECT_EQ(f, (Rect{700 - 324, 90, 648, 195}));
    EXPECT_EQ(panel.cardViews().size(), 3u);
    EXPECT_FALSE(panel.helpButton()->isVisible());
}

TEST(PreviewPanel, NineCardsScrollSidewaysTenPointsPerWheelStep) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.show(cards(9), {700, 52}, bottomBar, screen, BarEdge::bottom);
    // The width stops at six whole cards: 6 × 200 + 5 × 12 = 1260, plus 24 for the margins.
    EXPECT_EQ(panel.window().frame().width, 1284);
    EXPECT_EQ(panel.cardViews().size(), 9u);
    QScrollArea* scroll = panel.scrollView();
    // All nine cards in a row: 9 × 200 + 8 × 12 = 1896. The bar can therefore travel 636, three
    // cards with their gaps.
    EXPECT_EQ(scroll->widget()->width(), 1896);
    QScrollBar* bar = scroll->horizontalScrollBar();
    ASSERT_EQ(bar->maximum(), 1896 - 1260);
    auto wheel = [&](int dy) {
        // Qt counts 120 units for one notch of the wheel; a positive step turns towards the start
        // of the strip.
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &e); // where the wheel lands
    };
    wheel(1);
    EXPECT_EQ(bar->value(), 0) << "already at the start";
    wheel(-1);
    EXPECT_EQ(bar->value(), 10);
}

TEST(PreviewPanel, NineCardsShowNineTitlesAndTheScrollerTakesNoneOfTheStrip) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.show(cards(9), {700, 52}, bottomBar, screen, BarEdge::bottom);
    QScrollArea* scroll = panel.scrollView();
    QScrollBar* bar = scroll->horizontalScrollBar();
    ASSERT_EQ(scroll->viewport()->height(), 147) << "the whole strip shows the cards";
    ASSERT_TRUE(panel.scroller()->isVisible());
    EXPECT_FALSE(panel.scroller()->geometry().intersects(scroll->geometry())) << "it stands in the margin";
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Cards stand 212 apart, a card and its gap. From the fourth card on the value stays at
        // 636, so the last title starts at 1696 − 636 = 1060 and ends exactly at the viewport's
        // 1260.
        bar->setValue(std::min(212 * i, bar->maximum()));
        const QImage strip = scroll->viewport()->grab().toImage();
        // The title line takes the bottom 16 of the strip's 147 points, below the picture.
        const QRect title(212 * i - bar->value(), 131, 200, 16);
        ASSERT_TRUE(strip.rect().contains(title));
        // The title's text draws in the label colour over the panel's glass.
        int ink = 0;
        for (int y = title.top(); y <= title.bottom(); ++y)
            for (int x = title.left(); x <= title.right(); ++x)
                ink += qAlpha(strip.pixel(x, y)) > 128;
        EXPECT_GT(ink, 20) << "no title drawn";
    }
    // Dragging the scroller to its end shows the last cards.
    QWidget* scroller = panel.scroller();
    QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(2, 3));
    // The move is built by hand so that it carries the held left button, and it ends 50 points
    // past the scroller, which must stop at the maximum.
    QMouseEvent drag(QEvent::MouseMove, QPointF(scroller->width() + 50, 3),
                     scroller->mapToGlobal(QPointF(scroller->width() + 50, 3)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(scroller, &drag);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(PreviewPanel, TheStripBetweenTwoCardsShowsTheGlass) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.setGlass(true);
    panel.show(cards(2), {700, 52}, bottomBar, screen, BarEdge::bottom);
    // What the window draws over a clear desktop: its own widgets, no window background below them.
    QWidget& glass = *panel.window().widget();
    QImage picture(glass.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Drawing the children only keeps Qt from painting the window's own background, which would
    // hide a missing piece of glass.
    glass.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QWidget* strip = panel.scrollView()->widget();
    ASSERT_EQ(panel.cardViews().size(), 2u);
    const QRect first = panel.cardViews()[0]->geometry(), second = panel.cardViews()[1]->geometry();
    // QRect::right() is the last pixel inside the rectangle, one less than its left plus width,
    // hence the added 1.
    ASSERT_LT(first.right() + 1, second.left()) << "the cards stand apart";
    // Rows across the strip, each compared with the glass in the panel's margin at the same height
    // (the glass shades only from top to bottom).
    for (const int y : {10, 60, 120}) {
        SCOPED_TRACE(y);
        const QPoint gap = strip->mapTo(&glass, QPoint((first.right() + second.left()) / 2, y));
        // Half way between the window's left edge and the scroll area, where nothing but the glass
        // is drawn.
        const QPoint margin(panel.scrollView()->mapTo(&glass, QPoint()).x() / 2, gap.y());
        ASSERT_TRUE(picture.rect().contains(gap));
        EXPECT_EQ(picture.pixelColor(gap), picture.pixelColor(margin));
        EXPECT_NE(picture.pixelColor(gap), strip->palette().color(QPalette::Window)) << "a grey sheet";
    }
}

TEST(PreviewPanel, WithoutScreenRecordingTheCrossAndTheHelpButtonAreNamed) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    PreviewContent c = cards(2);
    c.screenRecordingGranted = false;
    panel.show(c, {700, 52}, bottomBar, screen, BarEdge::bottom);
    EXPECT_EQ(panel.helpButton()->accessibleName(), "Why are there no window pictures?");
    EXPECT_EQ(panel.cardViews()[0]->accessibleDescription(), "No window picture");
    // The picture needs the current generation to be accepted, and it reaches its card by window
    // ID.
    panel.setImage(Platform::Image::filled(4, 4, {300, 600}, 0xffff0000u), c.cards[0].windowID,
                   panel.generation());
    EXPECT_EQ(panel.cardViews()[0]->accessibleDescription(), "") << "a picture replaces the cross";
}

TEST(PreviewPanel, PicturesOfAnEarlierShowingAreDropped) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.show(cards(3), {700, 52}, bottomBar, screen, BarEdge::bottom);
    const int64_t first = panel.generation();
    panel.show(cards(3), {700, 52}, bottomBar, screen, BarEdge::bottom);
    const auto picture = Platform::Image::filled(4, 4, {300, 600}, 0xffff0000u);
    // Window 12 is the third card in both showings, so only the old generation can be the reason
    // this picture is refused.
    panel.setImage(picture, 12, first);
    EXPECT_FALSE(panel.cardViews()[2]->showsPicture());
    panel.setImage(picture, 12, panel.generation());
    EXPECT_TRUE(panel.cardViews()[2]->showsPicture());
    panel.hide();
    // A picture asked for before the panel was hidden may still arrive; it finds no cards and must
    // not bring any back.
    panel.setImage(picture, 11, panel.generation() - 1);
    EXPECT_TRUE(panel.cardViews().empty());
}

TEST(PreviewPanel, HideOfANeverShownPanelKeepsItsGeneration) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    panel.hide();
    EXPECT_EQ(panel.generation(), 0);
    panel.show(cards(1), {700, 52}, bottomBar, screen, BarEdge::bottom);
    panel.hide();
    // A showing and the hiding after it move the generation on by two in all, while the earlier
    // hide() on a panel that was not up left it at 0.
    EXPECT_EQ(panel.generation(), 2);
    EXPECT_FALSE(panel.window().isVisible());
}

TEST(PreviewPanel, WithoutScreenRecordingTheHelpButtonShowsAndReservesRoom) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    int helps = 0;
    panel.onHelpClick = [&] { ++helps; };
    panel.show(cards(0, false), {700, 52}, bottomBar, screen, BarEdge::bottom);
    EXPECT_TRUE(panel.helpButton()->isVisible());
    // Zero cards: only the header (its text plus 24 for the button) and the margins.
    EXPECT_GE(panel.window().frame().width, 24 + 24);
    panel.helpHovered(true);
    EXPECT_TRUE(panel.helpLabelShown());
    // Calls the handler directly, without pointer events. The click also takes down the label that
    // hovering had brought up.
    panel.helpButton()->onClick();
    EXPECT_EQ(helps, 1);
    EXPECT_FALSE(panel.helpLabelShown());
}

TEST(PreviewPanel, RightBarGetsTwoHundredPointsEvenWhenLessIsLeft) {
    World w;
    PreviewPanel panel(w.desk->panelHost());
    const Rect rightBar{150, 300, 64, 400}; // 150 pt to its left
    panel.show(cards(2), {182, 500}, rightBar, screen, BarEdge::right);
    const Rect f = panel.window().frame();
    // Two cards would want 2 × 200 + 12 + 24 = 436, but only 150 points lie to the left of the
    // bar, so the width falls to its lower limit of 200.
    EXPECT_EQ(f.width, 200);
    // Even 200 does not fit into those 150, so the panel starts beyond the bar, at 150 + 64 + 6 =
    // 220.
    EXPECT_EQ(f.x, rightBar.maxX() + 6) << "no room on its inner side: it goes to the bar's other side";
}

TEST(PreviewCardView, PictureIsFittedIntoTheBoxWithoutEnlarging) {
    struct Row {
        Size window;
        QRectF want;
    };
    // The scale is the smaller of 200 / width and 125 / height, at most 1, and the result is
    // centred. For 300 × 600 it is 125 / 600, giving 62.5 × 125 at x (200 − 62.5) / 2 = 68.75. A
    // 100 × 50 window keeps its size. A window of size zero falls back to the picture's own size
    // in points, 20 × 10, not its 40 × 20 pixels.
    for (const Row& row : {Row{{1600, 1000}, {0, 0, 200, 125}}, Row{{300, 600}, {68.75, 0, 62.5, 125}},
                           Row{{100, 50}, {50, 37.5, 100, 50}}, Row{{0, 0}, {90, 57.5, 20, 10}}}) {
        PreviewCard card;
        card.windowID = 1;
        card.size = row.window;
        PreviewCardView view(card, colourIcon(0xff00ff00u), nullptr, false);
        view.setImage(Platform::Image::filled(40, 20, {20, 10}, 0xffff0000u));
        EXPECT_EQ(view.pictureFrame(), row.want) << row.window.width << "x" << row.window.height;
    }
}

TEST(PreviewCardView, MinimizedCardShowsNoPictureEvenWhenGivenOne) {
    PreviewCard card;
    card.isMinimized = true;
    card.size = {800, 600};
    // The picture is handed over at construction, as a cached one would be, and the minimized
    // state still wins.
    PreviewCardView view(card, colourIcon(0xff00ff00u), Platform::Image::filled(4, 4, {4, 4}, 0xffff0000u),
                         false);
    EXPECT_FALSE(view.showsPicture());
}

TEST(PreviewCardView, ClickNeedsPressAndReleaseInside) {
    PreviewCard card;
    PreviewCardView view(card, nullptr, nullptr, true);
    int clicks = 0;
    view.onClick = [&] { ++clicks; };
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent e(type, at, at, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, {10, 10});
    // A release outside ends the press as well, so the release inside that follows has nothing to
    // complete.
    send(QEvent::MouseButtonRelease, {300, 10});
    EXPECT_EQ(clicks, 0);
    send(QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(clicks, 0) << "a release without a press";
    send(QEvent::MouseButtonPress, {10, 10});
    // The two points may differ: the click needs both inside the card, not at the same spot.
    send(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(clicks, 1);
}

} // namespace PreviewPanelTestFile
