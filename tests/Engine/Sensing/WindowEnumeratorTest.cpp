/*
 * Runs a WindowEnumerator against a simulated desktop and checks what it reports about displays,
 * windows and changes. A test opens, moves or closes windows on the desktop, or overrides raw
 * entries of the window list, then asks for a snapshot or a signature and compares. The later
 * tests cover what the enumerator keeps between looks: they count the window entries built during
 * a look, and compare its snapshot with that of a new enumerator on the same desktop. State builds
 * up inside one test, so there the order of steps matters, while each test starts from its own
 * desktop.
 */
#include "Engine/Sensing/WindowEnumerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "Engine/SensingWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace WindowEnumeratorTestFile {

using namespace SensingWorld;
using Platform::PlistValue;
namespace Key = Platform::WindowKey;

namespace {

struct Fixture : Desk {
    // Desk is the base class, so the desktop and the Dock preferences exist before this
    // initializer uses them. The enumerator stays the same for the whole test, which is what lets
    // the later tests see what it remembers from one look to the next.
    WindowEnumerator enumerator{desk->windowServer(), desk->screens(), desk->workspace(), dockDefaults};

    std::vector<uint32_t> ids(bool normalAppsOnly = true) {
        std::vector<uint32_t> out;
        // The loop binds to a member of the temporary snapshot, which keeps the whole snapshot
        // alive until the loop ends.
        for (const auto& w : enumerator.makeSnapshot(normalAppsOnly).windows)
            out.push_back(w.windowID);
        return out;
    }
    const WindowInfo* find(uint32_t id, bool normalAppsOnly = true) {
        // The snapshot is stored in the fixture because the returned pointer points into its
        // windows. The next call of find replaces it, so a pointer from an earlier call must not
        // be used after that.
        last = enumerator.makeSnapshot(normalAppsOnly);
        for (const auto& w : last.windows)
            if (w.windowID == id) return &w;
        return nullptr;
    }
    WindowSnapshot last;
};

} // namespace

// The Dock takes its space on the side display here, so the fourth field, the Dock flag, is true
// for the second display and false for the main one, although the main one comes first.
TEST(WindowEnumerator, DisplaysWithTheDockDisplayFoundFromTheVisibleFrame) {
    Fixture f;
    const auto [displays, method] = f.enumerator.currentDisplays();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0], (DisplayInfo{mainDisplay, "Built-in", Rect{0, 0, 1440, 900}, false}));
    EXPECT_EQ(displays[1], (DisplayInfo{sideDisplay, "Studio", Rect{1440, 0, 1920, 1080}, true}));
    EXPECT_EQ(method, DockDetectionMethod::foundByReservedSpace);
}

TEST(WindowEnumerator, HiddenDockFallsBackToTheMainDisplay) {
    auto w = world();
    w.dock.present = false; // an auto-hiding Dock reserves nothing
    Desk d(w);
    // No Dock preferences are given, so the edge looked at is the bottom. No display has space
    // reserved there, and the choice falls to the main display.
    WindowEnumerator e(d->windowServer(), d->screens(), d->workspace(), nullptr);
    const auto [displays, method] = e.currentDisplays();
    EXPECT_EQ(method, DockDetectionMethod::fallbackMainDisplay);
    EXPECT_TRUE(displays[0].isDockDisplay);
    EXPECT_FALSE(displays[1].isDockDisplay);
}

TEST(WindowEnumerator, DockEdgeComesFromTheDockPreferences) {
    auto w = world();
    w.dock.orientation = "left";
    Desk d(w);
    // The preferences still say bottom: the left inset does not count.
    WindowEnumerator bottom(d->windowServer(), d->screens(), d->workspace(), d.dockDefaults);
    EXPECT_EQ(bottom.currentDisplays().dockDetection, DockDetectionMethod::fallbackMainDisplay);
    // The same enumerator is asked again after the preferences change and gives a new answer, so
    // the edge must be read at each call and not stored when the enumerator is built.
    d.dockDefaults->set("orientation", "left");
    const auto [displays, method] = bottom.currentDisplays();
    EXPECT_EQ(method, DockDetectionMethod::foundByReservedSpace);
    EXPECT_TRUE(displays[1].isDockDisplay);
    // Without a domain, or with a value of another kind, the edge is the bottom.
    d.dockDefaults->set("orientation", 3);
    EXPECT_EQ(bottom.dockOrientation(), "bottom");
    WindowEnumerator none(d->windowServer(), d->screens(), d->workspace(), nullptr);
    EXPECT_EQ(none.dockOrientation(), "bottom");
}

TEST(WindowEnumerator, DisplayWithoutAScreenIsNamedByItsId) {
    auto w = world();
    // The display stays in the list but has no screen to give a name or a visible frame. The Dock
    // is still on it, yet without a visible frame its reserved space cannot be seen.
    w.displays[1].hasScreen = false;
    Desk d(w);
    WindowEnumerator e(d->windowServer(), d->screens(), d->workspace(), d.dockDefaults);
    const auto [displays, method] = e.currentDisplays();
    EXPECT_EQ(displays[1].name, "Display 2");
    // It takes no part in finding the Dock, so the main display is taken.
    EXPECT_EQ(method, DockDetectionMethod::fallbackMainDisplay);
    EXPECT_TRUE(displays[0].isDockDisplay);
}

// Tries the tests for entering a snapshot one at a time, around their limits. A side of 50 passes
// and 49.9 does not; a layer of 0 or below passes and 1 does not. A missing or wrong-kind alpha or
// layer does not keep a window out, while missing or wrong-kind bounds do, since nothing can then
// be placed on a display.
TEST(WindowEnumerator, WindowTests) {
    struct Row {
        const char* name;
        Platform::Sim::SimWindow window;
        // Entries changed in the raw window list after the window is opened. An empty PlistValue
        // stands for a missing entry, and a value of another type for one of the wrong kind.
        std::vector<std::pair<const char*, PlistValue>> overrides;
        bool normalAppsOnly;
        bool enters;
    };
    auto win = [](Rect r, int32_t pid = notes) { return window(500, pid, r, mainDesk1, "T"); };
    const Rect ok{100, 100, 400, 300};
    const Row rows[] = {
        {"plain window", win(ok), {}, true, true},
        {"49.9 wide", win({100, 100, 49.9, 300}), {}, true, false},
        {"49.9 high", win({100, 100, 300, 49.9}), {}, true, false},
        {"exactly 50 by 50", win({100, 100, 50, 50}), {}, true, true},
        {"alpha 0", win(ok), {{Key::alpha, 0.0}}, true, false},
        {"no alpha entry", win(ok), {{Key::alpha, PlistValue()}}, true, true},
        {"alpha of the wrong kind", win(ok), {{Key::alpha, "0"}}, true, true},
        {"layer -1", win(ok), {{Key::layer, -1}}, true, true},
        {"layer 1", win(ok), {{Key::layer, 1}}, true, false},
        {"layer 3", win(ok), {{Key::layer, 3}}, true, false},
        {"no layer entry", win(ok), {{Key::layer, PlistValue()}}, true, true},
        {"layer of the wrong kind", win(ok), {{Key::layer, "25"}}, true, true},
        {"no bounds", win(ok), {{Key::bounds, PlistValue()}}, true, false},
        {"bounds of the wrong kind", win(ok), {{Key::bounds, "0,0,400,300"}}, true, false},
        {"accessory app, regular only", win(ok, helper), {}, true, false},
        {"accessory app, all apps", win(ok, helper), {}, false, true},
        {"not an app, regular only", win(ok), {{Key::ownerPID, 4242}}, true, false},
        {"not an app, all apps", win(ok), {{Key::ownerPID, 4242}}, false, true},
        {"on no display", win({-3000, -3000, 400, 300}), {}, true, false},
    };
    for (const auto& r : rows) {
        // A new desktop for each row, so that no window or override of an earlier row can be in
        // the list.
        Fixture f;
        const uint32_t id = f.desk->openWindow(r.window);
        for (const auto& [key, value] : r.overrides)
            f.desk->setWindowEntryOverride(id, key, value);
        const auto ids = f.ids(r.normalAppsOnly);
        // Only the presence of this one id is compared, so a failure names the row and does not
        // depend on what else the desktop holds.
        EXPECT_EQ(std::find(ids.begin(), ids.end(), id) != ids.end(), r.enters) << r.name;
    }
}

TEST(WindowEnumerator, FieldsAndTheirFallbacks) {
    Fixture f;
    // The tests go by the id that openWindow returns, not by the 0 passed in here.
    const uint32_t id = f.desk->openWindow(window(0, notes, {1500, 100, 400, 300}, sideDesk, ""));
    const WindowInfo* w = f.find(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ownerPID, notes);
    EXPECT_EQ(w->ownerName, "Notes");
    EXPECT_EQ(w->bundleID, "com.example.notes");
    EXPECT_FALSE(w->title.has_value()); // empty title counts as missing
    EXPECT_EQ(w->frame, (Rect{1500, 100, 400, 300}));
    EXPECT_EQ(w->displayID, sideDisplay);

    f.desk->setWindowEntryOverride(id, Key::ownerName, PlistValue());
    f.desk->setWindowEntryOverride(id, Key::name, "Draft");
    // The first w pointed into the snapshot that this call replaces, so it has to be looked up
    // again before its fields are read.
    w = f.find(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ownerName, "<unknown>");
    EXPECT_EQ(w->title, "Draft");

    // A window of a process that is no app, with all apps asked for: no bundle id.
    f.desk->setWindowEntryOverride(id, Key::ownerPID, 4242);
    w = f.find(id, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ownerPID, 4242);
    EXPECT_FALSE(w->bundleID.has_value());
}

// A bad number does not cost the window its place: both windows are listed, each with id 0. Ids in
// a snapshot are therefore not sure to be unique. The second value, 2 to the power of 40, is far
// above 4294967295, the largest a 32-bit id can hold.
TEST(WindowEnumerator, WindowNumberOfTheWrongKindOrOutOfRangeReadsAsZero) {
    Fixture f;
    const uint32_t a = f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk1));
    const uint32_t b = f.desk->openWindow(window(0, notes, {200, 100, 400, 300}, mainDesk1));
    f.desk->setWindowEntryOverride(a, Key::number, "12");
    f.desk->setWindowEntryOverride(b, Key::number, int64_t{1} << 40);
    EXPECT_EQ(f.ids(), (std::vector<uint32_t>{0, 0}));
}

TEST(WindowEnumerator, WindowsKeepTheListOrderAndFollowTheCurrentSpace) {
    Fixture f;
    const uint32_t back = f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk1));
    const uint32_t front = f.desk->openWindow(window(0, mail, {200, 150, 400, 300}, mainDesk1));
    const uint32_t other = f.desk->openWindow(window(0, mail, {200, 150, 400, 300}, mainDesk2));
    // The window opened last comes first, so the list runs from front to back. The window on the
    // second desktop is left out until that desktop is the current one.
    EXPECT_EQ(f.ids(), (std::vector<uint32_t>{front, back}));
    f.desk->switchSpace(mainDisplay, mainDesk2);
    EXPECT_EQ(f.ids(), (std::vector<uint32_t>{other}));
}

TEST(WindowEnumerator, WindowSplitBetweenDisplaysGoesToTheLargerShare) {
    Fixture f;
    // 60 % on the side display.
    const uint32_t id = f.desk->openWindow(window(0, notes, {1240, 100, 500, 300}, 0));
    const WindowInfo* w = f.find(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->displayID, sideDisplay);
}

TEST(WindowEnumerator, RawWindowsReplaceTheWindowServerList) {
    Fixture f;
    f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk1));
    // The entry has neither alpha nor layer and still passes, as in the table of window tests. Its
    // bundle id is not part of the entry either; it is found through the owner's process id.
    PlistValue::Dictionary entry{{Key::number, 77},
                                 {Key::ownerPID, mail},
                                 {Key::ownerName, "Mail"},
                                 {Key::bounds, Platform::WindowServer::boundsValue({10, 30, 300, 200})}};
    // The window opened above is missing from the result because the given list is used in place
    // of the server's. The string in the array is no dictionary and is skipped without harm to the
    // entry before it.
    const auto s = f.enumerator.makeSnapshot(true, PlistValue(PlistValue::Array{entry, PlistValue("junk")}));
    ASSERT_EQ(s.windows.size(), 1u);
    EXPECT_EQ(s.windows[0].windowID, 77u);
    EXPECT_EQ(s.windows[0].bundleID, "com.example.mail");
}

TEST(WindowEnumerator, UnavailableWindowListGivesNoWindowsAndASignatureOfTheFrontAppAlone) {
    Fixture f;
    f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk1));
    f.desk->setWindowListAvailable(false);
    const auto s = f.enumerator.makeSnapshot(true);
    EXPECT_TRUE(s.windows.empty());
    EXPECT_EQ(s.displays.size(), 2u);
    const int64_t before = f.enumerator.quickSignature();
    f.desk->openWindow(window(0, mail, {300, 100, 400, 300}, mainDesk1));
    // Puts Notes in front before comparing, so that the new Mail window is the only difference
    // from the first signature. With no list to read, that window must not show.
    f.desk->activateApp(notes);
    EXPECT_EQ(f.enumerator.quickSignature(), before);
    f.desk->activateApp(mail);
    EXPECT_NE(f.enumerator.quickSignature(), before);
}

// Traces the left edge: 100.2 and 100.9 both count as 100 and give one signature, 101.1 counts as
// 101 and gives another. Going back to 100.2 gives the first signature again, so it depends on the
// present state alone and not on the number of changes. A caller cannot learn of a new title from
// it.
TEST(WindowEnumerator, SignatureSeesWholePointMovesOnly) {
    Fixture f;
    const uint32_t id = f.desk->openWindow(window(0, notes, {100.2, 100, 400, 300}, mainDesk1, "One"));
    const int64_t base = f.enumerator.quickSignature();
    EXPECT_EQ(f.enumerator.quickSignature(), base);

    f.desk->setWindowTitle(id, "Two");
    EXPECT_EQ(f.enumerator.quickSignature(), base) << "title only";
    f.desk->moveWindow(id, {100.9, 100, 400, 300});
    EXPECT_EQ(f.enumerator.quickSignature(), base) << "within the same whole point";
    f.desk->moveWindow(id, {101.1, 100, 400, 300});
    EXPECT_NE(f.enumerator.quickSignature(), base) << "to the next whole point";
    f.desk->moveWindow(id, {100.2, 100, 400, 300});
    EXPECT_EQ(f.enumerator.quickSignature(), base) << "back";

    // Windows of other layers and their tests do not count; windows of layer 0 count whatever their size.
    const uint32_t tiny = f.desk->openWindow(window(0, mail, {5, 5, 10, 10}, mainDesk1));
    const int64_t withTiny = f.enumerator.quickSignature();
    // At 10 by 10 this window is too small for a snapshot, yet it changes the signature. A changed
    // signature therefore does not promise a changed snapshot.
    EXPECT_NE(withTiny, base);
    f.desk->setWindowEntryOverride(tiny, Key::layer, 25);
    EXPECT_EQ(f.enumerator.quickSignature(), base);
}

TEST(WindowEnumerator, BoundsBeyondAnyWholeNumberAreSafe) {
    Fixture f;
    const uint32_t id = f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Turning NaN, an infinity or 1e300 straight into an integer is undefined in C++, so such
    // bounds need handling before they go into the signature. No fixed value is expected, only the
    // same one when asked twice, and the window enters no snapshot.
    for (const auto& bounds :
         {PlistValue::Dictionary{{"X", nan}, {"Y", 0.0}, {"Width", 400.0}, {"Height", 300.0}},
          PlistValue::Dictionary{{"X", 0.0}, {"Y", -inf}, {"Width", inf}, {"Height", 1e300}}}) {
        f.desk->setWindowEntryOverride(id, Key::bounds, bounds);
        const int64_t signature = f.enumerator.quickSignature();
        EXPECT_EQ(f.enumerator.quickSignature(), signature);
        EXPECT_TRUE(f.ids().empty());
    }
}

TEST(WindowEnumerator, TheSignatureOfALookIsTheQuickSignatureOfWhatItRead) {
    using Platform::Sim::SimDesktop;
    Fixture f;
    EXPECT_FALSE(f.enumerator.lastLookSignature()) << "before any look";
    const uint32_t a = f.desk->openWindow(window(0, notes, {100.4, 100, 400, 300}, mainDesk1, "One"));
    const uint32_t b = f.desk->openWindow(window(0, mail, {1600, 100, 400, 300}, mainDesk1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The changes are applied one after another to the same desktop and are not undone, so each
    // look also carries the earlier ones. The odd values matter because both ways of computing the
    // signature must read them alike, including windows that the snapshot itself leaves out.
    const std::vector<std::pair<const char*, std::function<void(SimDesktop&)>>> changes{
        {"as opened", [](SimDesktop&) {}},
        {"moved within a point",
         [&](SimDesktop& d) {
             d.moveWindow(a, {100.9, 100, 400, 300});
         }},
        {"moved a point",
         [&](SimDesktop& d) {
             d.moveWindow(a, {101.5, 100, 400, 300});
         }},
        {"another app in front", [](SimDesktop& d) { d.activateApp(mail); }},
        {"a tiny window",
         [](SimDesktop& d) {
             d.openWindow(window(0, mail, {5, 5, 10, 10}, mainDesk1));
         }},
        {"another layer", [&](SimDesktop& d) { d.setWindowEntryOverride(b, Key::layer, 25); }},
        {"a fractional layer", [&](SimDesktop& d) { d.setWindowEntryOverride(b, Key::layer, -0.5); }},
        {"a number in words", [&](SimDesktop& d) { d.setWindowEntryOverride(a, Key::number, "seven"); }},
        {"bounds beyond numbers",
         [&](SimDesktop& d) {
             d.setWindowEntryOverride(
                 a, Key::bounds,
                 PlistValue::Dictionary{{"X", nan}, {"Y", 0.0}, {"Width", 1e300}, {"Height", 3.0}});
         }},
        {"no bounds", [&](SimDesktop& d) { d.setWindowEntryOverride(a, Key::bounds, PlistValue()); }},
        {"closed", [&](SimDesktop& d) { d.closeWindow(b); }},
    };
    std::optional<int64_t> previous;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(*f.desk);
        // The snapshot is not needed, but the look has to come first: lastLookSignature answers
        // for the list read here, while quickSignature below reads the list anew.
        f.enumerator.makeSnapshot(true);
        const auto signature = f.enumerator.lastLookSignature();
        ASSERT_TRUE(signature);
        EXPECT_EQ(*signature, f.enumerator.quickSignature());
        EXPECT_EQ(f.enumerator.lastLookSignature(), signature) << "asked again, unchanged";
        previous = signature;
    }
    f.desk->setWindowListAvailable(false);
    f.enumerator.makeSnapshot(true);
    // Earlier looks in this test did have a signature. A look without a list must clear it, or the
    // old one would pass for the present state.
    EXPECT_FALSE(f.enumerator.lastLookSignature()) << "a look that read no list";
}

// What a fresh enumerator, which has read nothing before, makes of the same desktop.
WindowSnapshot readAfresh(Desk& d) {
    // Having no kept windows, this enumerator must read them all, which makes its snapshot the
    // standard for the one that reuses them. It also adds to the count of entries built, so call
    // it outside a measured look.
    WindowEnumerator fresh(d->windowServer(), d->screens(), d->workspace(), d.dockDefaults);
    return fresh.makeSnapshot(true);
}

TEST(WindowEnumerator, AChangeAmongManyWindowsRebuildsOnlyThatWindow) {
    Fixture f;
    std::vector<uint32_t> ids;
    // The positions keep each window whole on the main display: the right edge reaches at most 699
    // + 300 = 999 of 1440, the bottom edge 499 + 200 = 699 of 900. None is filtered out, so
    // entries read and windows listed can both be 2000.
    for (int i = 0; i < 2000; ++i)
        ids.push_back(f.desk->openWindow(
            window(0, i % 2 ? notes : mail, {double(i % 700), double(i % 500), 300, 200}, mainDesk1)));
    // The entries the window server builds while `look` runs.
    auto reads = [&](const std::function<void()>& look) {
        // The counter only grows, so the cost of one look is the difference around it.
        const uint64_t before = f.desk->windowEntriesBuilt();
        look();
        return f.desk->windowEntriesBuilt() - before;
    };
    WindowSnapshot s;
    const auto snap = [&] { s = f.enumerator.makeSnapshot(true); };
    EXPECT_EQ(reads(snap), 2000u) << "the first look reads every window";
    ASSERT_EQ(s.windows.size(), 2000u);
    EXPECT_EQ(reads(snap), 0u) << "nothing changed, nothing read";

    f.desk->setWindowTitle(ids[700], "renamed");
    EXPECT_EQ(reads(snap), 1u);
    EXPECT_EQ(s, readAfresh(f));

    const uint32_t opened = f.desk->openWindow(window(0, notes, {40, 40, 300, 200}, mainDesk1));
    EXPECT_EQ(reads(snap), 1u);
    ASSERT_EQ(s.windows.size(), 2001u);
    EXPECT_EQ(s.windows.front().windowID, opened);
    EXPECT_EQ(s, readAfresh(f));

    // A closed window is noticed by its absence from the list, which takes no entry to be read.
    f.desk->closeWindow(opened);
    EXPECT_EQ(reads(snap), 0u);
    EXPECT_EQ(s.windows.size(), 2000u);
    EXPECT_EQ(s, readAfresh(f));

    // Most windows closed: those gone are forgotten, those left are still known.
    for (size_t i = 10; i < ids.size(); ++i)
        f.desk->closeWindow(ids[i]);
    EXPECT_EQ(reads(snap), 0u);
    ASSERT_EQ(s.windows.size(), 10u);
    EXPECT_EQ(reads(snap), 0u);
    EXPECT_EQ(s, readAfresh(f));
}

TEST(WindowEnumerator, AWindowThatChangedIsReadAgain) {
    using Platform::Sim::SimDesktop;
    struct Change {
        const char* name;
        std::function<void(SimDesktop&, uint32_t window)> apply;
        // Compared exactly, so reading too much fails as well as reading too little.
        uint64_t entriesRead; // the changed window's and those of the windows that came with it
    };
    // Of the eight windows opened below, six are on current desktops: four of Notes and two of
    // Mail. Showing the second main desktop reads its two windows, while the two on the side
    // display stay known. Hiding or minimizing only removes windows and reads none. Withholding
    // titles affects all six. A window made transparent is read once and then left out.
    const std::vector<Change> changes{
        {"title", [](SimDesktop& d, uint32_t w) { d.setWindowTitle(w, "renamed"); }, 1},
        {"frame",
         [](SimDesktop& d, uint32_t w) {
             d.moveWindow(w, {120, 130, 500, 300});
         },
         1},
        {"to the other display",
         [](SimDesktop& d, uint32_t w) {
             d.moveWindow(w, {1600, 100, 400, 300});
         },
         1},
        {"minimized", [](SimDesktop& d, uint32_t w) { d.minimizeWindow(w); }, 0},
        {"desktop shown", [](SimDesktop& d, uint32_t) { d.switchSpace(mainDisplay, mainDesk2); }, 2},
        {"app hidden", [](SimDesktop& d, uint32_t) { d.hideApp(mail); }, 0},
        {"made transparent", [](SimDesktop& d, uint32_t w) { d.setWindowEntryOverride(w, Key::alpha, 0.0); },
         1},
        {"titles withheld", [](SimDesktop& d, uint32_t) { d.setScreenRecordingGranted(false); }, 6},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        Fixture f;
        std::vector<uint32_t> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(f.desk->openWindow(
                window(0, notes, {100.0 + 30 * i, 100, 400, 300}, mainDesk1, "note " + std::to_string(i))));
        f.desk->openWindow(window(0, mail, {1500, 100, 400, 300}, sideDesk, "mail"));
        f.desk->openWindow(window(0, mail, {1700, 200, 400, 300}, sideDesk, "mail 2"));
        f.desk->openWindow(window(0, notes, {100, 100, 400, 300}, mainDesk2, "away"));
        f.desk->openWindow(window(0, mail, {200, 100, 400, 300}, mainDesk2, "away 2"));
        const WindowSnapshot before = f.enumerator.makeSnapshot(true);
        ASSERT_EQ(before.windows.size(), 6u);
        change.apply(*f.desk, ids[1]);
        // Taken after the change and just before the look. The comparison follows at once, because
        // the fresh enumerator and the full window list further down are not part of the cost
        // being measured.
        const uint64_t read = f.desk->windowEntriesBuilt();
        const WindowSnapshot after = f.enumerator.makeSnapshot(true);
        EXPECT_EQ(f.desk->windowEntriesBuilt() - read, change.entriesRead);
        EXPECT_NE(after, before) << "the change shows";
        EXPECT_EQ(after, readAfresh(f));
        // Passing in the server's full list goes around the kept windows, and must still give the
        // same snapshot.
        EXPECT_EQ(after, f.enumerator.makeSnapshot(
                             true, f.desk->windowServer().windowList(WindowEnumerator::listOptions)));
    }
}

TEST(WindowEnumerator, KeptWindowsFollowTheDisplaysAndLooksMadeInGivenBackStorageAreAsFresh) {
    using Platform::Sim::SimDesktop;
    Fixture f;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(f.desk->openWindow(window(0, i % 3 ? notes : mail, {double(20 * i), 100, 300, 200},
                                                mainDesk1, "window " + std::to_string(i))));
    // Off every display until one is plugged in where it lies.
    f.desk->openWindow(window(0, notes, {-600, 100, 300, 200}, mainDesk1, "off screen"));
    // Mostly off screen: on the main display until one is plugged in where most of it lies.
    f.desk->openWindow(window(0, notes, {-250, 300, 300, 200}, mainDesk1, "straddling"));
    struct Step {
        const char* name;
        std::function<void(SimDesktop&)> apply;
    };
    // The steps build on each other. They cover the ways a kept list can get out of step with the
    // desktop: windows shifted by one opened in front, a gap in the middle, a new order, and a
    // title that outgrows the storage given back.
    const std::vector<Step> steps{
        {"nothing", [](SimDesktop&) {}},
        {"one opened at the front",
         [](SimDesktop& d) {
             d.openWindow(window(0, mail, {60, 60, 300, 200}, mainDesk1, "new"));
         }},
        {"one closed in the middle", [&](SimDesktop& d) { d.closeWindow(ids[20]); }},
        {"one raised", [&](SimDesktop& d) { d.raiseWindow(ids[5]); }},
        {"a far longer title", [&](SimDesktop& d) { d.setWindowTitle(ids[30], std::string(300, 'x')); }},
        {"a display plugged in over some windows",
         [](SimDesktop& d) {
             // No window changes here, only the displays. The window at -600 now lies on a display
             // and enters the snapshot. The one from -250 to 50 has 250 points on the new display
             // against 50 on the main one, so its display must change although its entry did not.
             Platform::Sim::SimDisplay left;
             left.name = "Left";
             left.bounds = Rect{-1000, 0, 1000, 900};
             d.plugDisplay(left);
         }},
        {"that display gone", [](SimDesktop& d) { d.unplugDisplay(3); }},
        {"an app quit", [](SimDesktop& d) { d.quitApp(mail); }},
        {"all but one closed",
         [&](SimDesktop& d) {
             for (size_t i = 1; i < ids.size(); ++i)
                 d.closeWindow(ids[i]);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(*f.desk);
        WindowSnapshot s = f.enumerator.makeSnapshot(true);
        EXPECT_EQ(s, readAfresh(f));
        // Given back only after the comparison, since the move takes the windows out of the
        // snapshot. The next step's look then starts with windows from before its change, and
        // leftovers of them would show as a difference from the fresh one.
        f.enumerator.reuse(std::move(s.windows));
    }
}

TEST(WindowEnumerator, WindowsOfAnOlderSnapshotGivenBackAreNotTakenForTheLastOnes) {
    Fixture f;
    const uint32_t a = f.desk->openWindow(window(0, notes, {100, 100, 300, 200}, mainDesk1, "before"));
    f.desk->openWindow(window(0, mail, {200, 100, 300, 200}, mainDesk1, "other"));
    WindowSnapshot older = f.enumerator.makeSnapshot(true);
    f.desk->setWindowTitle(a, "after");
    WindowSnapshot newer = f.enumerator.makeSnapshot(true);
    // The storage given back still holds the title "before", while the enumerator's last look saw
    // "after". Taking these windows as up to date would bring the old title back.
    f.enumerator.reuse(std::move(older.windows));
    const WindowSnapshot next = f.enumerator.makeSnapshot(true);
    EXPECT_EQ(next, newer);
    EXPECT_EQ(next, readAfresh(f));
}

TEST(WindowEnumerator, UnchangedWindowsAreTakenOverFromTheSnapshotGivenBack) {
    Fixture f;
    std::vector<uint32_t> ids;
    // A string this long keeps its text on the heap, so its address survives a move of the window
    // and tells a window taken over from one built again. A short title could lie inside the
    // string object and would prove nothing.
    for (int i = 0; i < 50; ++i)
        ids.push_back(f.desk->openWindow(window(0, notes, {double(10 * i), 100, 300, 200}, mainDesk1,
                                                "a title too long to be stored inline")));
    // Where each window's title lies: a window taken over keeps its storage.
    auto places = [](const WindowSnapshot& s) {
        std::map<uint32_t, const char*> out;
        for (const auto& w : s.windows)
            out[w.windowID] = w.title->data();
        return out;
    };
    WindowSnapshot s = f.enumerator.makeSnapshot(true);
    for (const auto& step : std::vector<std::function<void()>>{
             [] {},
             [&] {
                 f.desk->openWindow(
                     window(0, notes, {5, 5, 300, 200}, mainDesk1, "a new window's long title"));
             },
             [&] { f.desk->closeWindow(ids[49]); },
             [&] { f.desk->setWindowTitle(ids[10], "another title too long to be stored inline"); }}) {
        step();
        // The addresses are noted before the windows are moved away, as the snapshot has none left
        // afterwards.
        const auto before = places(s);
        f.enumerator.reuse(std::move(s.windows));
        s = f.enumerator.makeSnapshot(true);
        // Equality comes first: keeping the storage counts for nothing if the contents are out of
        // date.
        ASSERT_EQ(s, readAfresh(f));
        size_t kept = 0;
        for (const auto& [id, at] : places(s))
            kept += before.contains(id) && before.at(id) == at;
        // Each step touches at most one window, so at most one may lie at a new place. After the
        // opening there are 51 windows and at least 50 must have kept their title's address.
        EXPECT_GE(kept, s.windows.size() - 1);
    }
}

} // namespace WindowEnumeratorTestFile
