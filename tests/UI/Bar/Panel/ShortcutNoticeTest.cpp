/*
 * Checks how long the bar's notice stays up, where it stands and how its pending hide is dropped.
 * Each test makes a world with one bar and uses that world's notice, with `advance()` moving the
 * time on. `show()` leaves a hide pending, `place()` is used for the position alone, and
 * `hideTip()` ends both the notice and the pending hide.
 */
#include "UI/Bar/Panel/BarPanelWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutNoticeTestFile {

using namespace BarTest;

TEST(ShortcutNotice, SecondMessageReplacesTheFirstAndStaysThreeSeconds) {
    World w;
    DockPanel& bar = w.makeBar({pinnedApp("a")});
    ShortcutNotice& notice = *w.notice;
    notice.show("That shortcut could not be run.", bar);
    EXPECT_TRUE(notice.isShown());
    w.advance(2.0);
    notice.show("Second", bar);
    w.advance(2.0);
    EXPECT_TRUE(notice.isShown()) << "the first message's hide was dropped";
    EXPECT_EQ(notice.text(), "Second");
    // The second message came at 2.0 s, so it is still up at 4.0 s and gone at 5.01 s.
    w.advance(1.01);
    EXPECT_FALSE(notice.isShown());
}

TEST(ShortcutNotice, StandsAboveTheBarOrBelowWhenThereIsNoRoom) {
    World w;
    DockPanel& bar = w.makeBar({pinnedApp("a")});
    ShortcutNotice& notice = *w.notice;
    notice.place("Tip", bar, bar.slotCenterOnScreen(0));
    EXPECT_EQ(notice.window().frame().y, bar.frame().maxY() + 6);
    EXPECT_EQ(notice.window().frame().height, 28);
    // A bottom bar whose top is less than 34 pt below the visible frame's top.
    const Rect visible = bar.visibleFrame();
    // Leaves 20 pt above the bar, while the notice needs 6 + 28 = 34.
    bar.setFrame({200, visible.maxY() - 64 - 20, bar.frame().width, 64});
    bar.settledFrame = bar.frame();
    notice.place("Tip", bar, bar.slotCenterOnScreen(0));
    EXPECT_EQ(notice.window().frame().y, bar.frame().minY() - 6 - 28);
}

TEST(ShortcutNotice, HideTipDropsAPendingHide) {
    World w;
    DockPanel& bar = w.makeBar({pinnedApp("a")});
    w.notice->hideTip();
    EXPECT_FALSE(w.notice->hasPendingHide());
    w.notice->show("x", bar);
    EXPECT_TRUE(w.notice->hasPendingHide());
    w.notice->hideTip();
    EXPECT_FALSE(w.notice->hasPendingHide());
    EXPECT_FALSE(w.notice->isShown());
}

} // namespace ShortcutNoticeTestFile
