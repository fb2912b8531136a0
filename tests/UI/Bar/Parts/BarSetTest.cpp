#include <gtest/gtest.h>

#include "UI/Bar/Panel/BarPanelWorld.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarSet.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarSetTestFile {

namespace {

/// A set whose closer records each closed bar's number and whether the set still listed it then.
struct Fixture {
    BarTest::World world;
    std::vector<int> closed;
    std::vector<bool> listedWhileClosing;
    BarSet set{[this](Bar& bar, uint32_t) {
        closed.push_back(bar.seq);
        listedWhileClosing.push_back(set.contains(&bar));
        bar.panel->orderOut();
    }};

    /// A bar shown on the desktop display 1 shows now, filed under `display`.
    std::shared_ptr<Bar> add(uint32_t display) {
        auto panel = std::make_shared<DockPanel>(1, "UUID-1", Rect{100, 20, 200, 64}, world.services());
        panel->orderFrontRegardless();
        world.loop.runPending();
        auto bar =
            std::make_shared<Bar>(set.takeSeq(), panel, SnapPosition{BarEdge::bottom, BarSpot::middle});
        set.add(display, bar);
        return bar;
    }
};

} // namespace

TEST(BarSet, ReconcileClosesTheLaterOfTwoBarsOnOneDesktop) {
    Fixture f;
    auto first = f.add(1);
    auto second = f.add(1);
    auto other = f.add(2);
    const auto states = f.set.reconcile(1);
    EXPECT_EQ(states, (std::vector<BarPlanner::BarState>{{first->seq, true}}));
    EXPECT_EQ(f.closed, std::vector<int>{second->seq});
    // The closer runs once the bar is gone from the set, so a hook it fires cannot find it.
    EXPECT_EQ(f.listedWhileClosing, std::vector<bool>{false});
    ASSERT_EQ(f.set.on(1).size(), 1u);
    EXPECT_EQ(f.set.on(1).front(), first);
    EXPECT_EQ(f.set.on(2).size(), 1u);
    // Nothing more to close: a second look closes nothing.
    f.closed.clear();
    EXPECT_EQ(f.set.reconcile(1).size(), 1u);
    EXPECT_TRUE(f.closed.empty());
    EXPECT_EQ(other->seq, 2);
}

TEST(BarSet, ClosesTheBarsOfDisplaysNoLongerWanted) {
    Fixture f;
    auto kept = f.add(1);
    auto gone = f.add(2);
    f.set.list(3);
    f.set.closeDisplaysNotIn({1, 3});
    EXPECT_EQ(f.closed, std::vector<int>{gone->seq});
    EXPECT_EQ(f.listedWhileClosing, std::vector<bool>{false});
    EXPECT_TRUE(f.set.lists(1));
    EXPECT_FALSE(f.set.lists(2));
    // A display served by no bar stays listed until it is no longer wanted.
    EXPECT_TRUE(f.set.lists(3));
    EXPECT_TRUE(f.set.on(3).empty());
    EXPECT_EQ(f.set.displayCount(), 2u);
    f.set.closeDisplaysNotIn({});
    EXPECT_TRUE(f.set.empty());
    EXPECT_EQ(f.closed, (std::vector<int>{gone->seq, kept->seq}));
}

TEST(BarSet, FindsABarByItsPanelUntilItCloses) {
    Fixture f;
    auto a = f.add(1);
    auto b = f.add(2);
    EXPECT_EQ(f.set.find(*a->panel), a.get());
    EXPECT_EQ(f.set.find(*b->panel), b.get());
    EXPECT_EQ(f.set.all().size(), 2u);
    f.set.closeAll();
    EXPECT_EQ(f.closed, (std::vector<int>{a->seq, b->seq}));
    EXPECT_EQ(f.listedWhileClosing, (std::vector<bool>{false, false}));
    EXPECT_EQ(f.set.find(*a->panel), nullptr);
    EXPECT_TRUE(f.set.empty());
    // Numbers keep counting after a close-all: a new bar never takes an old bar's number.
    EXPECT_EQ(f.add(1)->seq, 2);
}

} // namespace BarSetTestFile
