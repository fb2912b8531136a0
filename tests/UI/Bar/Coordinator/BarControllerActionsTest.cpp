#include <gtest/gtest.h>

#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"

// What the icons' actions set off in the rest of the bars, through the whole coordinator. The actions
// alone are tested on their own world (tests/UI/Bar/Actions/IconActionsWorld.h).
// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerActionsTestFile {

using namespace BarControllerWorld;

namespace {

constexpr uint32_t mailHere = 2002;

int32_t frontmost(World& w) {
    return w.desk->world().frontmost;
}

uint32_t frontWindow(World& w) {
    for (uint32_t id : w.desk->onScreenWindowIDs()) {
        const auto win = w.desk->window(id);
        if (win && win->pid != ownPID) return id;
    }
    return 0;
}

} // namespace

TEST(BarController, HiddenAppClickedIsUnhiddenForgottenAndItsWindowHereRaised) {
    auto sim = world();
    sim.windows.push_back(
        window(mailHere, mailPID, Rect{300, 200, 500, 400}, mainDesk1, std::string("Inbox")));
    sim.zOrder = {1001, mailHere, 2001};
    World w(sim);
    w.start();
    w.desk->hideApp(mailPID);
    w.advance(1.0);
    const int slot = w.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0); // a hidden app keeps its icon on the bar where it was
    w.controller->actions().handleIconClick(w.panel(mainDisplay), slot);
    EXPECT_FALSE(w.desk->app(mailPID)->hidden);
    EXPECT_EQ(BarControllerProbe::hiddenMemory(*w.controller).kept.count(mailPID), 0u);
    w.advance(1.0);
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_EQ(frontWindow(w), mailHere);
}

} // namespace BarControllerActionsTestFile
