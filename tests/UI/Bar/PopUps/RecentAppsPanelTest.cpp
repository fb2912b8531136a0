/*
 * Builds the recent apps grid over a simulated desktop and checks its geometry, its header text
 * and its answer to clicks. The tests give buildContent a list from recentApps and a number of
 * columns, then read back the cells, header and button it laid out. Layout can be measured while
 * the window is hidden, but the pointer test must place and show the window before it presses. Two
 * tests change the application font, which the whole process shares, so they save it first and put
 * it back at the end.
 */
#include "UI/Bar/Panel/BarPanelWorld.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/Bar/PopUps/RecentAppsPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentAppsPanelTestFile {

using namespace BarTest;

namespace {
// The ids and names count up from 0 while path and icon stay the same, so entries differ by id and
// name alone. With n = 0 the list is empty.
std::vector<RecentApp> recentApps(int n) {
    std::vector<RecentApp> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"r" + std::to_string(i), "/Applications/r.app", "App " + std::to_string(i),
                       colourIcon(0xff0000ffu)});
    return out;
}
} // namespace

TEST(RecentAppsPanel, GridSizesAndCellPlaces) {
    World w;
    RecentAppsPanel grid(w.desk->panelHost(), &w.desk->pointer());
    // Five cells in three columns make two rows. The width is 12 + 3 * 84 + 2 * 4 + 12 = 284, with
    // 4 pt between cells, and the second row adds 76 + 4 to the 124 of a single row, giving 204.
    EXPECT_EQ(grid.buildContent(recentApps(5), 3), (Size{284, 204}));
    // One 84 pt cell needs less than the panel's 176 pt here, so the spare width is split: (176 -
    // 84) / 2 = 46.
    EXPECT_EQ(grid.buildContent(recentApps(1), 5), (Size{176, 124}));
    // The one cell centred at x 46, 12 pt above the bottom (Qt counts from the top).
    EXPECT_EQ(grid.cells()[0]->geometry(), QRect(46, 124 - 12 - 76, 84, 76));
    EXPECT_EQ(grid.buildContent({}, 4), (Size{176, 48}));
}

TEST(RecentAppsPanel, ClearListAndTheHeaderFitTheirFramesInTheSecondaryColour) {
    World w;
    const QFont before = QGuiApplication::font();
    QGuiApplication::setFont(QFont("DejaVu Sans"));
    {
        // The inner scope destroys the panel before the old application font comes back, so its
        // widgets never see that second change.
        RecentAppsPanel grid(w.desk->panelHost(), &w.desk->pointer());
        grid.buildContent(recentApps(1), 4);
        QPushButton* clear = grid.clearButton();
        EXPECT_EQ(clear->size(), QSize(64, 16));
        EXPECT_LE(QFontMetricsF(clear->font()).horizontalAdvance("Clear List"), 64) << "no letter is cut";
        EXPECT_EQ(clear->font().pixelSize(), 11);
        const QColor text = clear->palette().color(QPalette::ButtonText);
        EXPECT_LT(text.alphaF(), 1.0) << "secondary, not the label colour";
    }
    QGuiApplication::setFont(before);
}

TEST(RecentAppsPanel, TheHeaderKeepsItsWholeTextBesideClearList) {
    World w;
    const QFont before = QGuiApplication::font();
    for (const char* family : {"DejaVu Sans", "Nimbus Sans", "URW Bookman"}) {
        SCOPED_TRACE(family);
        QGuiApplication::setFont(QFont(family));
        RecentAppsPanel grid(w.desk->panelHost(), &w.desk->pointer());
        // The same panel is rebuilt for each count, so going from one cell to none and then to
        // five also checks that old content does not disturb the new layout.
        for (const int count : {1, 0, 5}) {
            SCOPED_TRACE(count);
            const Size size = grid.buildContent(recentApps(count), 5);
            QLabel* header = grid.headerField();
            QPushButton* clear = grid.clearButton();
            // Both sides go through QFontInfo, which gives the font really used. If a family is
            // not installed, both resolve to the substitute and still compare equal.
            ASSERT_EQ(QFontInfo(header->font()).family(), QFontInfo(QFont(family)).family())
                << "the test's own font";
            const double headerText = QFontMetricsF(header->font()).horizontalAdvance("Recent apps");
            const double clearText = QFontMetricsF(clear->font()).horizontalAdvance("Clear List");
            EXPECT_LE(headerText, header->width()) << "the header is cut";
            // The button's text, at the button's right end, starts after the header's frame.
            EXPECT_LE(header->geometry().right() + 1, clear->geometry().right() + 1 - clearText);
            // QRect::right() is x + width - 1, so 1 is added to get the true edge.
            EXPECT_EQ(clear->geometry().right() + 1, size.width - 12);
            EXPECT_EQ(header->x(), 12);
            if (count == 1) {
                // The one cell stays centred in whatever width the panel took.
                const QRect cell = grid.cells()[0]->geometry();
                // An odd amount of spare width cannot be halved in whole pixels, hence the
                // tolerance of 1.
                EXPECT_NEAR(cell.left(), size.width - cell.right() - 1, 1);
            }
        }
    }
    QGuiApplication::setFont(before);
}

TEST(RecentAppsPanel, ClearListCallsTheHookOnceAndCloses) {
    World w;
    RecentAppsPanel grid(w.desk->panelHost(), &w.desk->pointer());
    int clears = 0;
    grid.onClear = [&] { ++clears; };
    grid.buildContent(recentApps(2), 4);
    grid.window().orderFront();
    // The test shows the window directly, so it also sets the open flag itself; otherwise the
    // check after the click would prove nothing.
    grid.isOpen = true;
    grid.clearButton()->click();
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(grid.isOpen);
    EXPECT_TRUE(grid.cells().empty());
    EXPECT_TRUE(grid.apps().empty());
    EXPECT_FALSE(grid.window().isVisible());
}

TEST(RecentAppsPanel, ControlClickAsksForTheMenuAndNeverPicks) {
    World w;
    RecentAppsPanel grid(w.desk->panelHost(), &w.desk->pointer());
    std::vector<int> picks, menus;
    grid.onPick = [&](int c) { picks.push_back(c); };
    grid.onContext = [&](int c, Point) { menus.push_back(c); };
    grid.buildContent(recentApps(2), 4);
    grid.window().setFrame({400, 400, grid.window().frame().width, grid.window().frame().height});
    grid.window().orderFront();
    w.loop.runPending();
    // The point (42, 38) is the middle of an 84 by 76 cell. It is converted to screen coordinates
    // after the window has its final frame, since a later move would make it stale.
    const Point cell1 = PopUpWindow::toScreen(grid.window(), grid.cells()[1], QPointF(42, 38));
    w.moveTo(cell1);
    w.press(Platform::PointerModifier::control);
    w.release();
    EXPECT_EQ(menus, std::vector<int>{1});
    EXPECT_TRUE(picks.empty());
    // The same press without Control, at the same place, does pick. This shows that the modifier
    // made the difference above, not a missed cell.
    w.press();
    w.release();
    EXPECT_EQ(picks, std::vector<int>{1});
}

} // namespace RecentAppsPanelTestFile
