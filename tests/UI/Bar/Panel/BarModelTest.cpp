/*
 * Checks how the bar's model turns its lists into numbered slots, sizes and view names, and how it
 * tells observers about assignments. The model tests fill a fresh model by plain assignment and
 * read the derived answers straight back, with no window or event loop. Slots run through three
 * groups in order: pinned apps with the optional drop spot, open apps, then the tail of stack and
 * accessories. The record builders make a new image object on each call, and the equality test at
 * the end depends on that.
 */
#include <gtest/gtest.h>

#include "UI/Bar/Panel/BarModel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarModelTestFile {

namespace {

Platform::ImageRef barModelTestIcon() {
    return Platform::Image::filled(2, 2, {1, 1}, 0xff00ff00);
}

// The dot is set apart from the pid, so a test can build an app that has a process but shows no
// dot.
PinnedBarApp pinnedApp(const std::string& id, std::optional<int32_t> pid = std::nullopt, bool dot = false,
                       bool hidden = false) {
    PinnedBarApp p;
    p.bundleID = id;
    p.url = "file:///Applications/" + id + ".app";
    p.name = id;
    p.icon = barModelTestIcon();
    p.pid = pid;
    p.showsDot = dot;
    p.isHidden = hidden;
    return p;
}

// Derives the names from the pid, so distinct pids give distinct records: 10 becomes "app.10" and
// "App 10".
BarApp runningApp(int32_t pid, bool hidden = false) {
    return BarApp{
        pid,   "app." + std::to_string(pid), "App " + std::to_string(pid), barModelTestIcon(), std::nullopt,
        hidden};
}

} // namespace

TEST(BarModel, FreshModelHasNoSlots) {
    BarModel m;
    EXPECT_EQ(m.pinnedSlotCount(), 0);
    EXPECT_TRUE(m.tailItems().empty());
    EXPECT_EQ(m.slot(0), std::nullopt);
    EXPECT_EQ(m.iconSize(), 48);
    EXPECT_FALSE(m.vertical());
}

TEST(BarModel, AnnouncesEveryAssignmentOfEveryField) {
    BarModel m;
    int calls = 0;
    // The tokens hold the subscription, so they must stay in a variable while the calls are
    // counted.
    auto tokens = m.observeAll([&] { ++calls; });
    m.apps.set({});
    m.pinned.set({});
    m.draggingBundleID = std::nullopt;
    m.showsPinnedDropSpot = false;
    m.pressedSlot = std::nullopt;
    m.anchorsToStart = false;
    m.dropSlot = std::nullopt;
    m.iconSize = 48.0;
    m.vertical = false;
    m.recents.set({});
    m.stackIcon = nullptr;
    m.accessories.set({});
    m.accessoryIcons.set({});
    m.groupTargetID = std::nullopt;
    m.badges.set({});
    // Fifteen fields, each assigned its current value once: all heard.
    EXPECT_EQ(calls, 15);
    // Dropping the tokens ends the observation: the new icon size below is a real change, yet the
    // count stays at 15.
    tokens.clear();
    m.iconSize = 64.0;
    EXPECT_EQ(calls, 15);
}

// Three pinned slots (0 to 2, the last being the drop spot), two open apps (3 and 4) and three
// tail items (5 to 7) share one numbering. The separators take room in the bar's length but no
// slot number.
TEST(BarModel, SlotIndexAcrossPinnedOpenAndTail) {
    BarModel m;
    m.pinned = {pinnedApp("a"), pinnedApp("b")};
    m.showsPinnedDropSpot = true;
    m.apps = {runningApp(10), runningApp(11)};
    m.recents = {RecentApp{"r", "file:///r.app", "R", barModelTestIcon()}};
    m.stackIcon = barModelTestIcon();
    m.accessories = {BarAccessory::folder("/home/u/Downloads"), BarAccessory::shortcuts(),
                     BarAccessory::trash()};
    // The shortcuts item has no icon: it takes no slot, the Trash moves up.
    m.accessoryIcons = {{BarAccessory::folder("/home/u/Downloads"), barModelTestIcon()},
                        {BarAccessory::trash(), barModelTestIcon()}};

    // Two pinned apps and the drop spot.
    EXPECT_EQ(m.pinnedSlotCount(), 3);
    // Three pinned slots, two apps, three tail items, two separators: 8·7 + 8·48 + 10 + 16.
    EXPECT_EQ(m.barSize(BarEdge::bottom), (Size{466, 64}));
    // On a side edge the same two measures change places: the length becomes the height.
    EXPECT_EQ(m.barSize(BarEdge::left), (Size{64, 466}));
    EXPECT_EQ(m.tailItems(), (std::vector<TailItem>{TailItem::stack(),
                                                    TailItem::of(BarAccessory::folder("/home/u/Downloads")),
                                                    TailItem::of(BarAccessory::trash())}));
    using S = BarLayout::Slot;
    // The drop spot has a number, 2, but stands for no item, so it answers like the indices past
    // either end, 8 and -1.
    const std::optional<S> want[] = {S::pinned(0), S::pinned(1), std::nullopt, S::open(0),  S::open(1),
                                     S::tail(0),   S::tail(1),   S::tail(2),   std::nullopt};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.slot(i), want[i]) << i;
    EXPECT_EQ(m.slot(-1), std::nullopt);

    EXPECT_EQ(m.accessory(5), std::nullopt); // the stack
    // Slot 6 is tail item 1: five slots, three pinned and two open, come before the tail.
    EXPECT_EQ(m.accessory(6), BarAccessory::folder("/home/u/Downloads"));
    EXPECT_EQ(m.accessory(7), BarAccessory::trash());
    EXPECT_EQ(m.accessory(3), std::nullopt);

    // Icons are named after what their slot holds and the position passed second leaves no trace,
    // so a view can be followed when its item moves. Gaps and separators have no item and are
    // named by that position.
    EXPECT_EQ(m.viewID(BarElement::icon(1), 4), "pinnedb");
    EXPECT_EQ(m.viewID(BarElement::icon(2), 5), "spot");
    EXPECT_EQ(m.viewID(BarElement::icon(4), 9), "app11");
    EXPECT_EQ(m.viewID(BarElement::icon(5), 11), "stack");
    EXPECT_EQ(m.viewID(BarElement::icon(6), 13), "accessory-folder(/home/u/Downloads)");
    EXPECT_EQ(m.viewID(BarElement::gap(), 3), "gap3");
    EXPECT_EQ(m.viewID(BarElement::separator(), 7), "separator7");
}

// Either half alone gives no stack, and emptying the recents takes it away again though the
// picture is still set.
TEST(BarModel, StackNeedsRecentsAndAPicture) {
    BarModel m;
    m.recents = {RecentApp{"r", "file:///r.app", "R", barModelTestIcon()}};
    EXPECT_FALSE(m.hasStack());
    m.stackIcon = barModelTestIcon();
    EXPECT_TRUE(m.hasStack());
    m.recents.set({});
    EXPECT_FALSE(m.hasStack());
    EXPECT_TRUE(m.tailItems().empty());
}

// A slot gives a target only if its app has a pid and is not hidden; a pinned app must show its
// dot as well. Slots 0 to 3 are the pinned apps, so the open apps begin at 4.
TEST(BarModel, RunningTargets) {
    BarModel m;
    m.pinned = {pinnedApp("runs", 5, true), pinnedApp("nodot", 6, false), pinnedApp("hidden", 7, true, true),
                pinnedApp("stopped")};
    m.apps = {runningApp(20), runningApp(21, true)};
    const auto t = m.runningTarget(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pid, 5);
    EXPECT_EQ(t->name, "runs");
    EXPECT_EQ(m.runningTarget(1), std::nullopt);
    EXPECT_EQ(m.runningTarget(2), std::nullopt);
    EXPECT_EQ(m.runningTarget(3), std::nullopt);
    EXPECT_EQ(m.runningTarget(4)->pid, 20);
    EXPECT_EQ(m.runningTarget(5), std::nullopt);
}

TEST(BarModel, RecordsCompareIconsByIdentity) {
    const BarApp a = runningApp(1);
    BarApp b = a;
    // The bundle URL takes no part in equality: records that differ in it alone are still equal.
    b.bundleURL = "file:///Elsewhere.app";
    EXPECT_EQ(a, b);
    b.icon = Platform::Image::filled(2, 2, {1, 1}, 0xff00ff00); // same pixels, another object
    EXPECT_NE(a, b);

    const RecentApp r{"r", "file:///r.app", "R", barModelTestIcon()};
    RecentApp r2 = r;
    r2.icon = barModelTestIcon();
    EXPECT_NE(r, r2);

    PinnedBarApp g = pinnedApp("group");
    g.groupID = "g1";
    g.members = {pinnedApp("m")};
    PinnedBarApp g2 = g;
    EXPECT_EQ(g, g2);
    // Copying the group shared the member's icon object, so the two were equal. A new object deep
    // in the member list is enough to tell them apart.
    g2.members[0].icon = barModelTestIcon();
    EXPECT_NE(g, g2);
}

} // namespace BarModelTestFile
