#include <gtest/gtest.h>

#include "Engine/Icons/LiveIconTicker.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include "Engine/Sensing/DockRectMonitor.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Hiding/PointerWatcher.h"

// How the coordinator runs its hiding part with the others: stopping the bars stops the hiding, and
// hiding every bar stops what serves them and brings them back through a fresh look.
// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerHidingTestFile {

using namespace BarControllerWorld;

namespace {

void hidingModeIs(World& w, const char* mode) {
    w.defaults->set(Preferences::Keys::hidingMode, std::string(mode));
    w.controller->hiding().applyBehavior();
    w.settle();
}

} // namespace

TEST(BarController, StoppingGivesTheShortcutBackAndLeavesNothingRunning) {
    World w;
    const KeyCombo ctrlOptT{17, KeyCombo::control | KeyCombo::option};
    w.defaults->set(Preferences::Keys::toggleBarsShortcut, ctrlOptT.encoded());
    w.start();
    w.desk->movePointer({2400, 700}); // away from the side bar: its hiding deadline is armed
    hidingModeIs(w, "autoHide");
    ASSERT_TRUE(w.desk->hotKeys().isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers));
    ASSERT_TRUE(BarControllerProbe::watcher(*w.controller)->isRunning());
    ASSERT_TRUE(BarControllerProbe::deadlineArmed(*w.controller));

    w.controller->stop();
    EXPECT_FALSE(w.desk->hotKeys().isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers));
    EXPECT_FALSE(w.desk->hotKeys().press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    EXPECT_FALSE(BarControllerProbe::watcher(*w.controller)->isRunning());
    EXPECT_FALSE(BarControllerProbe::deadlineArmed(*w.controller));
    EXPECT_FALSE(BarControllerProbe::allBarsHidden(*w.controller));
}

TEST(BarController, HidingAllBarsStopsLiveTickerBadgesAndDockReadsAtOnce) {
    World w;
    w.desk->launchApp(app(400, "com.apple.clock", "Clock"),
                      {window(4001, 400, Rect{300, 300, 300, 300}, mainDesk1)});
    w.start();
    w.advance(1.1);
    ASSERT_TRUE(w.controller->content().liveTicker().clockShown());
    ASSERT_TRUE(w.controller->content().liveTicker().isTimerArmed());
    ASSERT_TRUE(w.controller->content().badgeMonitor().isRunning());
    ASSERT_TRUE(w.controller->placement().dockRectWanted());
    ASSERT_TRUE(w.controller->placement().isDockLocatorRunning());
    w.controller->hiding().setAllBarsHidden(true);
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    EXPECT_FALSE(w.controller->content().liveTicker().isTimerArmed());
    EXPECT_FALSE(w.controller->content().badgeMonitor().isRunning());
    EXPECT_FALSE(w.controller->placement().dockRectWanted());
    EXPECT_FALSE(w.controller->placement().isDockLocatorRunning()) << "stopped now, not at the next poll";
    // No update creates a bar while hidden; showing them again recreates them.
    w.advance(3.5);
    EXPECT_TRUE(w.controller->bars().byDisplay().empty());
    w.controller->hiding().setAllBarsHidden(false);
    w.settle();
    EXPECT_EQ(w.bars(mainDisplay).size(), 1u);
    EXPECT_TRUE(w.controller->content().liveTicker().isTimerArmed());
}

} // namespace BarControllerHidingTestFile
