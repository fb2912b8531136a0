/*
 * Pins down what makes two window snapshots equal, from single windows up to whole lists. The
 * helpers build identical filled-in records, and each test then alters one thing and expects the
 * equality to break. A field left out of a comparison would let a real change pass as no change.
 */
#include "Model/WindowSnapshot.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace WindowSnapshotTestFile {

namespace {

WindowInfo window(uint32_t id) {
    WindowInfo w;
    w.windowID = id;
    w.ownerPID = 100;
    w.ownerName = "Notes";
    w.bundleID = "com.example.notes";
    w.title = "Shopping";
    w.frame = Rect{10, 20, 300, 200};
    w.displayID = 1;
    return w;
}

// The bundle ID, frame and order are left unset so that the tests can add them one at a time.
MinimizedWindowInfo minimized(uint32_t id) {
    MinimizedWindowInfo m;
    m.windowID = id;
    m.ownerPID = 100;
    m.ownerName = "Notes";
    m.title = "Draft";
    m.displayID = 1;
    return m;
}

} // namespace

TEST(WindowInfo, EveryFieldTakesPartInEquality) {
    const WindowInfo base = window(7);
    struct Row {
        const char* name;
        void (*change)(WindowInfo&);
    };
    // Optional fields get two rows, one for another value and one for none, since a comparison
    // could handle one and miss the other.
    const Row rows[] = {
        {"windowID", [](WindowInfo& w) { w.windowID = 8; }},
        {"ownerPID", [](WindowInfo& w) { w.ownerPID = -1; }},
        {"ownerName", [](WindowInfo& w) { w.ownerName = "<unknown>"; }},
        {"bundleID value", [](WindowInfo& w) { w.bundleID = "com.example.other"; }},
        {"bundleID absent", [](WindowInfo& w) { w.bundleID.reset(); }},
        {"title value", [](WindowInfo& w) { w.title = "Shopping list"; }},
        {"title absent", [](WindowInfo& w) { w.title.reset(); }},
        {"frame", [](WindowInfo& w) { w.frame.width += 0.5; }},
        {"displayID", [](WindowInfo& w) { w.displayID = 2; }},
    };
    EXPECT_EQ(base, window(7));
    for (const auto& r : rows) {
        // A fresh copy for each row keeps the changes from piling up, so a failure points to one
        // field. Both directions are checked because equality must be symmetric.
        WindowInfo changed = base;
        r.change(changed);
        EXPECT_NE(base, changed) << r.name;
        EXPECT_NE(changed, base) << r.name;
    }
}

// The two spellings of é differ in bytes (C3 A9 against 65 CC 81) but are canonically equivalent
// in Unicode, so a title that changes only in this way is not a change.
TEST(WindowInfo, TextComparesByCharactersNotBytes) {
    WindowInfo composed = window(1), decomposed = window(1);
    composed.title = "Caf\xC3\xA9";    // é as one code point
    decomposed.title = "Cafe\xCC\x81"; // e + combining acute accent
    EXPECT_EQ(composed, decomposed);
    // Accents still count: equivalence must not go as far as dropping them.
    decomposed.title = "Cafe";
    EXPECT_NE(composed, decomposed);
}

TEST(MinimizedWindowInfo, OptionalFieldsCompareByPresenceThenValue) {
    MinimizedWindowInfo a = minimized(3), b = minimized(3);
    EXPECT_EQ(a, b); // both frames and orders absent
    // Each optional field is set on one side first, expecting a difference, and then on the other,
    // expecting equality again.
    b.frame = Rect{0, 0, 100, 100};
    EXPECT_NE(a, b);
    a.frame = Rect{0, 0, 100, 100};
    EXPECT_EQ(a, b);
    a.minimizedOrder = 5;
    EXPECT_NE(a, b);
    b.minimizedOrder = 5;
    EXPECT_EQ(a, b);
    b.bundleID = "com.example.notes";
    EXPECT_NE(a, b);
}

TEST(SkippedWindow, ReasonTakesPartInEquality) {
    SkippedWindow a{1, 2, "Owner", std::nullopt, Rect{0, 0, 1, 1}, "too small"};
    SkippedWindow b = a;
    EXPECT_EQ(a, b);
    b.reason = "transparent";
    EXPECT_NE(a, b);
}

// The same two windows in another order make a different snapshot. Each later copy starts from the
// untouched one, so its single change is the only cause of the difference.
TEST(WindowSnapshot, ListsCompareInOrder) {
    WindowSnapshot a;
    a.displays = {DisplayInfo{1, "Built-in", Rect{0, 0, 1440, 900}, true}};
    a.windows = {window(1), window(2)};
    WindowSnapshot b = a;
    EXPECT_EQ(a, b);
    std::swap(b.windows[0], b.windows[1]);
    EXPECT_NE(a, b);

    WindowSnapshot c = a;
    c.minimizedWindows.push_back(minimized(9));
    EXPECT_NE(a, c);
    WindowSnapshot d = a;
    d.dockDetection = DockDetectionMethod::foundByReservedSpace;
    EXPECT_NE(a, d);
    WindowSnapshot e = a;
    e.displays[0].isDockDisplay = false;
    EXPECT_NE(a, e);
}

} // namespace WindowSnapshotTestFile
