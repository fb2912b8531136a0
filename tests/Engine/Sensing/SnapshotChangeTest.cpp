/*
 * Compares snapshots by the part SnapshotChange::relevant takes out of them. One test checks the
 * order that part is put in, the other changes a single thing in a fresh snapshot and checks
 * whether the extracts then differ. Both start from the same snapshot, which is out of id order on
 * purpose and lists one window twice.
 */
#include "Engine/Sensing/SnapshotChange.h"

#include <gtest/gtest.h>

#include <functional>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SnapshotChangeTestFile {

namespace {

WindowInfo win(uint32_t id, Rect frame, const char* title = "t") {
    return WindowInfo{id, 100, "Notes", "com.example.notes", title, frame, 1};
}

WindowSnapshot look() {
    WindowSnapshot s;
    s.displays = {DisplayInfo{1, "Main", Rect{0, 0, 1440, 900}, true}};
    // 4000000000 does not fit a signed 32-bit number; compared as one it would turn negative and
    // sort first instead of last. The x positions come from id % 500, so window 3 is at 3 and
    // window 70 at 70.
    for (uint32_t id : {70u, 3u, 4000000000u, 12u, 3u})
        s.windows.push_back(win(id, Rect{double(id % 500), 40, 600, 400}));
    s.windows[4].frame.x = 99; // a second entry of window 3, elsewhere
    for (uint32_t id : {9u, 5u}) {
        MinimizedWindowInfo m;
        m.windowID = id;
        m.ownerPID = 100;
        m.displayID = 1;
        s.minimizedWindows.push_back(m);
    }
    return s;
}

} // namespace

TEST(SnapshotChange, WindowsAndMinimizedWindowsAreInIdOrderWithEqualIdsAsListed) {
    const auto r = SnapshotChange::relevant(look());
    std::vector<uint32_t> ids;
    for (const auto& w : r.windows)
        ids.push_back(w.windowID);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 3, 12, 70, 4000000000u}));
    // The sort must keep entries with equal ids as listed: the one at x 3 stood at index 1, the
    // one at 99 at index 4.
    EXPECT_EQ(r.windows[0].frame.x, 3);
    EXPECT_EQ(r.windows[1].frame.x, 99);
    ASSERT_EQ(r.minimized.size(), 2u);
    EXPECT_EQ(r.minimized[0].windowID, 5u);
}

TEST(SnapshotChange, WhatTheBarsDoNotShowIsNoChange) {
    struct Case {
        const char* name;
        std::function<void(WindowSnapshot&)> change;
        bool relevant;
    };
    // Swapping windows of different ids disappears in the sort, but swapping the two entries of
    // window 3 survives it, because equal ids keep their listed order.
    const std::vector<Case> cases{
        {"nothing", [](WindowSnapshot&) {}, false},
        {"front to back order", [](WindowSnapshot& s) { std::swap(s.windows[0], s.windows[2]); }, false},
        {"a title", [](WindowSnapshot& s) { s.windows[1].title = "renamed"; }, false},
        {"the owner's name", [](WindowSnapshot& s) { s.windows[1].ownerName = "Other"; }, false},
        {"the minimized windows' order",
         [](WindowSnapshot& s) { std::swap(s.minimizedWindows[0], s.minimizedWindows[1]); }, false},
        {"a frame", [](WindowSnapshot& s) { s.windows[3].frame.width = 601; }, true},
        {"a display of a window", [](WindowSnapshot& s) { s.windows[0].displayID = 2; }, true},
        {"a window gone", [](WindowSnapshot& s) { s.windows.pop_back(); }, true},
        {"two entries of one window swapped",
         [](WindowSnapshot& s) { std::swap(s.windows[1], s.windows[4]); }, true},
        {"a minimized window's owner", [](WindowSnapshot& s) { s.minimizedWindows[1].ownerPID = 7; }, true},
        {"a display's name", [](WindowSnapshot& s) { s.displays[0].name = "Other"; }, true},
    };
    const auto before = SnapshotChange::relevant(look());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSnapshot s = look();
        c.change(s);
        // Each case starts from a new look(), so changes don't add up.
        EXPECT_EQ(SnapshotChange::relevant(s) != before, c.relevant);
    }
}

} // namespace SnapshotChangeTestFile
