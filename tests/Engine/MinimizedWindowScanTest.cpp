// The scan behind the minimized-window finder: MinimizedWindowFinder::liveScan on the simulated desktop.
#include <gtest/gtest.h>

#include "Engine/MinimizedWindowFinder.h"
#include "SimLook.h"

using namespace SimLook;
using Platform::ActivationPolicy;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Scanned = MinimizedWindowFinder::Scanned;

namespace {

// The scan is expected to leave out self (1) even when accessory apps are in scope. No app with
// pid 103 is added to the world below, so quit names a process that is not running.
constexpr int32_t self = 1, mail = 101, helper = 102, quit = 103;

// The title is built from the id, so window 11 is called "W11"; the full-record comparison below
// relies on that.
SimWindow minimizedWindow(uint32_t id, int32_t pid, const std::string& subrole = "AXStandardWindow") {
    SimWindow w = window(id, pid, {100, 100, 640, 480}, "W" + std::to_string(id));
    w.subrole = subrole;
    w.minimized = true;
    return w;
}

// Mail holds one window for each outcome: 11 is plain, 12 has a floating subrole, 13 fails its
// subrole read, 14 fails its position read and 15 is open. Changing this set changes every
// expected list below.
SimWorld scanWorld() {
    SimWorld world = twoDisplays();
    SimWindow noSubrole = minimizedWindow(13, mail);
    // A failed subrole read does not disqualify a window: 13 is still expected when only real
    // windows are asked for.
    noSubrole.axFailures["AXSubrole"] = Platform::AXError::cannotComplete;
    SimWindow noPosition = minimizedWindow(14, mail);
    noPosition.axFailures["AXPosition"] = Platform::AXError::cannotComplete;
    addApp(world, app(self, "Tavrelin", ActivationPolicy::accessory), {minimizedWindow(1, self)});
    addApp(world, app(mail, "Mail"),
           {minimizedWindow(11, mail), minimizedWindow(12, mail, "AXFloatingWindow"), noSubrole, noPosition,
            window(15, mail, {0, 0, 300, 300}, "open")});
    addApp(world, app(helper, "Helper", ActivationPolicy::accessory), {minimizedWindow(21, helper)});
    return world;
}

// Keeps the scan's order, so comparing the ids also checks the order of the report.
std::vector<uint32_t> ids(const std::vector<Scanned>& found) {
    std::vector<uint32_t> out;
    for (const auto& s : found)
        out.push_back(s.windowID);
    return out;
}

// Members are initialised in declaration order: the loop needs the clock, the desktop needs both,
// and the trust object needs the desktop. Reordering them would use an object before it exists.
struct Scan {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimDesktop desk{loop, clock, scanWorld()};
    TrustFromDesk trust{desk};
    std::vector<Scanned> run(bool allApps, bool onlyReal,
                             std::optional<std::set<int32_t>> pids = std::nullopt) {
        return MinimizedWindowFinder::liveScan(desk.workspace(), desk.accessibility(), nullptr, allApps,
                                               onlyReal, pids);
    }
};

} // namespace

TEST(MinimizedWindowFinder, LiveScanReportsMinimizedWindowsOfTheAppsInScope) {
    struct Row {
        const char* name;
        bool allApps, onlyReal;
        std::optional<std::set<int32_t>> pids;
        std::vector<uint32_t> want;
    };
    const Row rows[] = {
        {"regular apps, real windows", false, true, std::nullopt, {11, 13, 14}},
        {"a palette counts when not only real windows", false, false, std::nullopt, {11, 12, 13, 14}},
        {"accessories too, never this process", true, true, std::nullopt, {11, 13, 14, 21}},
        {"named apps; a quit one adds nothing",
         true,
         true,
         std::set<int32_t>{quit, helper, mail},
         {11, 13, 14, 21}},
    };
    // One desktop serves all rows, so no row's result may depend on the scans before it.
    Scan s;
    for (const auto& r : rows)
        EXPECT_EQ(ids(s.run(r.allApps, r.onlyReal, r.pids)), r.want) << r.name;

    // With regular apps and real windows the order is 11, 13, 14, so index 0 is the plain window
    // and index 2 the one without a readable position.
    const auto found = s.run(false, true);
    EXPECT_EQ(found[0], (Scanned{11, mail, "Mail", "com.example.Mail", "W11", Rect{100, 100, 640, 480}}));
    EXPECT_EQ(found[2].frame, std::nullopt) << "a window whose position cannot be read has no frame";
}

TEST(MinimizedWindowFinder, LiveScanStopsWhenAccessibilityMayNotBeUsed) {
    Scan s;
    s.desk.setAccessibilityTrusted(false);
    EXPECT_TRUE(s.run(true, false).empty());
    // Trust is given back first, so the second empty result can come only from the window ID
    // lookup.
    s.desk.setAccessibilityTrusted(true);
    s.desk.setWindowIDLookupAvailable(false);
    EXPECT_TRUE(s.run(true, false).empty()) << "windows that cannot be identified are not reported";
}

TEST(MinimizedWindowFinder, LiveScanWaitsForAHangingAppNoLongerThanTheTimeout) {
    Scan s;
    s.desk.setAXBehaviour(mail, {Platform::Sim::SimAXBehaviour::Mode::hanging});
    const double start = s.clock.uptime();
    // Mail's windows are all lost, while the accessory app that still answers keeps its window 21.
    EXPECT_EQ(ids(s.run(true, true)), std::vector<uint32_t>{21});
    // Mail has five windows, yet the whole scan costs a single messaging timeout: the wait is not
    // repeated for each window or attribute.
    EXPECT_NEAR(s.clock.uptime() - start, Platform::Accessibility::messagingTimeout, 1e-9);
}
