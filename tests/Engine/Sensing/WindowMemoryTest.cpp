#include "Engine/Sensing/WindowMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_set>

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
    return m.minimizedOrder(id);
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
    EXPECT_EQ(m.lastSeen(4), (WindowMemory::Seen{2, 1})); // last seen on display 2 in look 1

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
    EXPECT_FALSE(m.lastSeen(1));
    EXPECT_FALSE(m.minimizedOrder(1));
    EXPECT_TRUE(m.lastSeen(2));
    EXPECT_EQ(orderOf(m, 2), 1);
    EXPECT_EQ(m.looks(), 2);
}

// What the memory must answer, written the plain way: every look writes every window down.
struct PlainMemory {
    std::map<uint32_t, WindowMemory::Seen> seen;
    std::map<uint32_t, int64_t> order;
    int64_t tick = 0;

    void observeVisible(const std::vector<WindowInfo>& windows) {
        ++tick;
        for (const auto& w : windows) {
            seen[w.windowID] = {w.displayID, tick};
            order.erase(w.windowID);
        }
    }
    void observeMinimized(const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids)
            if (!order.count(id) && seen.count(id)) order[id] = seen.at(id).tick;
    }
    void prune(const std::unordered_set<uint32_t>& keeping) {
        std::erase_if(seen, [&](const auto& e) { return !keeping.count(e.first); });
        std::erase_if(order, [&](const auto& e) { return !keeping.count(e.first); });
    }
};

// Looks that change a little or a lot, with windows listed twice, moved between displays and along
// the list, found minimized on screen or off, and forgotten on screen or off: the memory, which
// writes down only what changed, answers as the plain one does after every step.
TEST(WindowMemory, AnswersAsIfEveryLookWereWrittenWhole) {
    std::mt19937 random(7);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    constexpr uint32_t ids = 90;
    std::vector<WindowInfo> look;
    for (uint32_t id = 1; id <= 40; ++id)
        look.push_back(win(id, 10, 1 + id % 2));
    WindowMemory memory;
    PlainMemory plain;
    for (int step = 0; step < 4000; ++step) {
        const size_t kind = below(20);
        if (kind < 4 && !look.empty()) { // one goes
            look.erase(look.begin() + static_cast<std::ptrdiff_t>(below(look.size())));
        } else if (kind < 8) { // one comes, new or back, or listed a second time
            const auto at = look.begin() + static_cast<std::ptrdiff_t>(below(look.size() + 1));
            look.insert(at,
                        win(1 + static_cast<uint32_t>(below(ids)), 10, 1 + static_cast<uint32_t>(below(3))));
        } else if (kind < 10 && !look.empty()) { // one moves to another display
            look[below(look.size())].displayID = 1 + static_cast<uint32_t>(below(3));
        } else if (kind < 12 && look.size() > 1) { // one moves along the list
            std::swap(look[below(look.size())], look[below(look.size())]);
        } else if (kind == 12) { // a whole new order
            std::shuffle(look.begin(), look.end(), random);
        } else if (kind == 13 && look.size() > 45) {
            look.resize(20);
        }
        // Otherwise nothing changed.
        memory.observeVisible(look);
        plain.observeVisible(look);

        if (below(3) == 0) {
            std::vector<uint32_t> minimized;
            for (size_t n = below(4); n > 0; --n)
                minimized.push_back(below(2) == 0 && !look.empty()
                                        ? look[below(look.size())].windowID
                                        : 1 + static_cast<uint32_t>(below(ids + 10)));
            memory.observeMinimized(minimized);
            plain.observeMinimized(minimized);
        }
        if (below(25) == 0) {
            std::unordered_set<uint32_t> keeping;
            const bool keepListed = below(2) == 0;
            for (uint32_t id = 1; id <= ids; ++id)
                if (below(2) == 0) keeping.insert(id);
            if (keepListed)
                for (const auto& w : look)
                    keeping.insert(w.windowID);
            memory.prune(keeping);
            plain.prune(keeping);
        }

        ASSERT_EQ(memory.looks(), plain.tick);
        for (uint32_t id = 1; id <= ids + 10; ++id) {
            const auto seen = plain.seen.find(id);
            const auto order = plain.order.find(id);
            ASSERT_EQ(memory.lastSeen(id),
                      seen == plain.seen.end() ? std::nullopt : std::optional(seen->second))
                << "window " << id << " at step " << step;
            ASSERT_EQ(memory.minimizedOrder(id),
                      order == plain.order.end() ? std::nullopt : std::optional(order->second))
                << "window " << id << " at step " << step;
        }
        ASSERT_EQ(memory.size(), plain.seen.size()) << "at step " << step;
        for (uint32_t id = 1; id <= ids; ++id)
            ASSERT_EQ(
                memory.isOnScreen(id),
                std::any_of(look.begin(), look.end(), [&](const WindowInfo& w) { return w.windowID == id; }))
                << "window " << id << " at step " << step;
    }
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

// Looks in which windows come and go and come back, now and then after a Space change, a
// confirmation or a look the tracker was not shown: it asks as one that forgets every window on
// screen at every look does.
TEST(VanishedWindowTracker, AsksAsIfEveryListedWindowWereLookedUp) {
    struct Plain {
        std::unordered_map<uint32_t, int32_t> handled;
        std::set<int32_t> owners(const std::vector<WindowInfo>& before, const std::vector<WindowInfo>& after,
                                 const std::function<bool(int32_t)>& running, bool spaceChanged) {
            for (const auto& w : after)
                handled.erase(w.windowID);
            if (handled.size() > VanishedWindowTracker::maxHandled) handled.clear();
            if (spaceChanged) return {};
            std::set<int32_t> result;
            for (const auto& w : before) {
                const bool gone = std::none_of(after.begin(), after.end(),
                                               [&](const WindowInfo& a) { return a.windowID == w.windowID; });
                if (!gone || handled.count(w.windowID) || !running(w.ownerPID)) continue;
                handled[w.windowID] = w.ownerPID;
                result.insert(w.ownerPID);
            }
            return result;
        }
    };
    std::mt19937 random(11);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const auto running = [](int32_t pid) { return pid != 13; };
    VanishedWindowTracker tracker;
    Plain plain;
    std::vector<WindowInfo> before, look;
    for (uint32_t id = 1; id <= 30; ++id)
        look.push_back(win(id, 10 + static_cast<int32_t>(id % 4)));
    for (int step = 0; step < 3000; ++step) {
        before = look;
        const size_t kind = below(12);
        if (kind < 4 && !look.empty()) {
            look.erase(look.begin() + static_cast<std::ptrdiff_t>(below(look.size())));
        } else if (kind < 8) {
            const uint32_t id = 1 + static_cast<uint32_t>(below(60));
            look.insert(look.begin() + static_cast<std::ptrdiff_t>(below(look.size() + 1)),
                        win(id, 10 + static_cast<int32_t>(id % 4)));
        } else if (kind == 8) {
            std::shuffle(look.begin(), look.end(), random);
        } else if (kind == 9 && !plain.handled.empty()) {
            // A look the tracker was not shown: a window it asked about came back, and stays.
            const auto [id, pid] = *plain.handled.begin();
            before.insert(before.begin(), win(id, pid));
            look.insert(look.begin(), win(id, pid));
        } else if (kind == 10 && !tracker.handled.empty()) {
            const uint32_t id = tracker.handled.begin()->first;
            tracker.confirmMinimized({id});
            plain.handled.erase(id);
        }
        const bool spaceChanged = below(15) == 0;
        ASSERT_EQ(ownersOf(tracker, before, look, running, spaceChanged),
                  plain.owners(before, look, running, spaceChanged))
            << "at step " << step;
        ASSERT_EQ(tracker.handled, plain.handled) << "at step " << step;
    }
}

TEST(BarIconRule, WindowPIDsOnOneDisplay) {
    // An app's windows in runs, in runs broken by another app's and by another display's.
    const std::vector<WindowInfo> visible = {win(1, 30, 1), win(2, 10, 1), win(3, 20, 2), win(4, 10, 1),
                                             win(5, 30, 1), win(6, 30, 1), win(7, 10, 2)};
    std::vector<MinimizedWindowInfo> minimized(5);
    const std::pair<int32_t, uint32_t> owners[] = {{10, 1}, {40, 2}, {5, 1}, {10, 1}, {0, 3}};
    for (size_t i = 0; i < minimized.size(); ++i) {
        minimized[i].windowID = 8 + static_cast<uint32_t>(i);
        minimized[i].ownerPID = owners[i].first;
        minimized[i].displayID = owners[i].second;
    }
    struct Row {
        uint32_t display;
        std::vector<int32_t> owners, apps;
    };
    // The visible windows' owners in list order, then the minimized ones', one entry per window; the
    // set its callers make of it holds each app once.
    const Row rows[] = {{1, {30, 10, 10, 30, 30, 10, 5, 10}, {5, 10, 30}},
                        {2, {20, 10, 40}, {10, 20, 40}},
                        {3, {0}, {0}},
                        {4, {}, {}}};
    for (const auto& r : rows) {
        EXPECT_EQ(BarIconRule::windowPIDs(visible, minimized, r.display), r.owners) << r.display;
        EXPECT_EQ(BarIconRule::eachOnce(r.owners), r.apps) << r.display;
    }

    // Two visible windows of one app and a minimized one of it: the app three times.
    std::vector<MinimizedWindowInfo> one(1);
    one[0].windowID = 3, one[0].ownerPID = 10, one[0].displayID = 1;
    EXPECT_EQ(BarIconRule::windowPIDs({win(1, 10), win(2, 10)}, one, 1), (std::vector<int32_t>{10, 10, 10}));
}

} // namespace WindowMemoryTestFile
