#include "Engine/Sensing/WindowMemory.h"

#include <gtest/gtest.h>

#include "Engine/Rules/BarIconRule.h"
#include "Engine/Rules/MinimizedRestore.h"
#include "Engine/Sensing/VanishedWindowTracker.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace WindowMemoryTestFile {

namespace {

WindowInfo win(uint32_t id, int32_t pid, uint32_t display = 1) {
    WindowInfo w;
    w.windowID = id;
    w.ownerPID = pid;
    w.ownerName = "App";
    w.displayID = display;
    return w;
}

std::optional<int64_t> orderOf(const WindowMemory& m, uint32_t id) {
    auto it = m.minimizedOrder.find(id);
    if (it == m.minimizedOrder.end()) return std::nullopt;
    return it->second;
}

// The restore pick for an app's minimized windows, with their orders from the memory, as the finder
// hands them over.
std::optional<uint32_t> restorePick(const WindowMemory& m, const std::vector<uint32_t>& minimizedIDs) {
    std::vector<MinimizedRestore::Candidate> c;
    for (uint32_t id : minimizedIDs)
        c.push_back({id, orderOf(m, id)});
    return MinimizedRestore::pick(c);
}

} // namespace

TEST(WindowMemory, RestorePicksTheWindowMinimizedLast) {
    WindowMemory m;
    m.observeVisible({win(1, 10), win(2, 10), win(3, 10), win(4, 10, 2)}); // look 1
    m.observeVisible({win(1, 10), win(2, 10), win(3, 10)});                // look 2: 4 gone
    m.observeMinimized({4});
    m.observeVisible({win(1, 10)}); // look 3: 2 and 3 gone together
    m.observeMinimized({3, 2});
    EXPECT_EQ(orderOf(m, 4), 1);
    EXPECT_EQ(orderOf(m, 2), 2);
    EXPECT_EQ(orderOf(m, 3), 2);
    EXPECT_EQ(m.seen.at(4), (WindowMemory::Seen{2, 1})); // last seen on display 2 in look 1

    // Later minimized wins; of two minimized between the same looks, the first listed wins.
    EXPECT_EQ(restorePick(m, {4, 3, 2}), 3u);
    EXPECT_EQ(restorePick(m, {4, 2, 3}), 2u);

    // Window 4 comes back, then is minimized again: it is now the latest.
    m.observeVisible({win(1, 10), win(4, 10)}); // look 4
    EXPECT_EQ(orderOf(m, 4), std::nullopt);
    m.observeVisible({win(1, 10)}); // look 5
    m.observeMinimized({4, 4});
    EXPECT_EQ(orderOf(m, 4), 4); // its last visible look
    EXPECT_EQ(restorePick(m, {2, 3, 4}), 4u);

    // A repeated report keeps the first order; a window never seen on screen gets none and loses to any.
    m.observeVisible({});
    m.observeMinimized({4, 99});
    EXPECT_EQ(orderOf(m, 4), 4); // its last visible look
    EXPECT_EQ(orderOf(m, 99), std::nullopt);
    EXPECT_EQ(restorePick(m, {99, 2}), 2u);
    EXPECT_EQ(restorePick(m, {}), std::nullopt);
}

TEST(WindowMemory, PruneForgetsWindowsNotKept) {
    WindowMemory m;
    m.observeVisible({win(1, 10), win(2, 10)});
    m.observeVisible({});
    m.observeMinimized({1, 2});
    m.prune({2});
    EXPECT_FALSE(m.seen.count(1));
    EXPECT_FALSE(m.minimizedOrder.count(1));
    EXPECT_TRUE(m.seen.count(2));
    EXPECT_EQ(orderOf(m, 2), 1);
    EXPECT_EQ(m.tick, 2);
}

TEST(MinimizedRestore, Pick) {
    using C = MinimizedRestore::Candidate;
    struct Row {
        const char* name;
        std::vector<C> in;
        std::optional<uint32_t> want;
    };
    const Row rows[] = {
        {"no orders: first", {{7, {}}, {9, {}}}, 7u},
        {"an order beats none", {{7, {}}, {9, 3}}, 9u},
        {"equal orders: first", {{7, 5}, {9, 5}}, 7u},
        {"largest order", {{7, 5}, {9, 8}, {4, 6}, {5, {}}}, 9u},
        {"negative orders still beat none", {{7, {}}, {9, -3}}, 9u},
        {"empty", {}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MinimizedRestore::pick(r.in), r.want) << r.name;
}

// The owners to ask after a look at `after`, the look before having seen `before`.
std::set<int32_t> ownersOf(VanishedWindowTracker& t, const std::vector<WindowInfo>& before,
                           const std::vector<WindowInfo>& after, const std::function<bool(int32_t)>& running,
                           bool spaceChanged) {
    std::vector<uint32_t> onScreen;
    for (const auto& w : after)
        onScreen.push_back(w.windowID);
    return t.owners(VanishedWindowTracker::listed(before), onScreen, running, spaceChanged);
}

TEST(VanishedWindowTracker, AsksEachRunningOwnerOncePerVanishedWindow) {
    VanishedWindowTracker t;
    const auto running = [](int32_t pid) { return pid != 30; }; // 30 has quit
    const std::vector<WindowInfo> before = {win(1, 10), win(2, 10), win(3, 20), win(4, 30), win(5, 20)};
    const std::vector<WindowInfo> after = {win(5, 20)};

    EXPECT_TRUE(ownersOf(t, before, after, running, /*spaceChanged*/ true).empty());
    EXPECT_TRUE(t.handled.empty());

    EXPECT_EQ(ownersOf(t, before, after, running, false), (std::set<int32_t>{10, 20}));
    EXPECT_EQ(t.handled.size(), 3u); // the quit app's window is not recorded
    EXPECT_TRUE(ownersOf(t, after, after, running, false).empty());
    EXPECT_TRUE(ownersOf(t, before, after, running, false).empty()); // already asked

    // Window 3 turned out minimized; window 2 comes back on screen: both may be asked for again.
    t.confirmMinimized({3});
    EXPECT_EQ(ownersOf(t, {win(1, 10), win(2, 10), win(3, 20)}, {win(2, 10)}, running, false),
              (std::set<int32_t>{20}));
    EXPECT_FALSE(t.handled.count(2));
    EXPECT_EQ(ownersOf(t, {win(2, 10)}, {}, running, false), (std::set<int32_t>{10}));

    t.prune([](int32_t pid) { return pid != 10; });
    for (const auto& [id, pid] : t.handled)
        EXPECT_NE(pid, 10) << id;
}

TEST(VanishedWindowTracker, ForgetsEverythingPastItsBound) {
    VanishedWindowTracker t;
    std::vector<WindowInfo> many;
    for (uint32_t i = 1; i <= 501; ++i)
        many.push_back(win(i, 10));
    EXPECT_EQ(ownersOf(
                  t, many, {}, [](int32_t) { return true; }, false),
              (std::set<int32_t>{10}));
    EXPECT_EQ(t.handled.size(), 501u);
    // The next look finds too many entries and starts over, so the vanished windows are asked for again.
    EXPECT_EQ(ownersOf(
                  t, many, {}, [](int32_t) { return true; }, false),
              (std::set<int32_t>{10}));
}

TEST(BarIconRule, WindowPIDsOnOneDisplay) {
    std::vector<WindowInfo> visible = {win(1, 10, 1), win(2, 20, 2), win(3, 10, 1)};
    MinimizedWindowInfo m1, m2;
    m1.windowID = 4, m1.ownerPID = 10, m1.displayID = 1;
    m2.windowID = 5, m2.ownerPID = 40, m2.displayID = 2;
    EXPECT_EQ(BarIconRule::windowPIDs(visible, {m1, m2}, 1), (std::vector<int32_t>{10, 10, 10}));
    EXPECT_EQ(BarIconRule::windowPIDs(visible, {m1, m2}, 2), (std::vector<int32_t>{20, 40}));
    EXPECT_TRUE(BarIconRule::windowPIDs(visible, {m1, m2}, 3).empty());
}

} // namespace WindowMemoryTestFile
