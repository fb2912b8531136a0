/*
 * Checks which windows of a simulated desk the filter lets through, and what it remembers about
 * them between looks. A look goes from the desk through the enumerator's snapshot into
 * filter.apply, which asks Accessibility for subroles and removes windows known to be something
 * other than standard. The answers live in the filter's cache: known holds subroles, unknownSince
 * the time of a failed read. The time is passed in by hand, so the tests can stand just before or
 * exactly at the retry.
 */
#include "Engine/Sensing/RealWindowFilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Engine/SensingWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RealWindowFilterTestFile {

using namespace SensingWorld;
using Platform::AXError;

namespace {

// The filter's two questions read the switches through `this`, so a test can flip them between
// looks. For the same reason a fixture must stay where it was built: a copy's filter would still
// read the switches of the first one.
struct Fixture : Desk {
    bool enabled = true;
    bool trusted = true;
    WindowEnumerator enumerator{desk->windowServer(), desk->screens(), desk->workspace(), dockDefaults};
    RealWindowFilter filter{desk->accessibility(), [this] { return enabled; }, [this] { return trusted; }};

    // The window goes in with id 0, and the id to use from then on is the one openWindow returns.
    // All windows land on mainDesk1, each opened in front of the earlier ones.
    uint32_t open(int32_t pid, Rect frame, const char* subrole = "AXStandardWindow",
                  std::optional<std::string> title = {}) {
        auto w = window(0, pid, frame, mainDesk1, std::move(title));
        w.subrole = subrole;
        return desk->openWindow(w);
    }
    // One look at `now` seconds of wall-clock time: the ids that pass the filter.
    std::vector<uint32_t> look(double now) {
        std::vector<uint32_t> out;
        for (const auto& w : filter.apply(enumerator.makeSnapshot(true), now).windows)
            out.push_back(w.windowID);
        return out;
    }
};

} // namespace

TEST(RealWindowFilter, RemovesWindowsWhoseSubroleIsKnownAndNotStandard) {
    Fixture f;
    const uint32_t doc = f.open(notes, {100, 100, 600, 400});
    const uint32_t dialog = f.open(notes, {150, 150, 300, 200}, "AXDialog");
    const uint32_t floating = f.open(mail, {800, 100, 300, 300}, "AXFloatingWindow");
    const uint32_t other = f.open(mail, {200, 300, 600, 400});
    // The order is front to back: `other` was opened last and so comes before `doc`.
    EXPECT_EQ(f.look(1000), (std::vector<uint32_t>{other, doc}));
    // The cache keeps the subroles of removed windows too, which is what lets a later look drop
    // them without asking again.
    EXPECT_EQ(f.filter.cache().known.at(dialog), "AXDialog");
    EXPECT_EQ(f.filter.cache().known.at(floating), "AXFloatingWindow");

    // Later looks use what is known: even with Accessibility failing now, the dialog stays out.
    f.desk->setAXBehaviour(notes, {Platform::Sim::SimAXBehaviour::Mode::failing});
    EXPECT_EQ(f.look(1001), (std::vector<uint32_t>{other, doc}));
}

TEST(RealWindowFilter, WindowsKeepTheirOwnFateWhileOthersComeGoAndMove) {
    Fixture f;
    // Remembers what each window was opened as, so that the expected list never depends on the
    // filter's own answers.
    std::map<uint32_t, bool> isDialog;
    auto open = [&](bool dialog, double x) {
        const uint32_t id = f.open(notes, {x, 100, 300, 200}, dialog ? "AXDialog" : "AXStandardWindow");
        isDialog[id] = dialog;
        return id;
    };
    std::vector<uint32_t> ids;
    // Every third window is a dialog: ids[0], ids[3], ids[6] and ids[9]. That leaves 8 of the 12
    // to pass the first look. The steps below pick their windows by these indexes.
    for (int i = 0; i < 12; ++i)
        ids.push_back(open(i % 3 == 0, 10.0 * i));
    // The real windows of the current list, front to back.
    auto expected = [&] {
        std::vector<uint32_t> out;
        for (const auto& w : f.enumerator.makeSnapshot(true).windows)
            if (!isDialog.at(w.windowID)) out.push_back(w.windowID);
        return out;
    };
    // The steps build on each other and run in this order on one filter. They shift positions in
    // the list while the ids stay the same, so an answer remembered by position instead of by id
    // would land on the wrong window.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"first look", [] {}},
        {"a dialog opened at the front", [&] { open(true, 200); }},
        {"a window opened at the front", [&] { open(false, 210); }},
        {"one closed in the middle", [&] { f.desk->closeWindow(ids[6]); }},
        {"a dialog raised", [&] { f.desk->raiseWindow(ids[3]); }},
        {"the front one closed", [&] { f.desk->closeWindow(ids[3]); }},
        {"the back one closed", [&] { f.desk->closeWindow(ids[0]); }},
    };
    double now = 1000;
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        // The look comes one second after the previous one, with the cache carried over, so only
        // windows that are new in this step have an unknown subrole.
        EXPECT_EQ(f.look(now += 1), expected());
    }
}

TEST(RealWindowFilter, FailedReadKeepsTheWindowAndIsRetriedAtFiveSecondsNotBefore) {
    Fixture f;
    const uint32_t dialog = f.open(notes, {150, 150, 300, 200}, "AXDialog");
    // Only the subrole read of this one window fails; the app still answers other requests.
    f.desk->setWindowAXFailure(dialog, Platform::AXName::subrole, AXError::cannotComplete);
    // The window is a dialog, but as long as its subrole can't be read it is kept: a window is
    // removed on a known answer, not on a missing one.
    EXPECT_EQ(f.look(1000), std::vector<uint32_t>{dialog});
    EXPECT_EQ(f.filter.cache().unknownSince.at(dialog), 1000);

    f.desk->setWindowAXFailure(dialog, Platform::AXName::subrole, std::nullopt);
    EXPECT_EQ(f.look(1004.9), std::vector<uint32_t>{dialog}) << "not asked again before 5 s";
    // The look at 1004.9 must leave the time of the failed read at 1000. If each look moved it
    // forward, looks closer together than 5 s would put off the retry forever.
    EXPECT_EQ(f.filter.cache().unknownSince.at(dialog), 1000);
    EXPECT_TRUE(f.look(1005).empty()) << "asked again at 5 s";
    EXPECT_FALSE(f.filter.cache().unknownSince.contains(dialog));
}

TEST(RealWindowFilter, EmptySubroleCountsAsAFailedRead) {
    Fixture f;
    const uint32_t id = f.open(notes, {100, 100, 600, 400}, "");
    EXPECT_EQ(f.look(1000), std::vector<uint32_t>{id});
    // An empty string must not be stored as a subrole: it differs from AXStandardWindow, so the
    // window would be taken for a non-standard one and removed for good.
    EXPECT_FALSE(f.filter.cache().known.contains(id));
    EXPECT_TRUE(f.filter.cache().unknownSince.contains(id));
}

TEST(RealWindowFilter, OffOrUntrustedLeavesSnapshotAndCacheAlone) {
    // Each round has exactly one of the two conditions missing: first the filter is off but
    // trusted, then it is on but untrusted. Either is enough to stop it.
    for (const bool enabled : {false, true}) {
        Fixture f;
        f.enabled = enabled;
        f.trusted = !enabled;
        const uint32_t dialog = f.open(notes, {150, 150, 300, 200}, "AXDialog");
        const auto snapshot = f.enumerator.makeSnapshot(true);
        // The whole snapshot must come back equal, not just its windows.
        EXPECT_EQ(f.filter.apply(snapshot, 1000), snapshot);
        EXPECT_TRUE(f.filter.cache().known.empty());
        // Turning it on works from the next look.
        f.enabled = f.trusted = true;
        EXPECT_TRUE(f.look(1001).empty()) << dialog;
    }
}

TEST(RealWindowFilter, TrustFollowsTheGateAndIsNeverAssumed) {
    // The gate reads this variable by reference, so resetting it further down changes the answer
    // for a filter that already exists. It has to be declared before the gate and outlive it.
    std::optional<OperatingMode> chosen = OperatingMode::strict;
    auto gate =
        std::make_shared<const OperatingModePolicy::Gate>([&] { return chosen; }, [] { return true; });
    Fixture f;
    RealWindowFilter filter(
        f.desk->accessibility(), [] { return true; }, OperatingModePolicy::normalCheck(gate));
    RealWindowFilter withoutGate(f.desk->accessibility(), [] { return true; });
    f.open(notes, {150, 150, 300, 200}, "AXDialog");
    // In strict mode the check says no, so the dialog is kept. After the reset the same filter
    // removes it on its next apply.
    EXPECT_EQ(filter.apply(f.enumerator.makeSnapshot(true), 1000).windows.size(), 1u);
    chosen.reset();
    EXPECT_TRUE(filter.apply(f.enumerator.makeSnapshot(true), 1001).windows.empty());
    EXPECT_EQ(withoutGate.apply(f.enumerator.makeSnapshot(true), 1002).windows.size(), 1u)
        << "without a gate nothing is asked through Accessibility";
}

TEST(RealWindowFilter, CacheFollowsTheWindowsOnScreen) {
    Fixture f;
    const uint32_t dialog = f.open(notes, {150, 150, 300, 200}, "AXDialog");
    // This window is a standard one whose read fails, so the two windows fill one half of the
    // cache each: the dialog goes to known, this one to unknownSince.
    const uint32_t failing = f.open(mail, {500, 150, 300, 200});
    f.desk->setWindowAXFailure(failing, Platform::AXName::subrole, AXError::cannotComplete);
    f.look(1000);
    ASSERT_TRUE(f.filter.cache().known.contains(dialog));
    ASSERT_TRUE(f.filter.cache().unknownSince.contains(failing));
    f.desk->minimizeWindow(dialog);
    f.desk->closeWindow(failing);
    f.look(1001);
    // Minimizing and closing both take a window off the screen list, and its record goes with it.
    // Without this the cache would grow with each window ever seen.
    EXPECT_TRUE(f.filter.cache().known.empty());
    EXPECT_TRUE(f.filter.cache().unknownSince.empty());
}

TEST(RealWindowFilter, FallsBackToFrameAndTitleWithoutTheWindowIdLookup) {
    Fixture f;
    f.desk->setWindowIDLookupAvailable(false);
    // The two windows differ in both frame and title, which is enough to match each one to its
    // Accessibility counterpart when ids can't be looked up.
    const uint32_t doc = f.open(notes, {100, 100, 600, 400}, "AXStandardWindow", "Doc");
    const uint32_t palette = f.open(notes, {800, 100, 300, 300}, "AXFloatingWindow", "Tools");
    EXPECT_EQ(f.look(1000), std::vector<uint32_t>{doc});
    EXPECT_EQ(f.filter.cache().known.at(palette), "AXFloatingWindow");
}

TEST(RealWindowFilter, TwoUntitledWindowsAtOneFrameStayUnresolvedWithoutTheLookup) {
    Fixture f;
    f.desk->setWindowIDLookupAvailable(false);
    f.desk->setScreenRecordingGranted(false); // no titles in the window list either
    const uint32_t a = f.open(notes, {100, 100, 600, 400}, "AXDialog");
    const uint32_t b = f.open(notes, {100, 100, 600, 400}, "AXDialog");
    const auto ids = f.look(1000);
    // Both are dialogs, but with the same frame and no title nothing tells which answer belongs to
    // which id. Neither is guessed: both stay in the list and are noted as unknown.
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_TRUE(f.filter.cache().unknownSince.contains(a));
    EXPECT_TRUE(f.filter.cache().unknownSince.contains(b));
}

TEST(RealWindowFilter, HangingAppCostsAtMostTheMessagingTimeoutPerRequest) {
    Fixture f;
    const uint32_t a = f.open(notes, {100, 100, 600, 400});
    const uint32_t b = f.open(notes, {200, 200, 600, 400});
    f.desk->setAXBehaviour(notes, {Platform::Sim::SimAXBehaviour::Mode::hanging});
    // Measured on the desk's simulated clock. Two windows of one app must not cost two timeouts;
    // the 1e-9 only absorbs rounding in the subtraction.
    const double before = f.clock.uptime();
    const auto ids = f.look(1000);
    // One window-list request of the app; it fails, so nothing else is asked.
    EXPECT_LE(f.clock.uptime() - before, Platform::Accessibility::messagingTimeout + 1e-9);
    EXPECT_EQ(ids.size(), 2u);
    // One failed request of the app marks both its windows as unknown, so both are kept.
    EXPECT_TRUE(f.filter.cache().unknownSince.contains(a));
    EXPECT_TRUE(f.filter.cache().unknownSince.contains(b));
}

TEST(RealWindowFilter, KeepsSkippedWindowsAndEmptiesTheMinimizedList) {
    Fixture f;
    f.open(notes, {150, 150, 300, 200}, "AXDialog");
    auto snapshot = f.enumerator.makeSnapshot(true);
    snapshot.skippedWindows.push_back(SkippedWindow{9, 1, "x", {}, Rect{}, "earlier"});
    snapshot.minimizedWindows.push_back(MinimizedWindowInfo{});
    const auto out = f.filter.apply(snapshot, 1000);
    EXPECT_TRUE(out.windows.empty());
    // The skipped list passes through as it was: the earlier entry stays, and the dialog removed
    // just now is not added to it.
    EXPECT_EQ(out.skippedWindows, snapshot.skippedWindows);
    // The entry put in above is dropped. In the pipeline the minimized stage comes after this
    // filter, so it starts from an empty list.
    EXPECT_TRUE(out.minimizedWindows.empty());
    EXPECT_EQ(out.displays, snapshot.displays);
}

} // namespace RealWindowFilterTestFile
