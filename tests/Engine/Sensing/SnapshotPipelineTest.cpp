#include "Engine/Sensing/SnapshotPipeline.h"

#include <gtest/gtest.h>

#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/RealWindowFilter.h"
#include "Engine/SensingWorld.h"

using namespace SensingWorld;

namespace {

struct Fixture : Desk {
    WindowEnumerator enumerator{desk->windowServer(), desk->screens(), desk->workspace(), dockDefaults};
    RealWindowFilter filter{desk->accessibility(), [] { return true; }, [] { return true; }};
    bool normalAppsOnly = true;
    std::vector<double> minimizedDates;

    // The stages capture `this`, so a maker must not be used after its fixture is gone.
    SnapshotPipeline::Maker maker() {
        return SnapshotPipeline::compose(
            enumerator, clock,
            {[this] { return normalAppsOnly; },
             [this](const WindowSnapshot& s, double now) { return filter.apply(s, now); },
             [this](const WindowSnapshot& s, double now) {
                 minimizedDates.push_back(now);
                 WindowSnapshot out = s;
                 // Takes the minimized windows straight from the simulated world, so this stage
                 // makes no Accessibility requests of its own.
                 for (const auto& w : desk->world().windows)
                     if (w.minimized)
                         out.minimizedWindows.push_back({w.id, w.pid, "", {}, {}, {}, mainDisplay, {}});
                 return out;
             }});
    }
};

std::vector<uint32_t> ids(const WindowSnapshot& s) {
    std::vector<uint32_t> out;
    for (const auto& w : s.windows)
        out.push_back(w.windowID);
    return out;
}

} // namespace

TEST(SnapshotPipeline, OnlyRealWindowsOfRegularAppsReachTheSnapshot) {
    Fixture f;
    auto doc = window(0, notes, {100, 100, 600, 400}, mainDesk1, "Doc");
    auto dialog = window(0, notes, {200, 200, 300, 200}, mainDesk1, "Save");
    dialog.subrole = "AXDialog";
    auto palette = window(0, mail, {900, 100, 40, 300}, mainDesk1, "Tools"); // 40 pt wide
    palette.subrole = "AXFloatingWindow";
    auto clear = window(0, mail, {300, 300, 500, 400}, mainDesk1);
    clear.alpha = 0;
    auto accessory = window(0, helper, {1600, 200, 500, 400}, sideDesk);
    auto minimized = window(0, mail, {100, 500, 400, 300}, mainDesk1);
    minimized.minimized = true;
    const uint32_t docID = f.desk->openWindow(doc);
    // Each of these has a reason to stay out: the dialog and the palette have non-standard
    // subroles, one window is fully transparent, one belongs to an accessory app and one is
    // minimized. The check for 0 makes sure they really were opened; otherwise their absence would
    // prove nothing.
    for (const auto& w : {dialog, palette, clear, accessory, minimized})
        ASSERT_NE(f.desk->openWindow(w), 0u);

    const auto snapshot = f.maker()();
    EXPECT_EQ(ids(snapshot), std::vector<uint32_t>{docID});
    // The minimized window is missing from the window list but shows up here, added by the last
    // stage.
    ASSERT_EQ(snapshot.minimizedWindows.size(), 1u);
    EXPECT_EQ(snapshot.displays.size(), 2u);

    // With every app asked for, the accessory's window enters; the rest stay out.
    f.normalAppsOnly = false;
    // The two are the document and the accessory app's window.
    EXPECT_EQ(f.maker()().windows.size(), 2u);
}

TEST(SnapshotPipeline, EachStageGetsTheDateOfItsOwnStart) {
    Fixture f;
    f.desk->openWindow(window(0, notes, {100, 100, 600, 400}, mainDesk1));
    // The slow app makes the filter stage use up simulated time, which is what separates the two
    // stages' dates. With one date read for the whole run, the difference below would be 0.
    f.desk->setAXBehaviour(notes, {Platform::Sim::SimAXBehaviour::Mode::slow, {}, 10.0});
    const double start = f.clock.now();
    f.maker()();
    ASSERT_EQ(f.minimizedDates.size(), 1u);
    // The filter's request waited for the timeout; the minimized stage sees the later date.
    EXPECT_DOUBLE_EQ(f.minimizedDates[0] - start, Platform::Accessibility::messagingTimeout);
}

TEST(SnapshotPipeline, SampleBarsSeeDisplaysOnly) {
    Fixture f;
    f.desk->openWindow(window(0, notes, {100, 100, 600, 400}, mainDesk1));
    const auto snapshot = SnapshotPipeline::sampleBars(f.enumerator)();
    // A window is open on the desk, so an empty list here shows that it was left out and not that
    // there was none.
    EXPECT_TRUE(snapshot.windows.empty());
    EXPECT_TRUE(snapshot.minimizedWindows.empty());
    EXPECT_EQ(snapshot.displays, f.enumerator.currentDisplays().displays);
    EXPECT_EQ(snapshot.dockDetection, DockDetectionMethod::foundByReservedSpace);
}

TEST(SnapshotPipeline, MinimizedWindowFinderFillsTheMinimizedList) {
    Desk d;
    WindowEnumerator enumerator(d->windowServer(), d->screens(), d->workspace(), d.dockDefaults);
    RealWindowFilter filter(
        d->accessibility(), [] { return true; }, [] { return true; });
    MinimizedWindowFinder::Options options;
    options.isEnabled = [] { return true; };
    options.isTrusted = [] { return true; };
    MinimizedWindowFinder finder(d.loop, d.clock, d->workspace(), &d->accessibility(), options);
    // The first entry, the question about normal apps, is left empty; the maker works without it.
    const auto make = SnapshotPipeline::compose(
        enumerator, d.clock,
        {{},
         [&](const WindowSnapshot& s, double now) { return filter.apply(s, now); },
         [&](const WindowSnapshot& s, double now) { return finder.apply(s, now); }});
    const uint32_t doc = d->openWindow(window(0, notes, {1600, 100, 600, 400}, sideDesk, "Doc"));
    d.loop.runPending();
    EXPECT_TRUE(make().minimizedWindows.empty());
    d.loop.runPending(); // the scan the first look started
    // The finished scan saw the window while it was open. Only a new scan can find it minimized,
    // so time has to pass before the next look.
    d->minimizeWindow(doc);
    d.loop.advance(3.0); // the next full scan is due 2 s after the last one
    // This look's result is ignored: it is made to start the scan, which runs in the runPending
    // after it. The look after that is the first that can show what the scan found.
    make();
    d.loop.runPending();
    const auto snapshot = make();
    EXPECT_TRUE(snapshot.windows.empty());
    ASSERT_EQ(snapshot.minimizedWindows.size(), 1u);
    EXPECT_EQ(snapshot.minimizedWindows[0].windowID, doc);
    // The window was opened on the side display's desktop and is still assigned to that display
    // once minimized.
    EXPECT_EQ(snapshot.minimizedWindows[0].displayID, sideDisplay);
}
