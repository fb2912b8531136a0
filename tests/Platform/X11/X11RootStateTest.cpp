// The X11 desktop's root, alone: reads handed in by hand, and the root of the private session.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11RootState.h"
#include "TestSupport.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace RootStateTest {

using namespace Platform;
using namespace Platform::X11;

using X11Test::Session;
using Properties = X11::X11RootState::Properties;

class X11RootState : public X11Test::ConnectionFixture {
  protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        if (!setUpHeld()) return;
        root_ = std::make_unique<X11::X11RootState>(*x_);
    }
    static Properties desktops(std::optional<std::vector<uint32_t>> current,
                               std::optional<std::vector<uint32_t>> count,
                               std::optional<std::vector<uint32_t>> workarea) {
        Properties p;
        p.parts = rootDesktops | rootWorkarea;
        p.current = std::move(current);
        p.count = std::move(count);
        p.workarea = std::move(workarea);
        return p;
    }
    static Properties stacking(std::vector<uint32_t> ids) {
        Properties p;
        p.parts = rootStacking;
        p.stacking = std::move(ids);
        return p;
    }

    std::unique_ptr<X11::X11RootState> root_;
};

TEST_F(X11RootState, TakesInTheDesktopsAndTheCurrentOnesWorkArea) {
    const std::vector<uint32_t> areas{0, 0, 800, 600, 0, 30, 800, 570};
    struct Row {
        const char* name;
        Properties read;
        int64_t current, count;
        std::optional<Rect> workarea;
    };
    const Row rows[] = {
        {"the second of two", desktops({{1}}, {{2}}, areas), 1, 2, Rect{0, 30, 800, 570}},
        {"the first", desktops({{0}}, {{2}}, areas), 0, 2, Rect{0, 0, 800, 600}},
        {"no area for the current one", desktops({{2}}, {{3}}, areas), 2, 3, std::nullopt},
        {"no count", desktops({{0}}, std::nullopt, areas), 0, 1, Rect{0, 0, 800, 600}},
        {"a count past belief", desktops({{0}}, {{100000}}, areas), 0, X11::X11RootState::maxDesktops,
         Rect{0, 0, 800, 600}},
        {"nothing", desktops(std::nullopt, std::nullopt, std::nullopt), 0, 1, std::nullopt},
    };
    for (auto r : rows) {
        root_->apply(std::move(r.read), true);
        EXPECT_EQ(root_->model().currentDesktop, r.current) << r.name;
        EXPECT_EQ(root_->model().desktopCount, r.count) << r.name;
        EXPECT_EQ(root_->model().workarea, r.workarea) << r.name;
    }
}

TEST_F(X11RootState, AStackingReadSaysWhatTheWindowsWereLastBroughtInLineWith) {
    // Before the windows are followed only the root is kept.
    auto change = root_->apply(stacking({1, 2}), false);
    EXPECT_TRUE(change.stackingRead);
    EXPECT_TRUE(change.stackingWas.empty());
    // The first read once started brings every window in: none was brought in line before.
    const uint64_t before = root_->revision();
    change = root_->apply(stacking({1, 2}), true);
    EXPECT_TRUE(change.stackingWas.empty());
    EXPECT_EQ(root_->revision(), before) << "the same stacking is no change";
    change = root_->apply(stacking({2, 1, 3}), true);
    EXPECT_EQ(change.stackingWas, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(root_->model().stacking, (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_GT(root_->revision(), before);
    EXPECT_FALSE(change.everyWindow);
    // A part not asked for is left as it was.
    change = root_->apply(desktops({{0}}, {{1}}, std::nullopt), true);
    EXPECT_FALSE(change.stackingRead);
    EXPECT_EQ(root_->model().stacking, (std::vector<uint32_t>{2, 1, 3}));
}

TEST_F(X11RootState, ADesktopSwitchOrAnotherManagerHasEveryWindowReadAgain) {
    root_->apply(desktops({{0}}, {{2}}, std::nullopt), true);
    const uint64_t before = root_->revision();
    EXPECT_FALSE(root_->apply(desktops({{0}}, {{3}}, std::nullopt), true).everyWindow) << "a count alone";
    EXPECT_EQ(root_->revision(), before);
    EXPECT_TRUE(root_->apply(desktops({{1}}, {{3}}, std::nullopt), true).everyWindow);
    EXPECT_GT(root_->revision(), before);
    Properties manager;
    manager.parts = rootManager;
    manager.compliant = true;
    manager.wmName = "Another";
    EXPECT_TRUE(root_->apply(std::move(manager), true).everyWindow);
    EXPECT_TRUE(root_->model().wmCompliant);
    EXPECT_EQ(root_->model().wmName, "Another");
}

TEST_F(X11RootState, TheManagersPanelsAreLookedForAgainWhenTheWorkAreaOrTheMonitorsChange) {
    const std::vector<uint32_t> area{0, 0, 800, 600};
    root_->apply(desktops({{0}}, {{1}}, area), false);
    EXPECT_FALSE(root_->takeOutsideWanted()) << "nothing is followed yet";
    root_->apply(desktops({{0}}, {{1}}, std::vector<uint32_t>{0, 0, 800, 570}), true);
    EXPECT_TRUE(root_->takeOutsideWanted());
    EXPECT_FALSE(root_->takeOutsideWanted()) << "asked once";
    root_->apply(desktops({{0}}, {{1}}, std::vector<uint32_t>{0, 0, 800, 570}), true);
    EXPECT_FALSE(root_->takeOutsideWanted()) << "the same area";
    root_->setMonitors({{}, Size{800, 600}});
    EXPECT_TRUE(root_->takeOutsideWanted());
}

TEST_F(X11RootState, EachMonitorsVisibleFrameLeavesOutTheRoomKeptOnIt) {
    X11Monitor left, right;
    left.id = 1;
    left.bounds = Rect{0, 0, 800, 600};
    right.id = 2;
    right.bounds = Rect{800, 0, 800, 600};
    root_->setMonitors({{left, right}, Size{1600, 600}});
    // Nothing keeps room and the manager names no work area: each monitor whole.
    root_->refreshVisibleFrames({});
    EXPECT_EQ(root_->model().visibleFrames, (std::vector<Rect>{left.bounds, right.bounds}));
    // The manager's one work area serves where no window keeps room.
    root_->apply(desktops({{0}}, {{1}}, std::vector<uint32_t>{0, 0, 1600, 570}), true);
    root_->refreshVisibleFrames({});
    EXPECT_EQ(root_->model().visibleFrames,
              (std::vector<Rect>{Rect{0, 0, 800, 570}, Rect{800, 0, 800, 570}}));
    // A panel along the top of the left monitor keeps its room there alone.
    StrutWindow panel{7, Rect{0, 0, 800, 40},
                      Strut{{0, 0, 40, 0}, std::array<Strut::Span, 4>{{{}, {}, {0, 799}, {}}}}};
    root_->refreshVisibleFrames({panel});
    EXPECT_EQ(root_->model().visibleFrames, (std::vector<Rect>{Rect{0, 40, 800, 560}, right.bounds}));
    // As does one of the manager's own, outside the clients.
    root_->setOutside({panel});
    root_->refreshVisibleFrames({});
    EXPECT_EQ(root_->model().visibleFrames, (std::vector<Rect>{Rect{0, 40, 800, 560}, right.bounds}));
}

TEST_F(X11RootState, ReadsTheSessionsManagerStackingAndMonitors) {
    ASSERT_TRUE(TestSupport::waitUntil([&] { return root_->ask(rootManager).compliant; }));
    Properties read = root_->ask(rootAll);
    EXPECT_TRUE(read.compliant);
    EXPECT_FALSE(read.wmName.empty());
    EXPECT_NE(read.checkWindow, 0u);
    EXPECT_TRUE(read.stacking.has_value());
    for (int bit = 0; bit < 5; ++bit)
        EXPECT_TRUE(read.answeredAt[bit].has_value()) << "part " << (1u << bit);
    // The desktops bring the work area along: it is the current desktop's.
    EXPECT_EQ(root_->ask(rootDesktops).parts, uint32_t(rootDesktops | rootWorkarea));
    root_->apply(std::move(read), true);
    EXPECT_TRUE(root_->model().wmCompliant);

    const auto monitors = root_->askMonitors();
    // The session's two monitors; the server's own one covering both is no display.
    ASSERT_EQ(monitors.list.size(), 2u);
    EXPECT_TRUE(monitors.list[0].primary);
    EXPECT_FALSE(monitors.list[0].uuid.empty());
    EXPECT_NE(monitors.list[0].uuid, monitors.list[1].uuid);
    EXPECT_EQ(root_->askMonitors().list, monitors.list) << "named alike on every read";
    EXPECT_GT(monitors.screen.width, 0);
}

} // namespace RootStateTest
