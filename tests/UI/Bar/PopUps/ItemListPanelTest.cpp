/*
 * Drives the list pop-up on a simulated desktop: building content gives the rows and the panel's
 * size, pointer presses become picks, row drags or outside clicks through callbacks, and hiding
 * takes everything down again. The window has to be placed and ordered front before the pointer
 * can reach a row, and the outside clicks are reported only between installing the monitors and
 * hiding.
 */
#include "UI/Bar/Panel/BarPanelWorld.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ItemListPanelTestFile {

using namespace BarTest;

TEST(ItemListPanel, SizeFollowsTitleAndRowsWithinItsLimits) {
    World w;
    ItemListPanel list(w.desk->panelHost(), &w.desk->pointer());
    // An empty list still keeps the height of one row: 32 + 36 = 68 with a title, 32 + 16 = 48
    // without.
    EXPECT_EQ(list.buildContent(std::string("Hi"), {}), (Size{180, 68}));
    EXPECT_EQ(list.buildContent(std::nullopt, {}), (Size{180, 48}));
    // A title of 400 wide letters would need far more than the list allows, so the width stops at
    // 360; an almost empty list stops at 180 from below.
    const std::vector<ListPanelItem> many(3, ListPanelItem{std::string(400, 'W'), nullptr, true, false});
    const Size big = list.buildContent(std::string("Folder"), many);
    EXPECT_EQ(big, (Size{360, 3 * 32 + 36}));
    EXPECT_EQ(list.rows().size(), 3u);
}

TEST(ItemListPanel, ShortPressClicksLongerDragOnADraggableRowNeverClicks) {
    World w;
    ItemListPanel list(w.desk->panelHost(), &w.desk->pointer());
    std::vector<int> picks;
    std::vector<ListDragPhase> phases;
    list.onPick = [&](int r) { picks.push_back(r); };
    list.onRowDrag = [&](int, ListDragPhase ph, Point) { phases.push_back(ph); };
    list.buildContent(std::nullopt, {{"drag me", nullptr, false, true}, {"fixed", nullptr, false, false}});
    // Only the origin changes here; the size stays the one the content was given.
    list.window().setFrame({400, 400, list.window().frame().width, list.window().frame().height});
    list.window().orderFront();
    w.loop.runPending();
    const Point row0 = PopUpWindow::toScreen(list.window(), list.rows()[0], QPointF(40, 16));
    const Point row1 = PopUpWindow::toScreen(list.window(), list.rows()[1], QPointF(40, 16));
    w.moveTo(row0);
    w.press();
    // Four points of travel still count as a click, on a draggable row too.
    w.moveTo({row0.x + 4, row0.y});
    w.release();
    EXPECT_EQ(picks, std::vector<int>{0});
    w.press();
    w.moveTo({row0.x + 30, row0.y + 40});
    w.release();
    // One pointer move past the threshold reports both began and moved, and the release reports
    // ended. The press gives no pick, so the list still holds just the first click.
    EXPECT_EQ(phases,
              (std::vector<ListDragPhase>{ListDragPhase::began, ListDragPhase::moved, ListDragPhase::ended}));
    EXPECT_EQ(picks, std::vector<int>{0});
    // A fixed row never drags, and clicks only when released inside it.
    w.moveTo(row1);
    w.press();
    // The release falls outside the row, which cancels the click; as the row is not draggable, no
    // phase is added to the three already seen.
    w.moveTo({row1.x + 300, row1.y});
    w.release();
    EXPECT_EQ(picks, std::vector<int>{0});
    EXPECT_EQ(phases.size(), 3u);
}

TEST(ItemListPanel, OutsidePressesCloseInsideOnesAndExemptedOnesDoNot) {
    World w;
    ItemListPanel list(w.desk->panelHost(), &w.desk->pointer());
    int outside = 0;
    list.onOutsideClick = [&] { ++outside; };
    // The exemption covers presses in the program's own windows. It answers true throughout, yet
    // the press on the other app's window below still counts.
    list.shouldIgnoreLocalPress = [](const Platform::PointerEvent&) { return true; };
    list.buildContent(std::nullopt, {{"one", nullptr, false, false}});
    list.window().setFrame({400, 400, 180, 48});
    list.window().orderFront();
    list.installMonitors();
    // The second call must not add another pair of monitors, or the single press outside would be
    // counted twice.
    list.installMonitors();
    w.loop.runPending();
    // The list spans x 400 to 580 and y 400 to 448, so (450, 420) is inside it and (700, 600) is
    // not.
    w.moveTo({450, 420});
    w.press();
    w.release();
    EXPECT_EQ(outside, 0) << "inside the list";
    w.moveTo({700, 600}); // the editor's window: another app
    w.press();
    w.release();
    EXPECT_EQ(outside, 1) << "one pair of monitors, one report";
    w.desk->pressButton(Platform::PointerButton::right);
    w.desk->releaseButton(Platform::PointerButton::right);
    EXPECT_EQ(outside, 2);
    list.hide();
    // The pointer still stands at (700, 600), where the same press was reported before the list
    // was hidden.
    w.press();
    w.release();
    EXPECT_EQ(outside, 2) << "no monitors once hidden";
}

TEST(ItemListPanel, HideTakesItsRowsAndItsWindowOffTheScreen) {
    World w;
    ItemListPanel list(w.desk->panelHost(), &w.desk->pointer());
    list.buildContent(std::string("Folder"),
                      {{"one", nullptr, false, false}, {"two", nullptr, false, false}});
    list.window().orderFront();
    list.isOpen = true;
    // A guarded pointer, because the list drops its own reference in hide() while the widget lives
    // on for a while.
    QPointer<QWidget> row = list.rows()[0];
    list.hide();
    EXPECT_FALSE(list.window().isVisible());
    EXPECT_FALSE(list.isOpen);
    EXPECT_TRUE(list.rows().empty());
    EXPECT_TRUE(list.items().empty());
    ASSERT_TRUE(row) << "a row may be inside its own click handler: it stays until the loop turns";
    EXPECT_TRUE(row->isHidden());
    // Deferred deletions run from Qt's event loop, which is not running here, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row);
}

TEST(ItemListPanel, AFarTooLongTitleKeepsOnlyTheEndsTheRowCanShow) {
    World w;
    ItemListPanel list(w.desk->panelHost(), &w.desk->pointer());
    // A name another program wrote may run to megabytes; the row shows its two ends.
    const std::string longName = "Begin \xC3\xA9" + std::string(4u << 20, 'x') + "\xE2\x82\xAC End";
    const Size size = list.buildContent(
        std::string(longName), {{"Short name", nullptr, false, false}, {longName, nullptr, false, false}});
    // Both the title and the second row ask for more than the limit, so the width is 360; the
    // height is two rows of 32 plus 36 for the title and margins.
    EXPECT_EQ(size, (Size{360, 2 * 32 + 36}));
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[0]->title(), QStringLiteral("Short name"));
    const QString kept = list.rows()[1]->title();
    EXPECT_LT(kept.size(), 4096);
    // The two-byte é here and the three-byte euro sign at the other end must come through whole:
    // shortening has to cut between characters, not inside their UTF-8 bytes.
    EXPECT_TRUE(kept.startsWith(QString::fromUtf8("Begin \xC3\xA9"))) << kept.left(20).toStdString();
    EXPECT_TRUE(kept.endsWith(QString::fromUtf8("\xE2\x82\xAC End"))) << kept.right(20).toStdString();
    EXPECT_TRUE(list.header()->text().startsWith(QStringLiteral("Begin")));
    EXPECT_LT(list.header()->text().size(), 200);
    EXPECT_EQ(list.items()[1].title, longName) << "the rows as given, for whoever asks";
}

} // namespace ItemListPanelTestFile
