/*
 * Rests the simulated pointer on the Trash of a bottom bar and steps the clock by hand, checking
 * when the count tip appears, where it stands and when it goes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/Panel/ShortcutNotice.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerTrashTipTestFile {

using namespace BarControllerWorld;

TEST(BarController, HoveringTheTrashShowsItsCountBesideTheBarUntilThePointerLeaves) {
    TrashWorld w;
    w.files.addFile(trash + "/a.txt");
    w.files.addFile(trash + "/b.txt");
    w.controller->content().lookAtTrash();
    w.settle();
    ASSERT_EQ(w.controller->content().trash().count(), 2);
    DockPanel& bar = w.panel(mainDisplay); // bottom edge
    ASSERT_GE(w.slot(), 0);
    const Point trashCenter = bar.slotCenterOnScreen(w.slot());
    // Asks afresh on each call; a notice that exists but is not shown counts as none.
    auto tip = [&w]() -> ShortcutNotice* {
        ShortcutNotice* notice = w.controller->folders().notice();
        return notice && notice->isShown() ? notice : nullptr;
    };

    w.desk->movePointer(trashCenter);
    w.advance(0.2);
    EXPECT_EQ(tip(), nullptr) << "a pointer passing over the Trash shows nothing";
    // 0.2 + 0.1 = 0.3 s of rest: the tip must appear after 0.2 s and by 0.3 s.
    w.advance(0.1);
    ASSERT_NE(tip(), nullptr);
    EXPECT_EQ(tip()->text(), "Trash: 2 items");
    const Rect frame = tip()->window().frame();
    // Y grows upwards, so the bar's maxY is its top edge.
    EXPECT_EQ(frame.minY(), bar.frame().maxY() + 6) << "above the bar";
    EXPECT_DOUBLE_EQ(frame.midX(), trashCenter.x) << "over the Trash";
    const auto shown = w.desk->panelHost().visiblePanels();
    // Matched by address: the panel host must list this very window, whatever isShown() says.
    EXPECT_NE(std::find(shown.begin(), shown.end(), &tip()->window()), shown.end());

    w.advance(10);
    EXPECT_NE(tip(), nullptr) << "the tip stays while the pointer rests";
    w.desk->movePointer({2400, 700}); // off every bar
    w.settle();
    EXPECT_EQ(tip(), nullptr);
}

} // namespace BarControllerTrashTipTestFile
