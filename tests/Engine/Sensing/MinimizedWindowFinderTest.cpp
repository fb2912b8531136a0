/*
 * Drives a minimized-window finder over a simulated desktop and checks which minimized windows a
 * look reports, in what order, and which scans it starts. A look passes a snapshot of the desktop
 * through the finder; scans run apart from it, so their findings show up in a later look. Most
 * steps therefore go in a fixed order: change the desktop, advance the clock, look, let the scans
 * run, look again. A recorder notes each scan as full or as a set of apps, and a manual executor
 * can hold a result back while the desktop changes. The last tests call the scan directly, without
 * a finder.
 */
#include "Engine/Sensing/MinimizedWindowFinder.h"

#include <gtest/gtest.h>

#include <deque>

#include "Engine/Rules/MinimizedRestore.h"
#include "Engine/Sensing/AXObserverHub.h"
#include "Engine/Sensing/AppWatcherRegistry.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace MinimizedWindowFinderTestFile {

using namespace SimLook;
using Platform::ActivationPolicy;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Scanned = MinimizedWindowFinder::Scanned;

namespace {

constexpr int32_t mail = 101, notes = 102;
// W1 and W2 belong to Mail and W3 to Notes, so a scan of app 101 can confirm the first two and a
// scan of 102 only the third.
constexpr uint32_t w1 = 1001, w2 = 1002, w3 = 1003;

// W1 at x 100 and W2 at x 2100 lie on different displays, so the tests can tell whether a
// minimized window kept the display it was last seen on.
SimWorld mailAndNotes() {
    SimWorld world = twoDisplays();
    addApp(
        world, app(mail, "Mail"),
        {window(w1, mail, {100, 100, 800, 600}, "Inbox"), window(w2, mail, {2100, 100, 800, 600}, "Draft")});
    addApp(world, app(notes, "Notes"), {window(w3, notes, {300, 200, 500, 400}, "List")});
    return world;
}

/// Runs the work now and holds the completion until the test hands the result back.
struct ManualExecutor {
    struct Job {
        MinimizedWindowFinder::Work work;
        MinimizedWindowFinder::Completion completion;
        // Empty until the work has run, which is how complete() knows whether it still has to run
        // it.
        std::optional<std::vector<Scanned>> result;
    };
    std::deque<Job> jobs;
    // The returned function captures this, so the ManualExecutor has to outlive the finder. The
    // tests declare it first for that reason.
    MinimizedWindowFinder::Executor executor() {
        return [this](auto work, auto completion) {
            jobs.push_back({std::move(work), std::move(completion), {}});
        };
    }
    // Reads the apps now but leaves the job in the queue, so the desktop can change between the
    // reading and the delivery of its result.
    void runWork() { jobs.front().result = jobs.front().work(); }
    // Delivers the oldest job. After runWork() that is the stored result, however outdated;
    // otherwise the work runs at this moment.
    void complete() {
        // The job leaves the queue before its completion is called, because the completion can
        // start the next scan, which pushes a new job onto the same queue.
        Job job = std::move(jobs.front());
        jobs.pop_front();
        if (!job.result) job.result = job.work();
        job.completion(std::move(*job.result));
    }
};

// Members are destroyed in reverse order, so the finder goes first and the desktop, loop and clock
// it works with go last. Keep the declarations in this order.
struct Finder {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<DeskMode> mode;
    // Both settings are read through callbacks, so a test can flip them while a scan is in flight.
    bool enabled = true;
    bool onlyReal = true;
    std::vector<std::string> jobs; // "full" or "apps:<pid>,<pid>", in the order the scans ran
    // A scan is outstanding from its handover to the executor until its result comes back. A
    // maxOutstanding of 1 therefore shows that no two scans overlapped.
    int outstanding = 0, maxOutstanding = 0, finished = 0;
    std::shared_ptr<AXObserverHub> hub;
    std::unique_ptr<MinimizedWindowFinder> finder;

    explicit Finder(SimWorld world = mailAndNotes(), MinimizedWindowFinder::Executor executor = {},
                    bool withHub = false) {
        desk = std::make_unique<SimDesktop>(loop, clock, std::move(world));
        mode = std::make_unique<DeskMode>(*desk);
        // Without the hub options.observers stays null, and scans come from looks and the finder's
        // own timing instead of window events.
        if (withHub)
            hub = std::make_shared<AXObserverHub>(loop, MinimizedWindowFinder::scanQueue(loop), clock,
                                                  desk->workspace(), desk->accessibility(), mode->normal());
        MinimizedWindowFinder::Options options;
        options.isEnabled = [this] { return enabled; };
        options.onlyRealWindows = [this] { return onlyReal; };
        options.isTrusted = [this] { return desk->accessibility().isProcessTrusted(); };
        options.observers = hub;
        // Notes the job when the scan runs, not when it is asked for, so a held scan is missing
        // from jobs until it is released.
        options.scanner = [this](bool allApps, bool real, const std::optional<std::set<int32_t>>& pids) {
            std::string job = "full";
            if (pids) {
                job = "apps:";
                // The set iterates in ascending order, so the text does not depend on which app
                // was asked for first: Notes and Mail give "apps:101,102".
                for (const int32_t pid : *pids)
                    job += (job.back() == ':' ? "" : ",") + std::to_string(pid);
            }
            jobs.push_back(job);
            return MinimizedWindowFinder::liveScan(desk->workspace(), desk->accessibility(), nullptr, allApps,
                                                   real, pids, mode->normal());
        };
        // An empty executor argument selects the finder's background executor on the manual loop,
        // which the tests control with holdBackground and runBackground.
        auto inner = executor ? std::move(executor) : MinimizedWindowFinder::backgroundExecutor(loop);
        options.executor = [this, inner](auto work, auto completion) {
            maxOutstanding = std::max(maxOutstanding, ++outstanding);
            inner(std::move(work), [this, completion](std::vector<Scanned> result) {
                // Counted down before the completion is called, because the completion can start
                // the next scan at once. In the other order two scans in sequence would count as
                // overlapping.
                --outstanding;
                completion(std::move(result));
            });
        };
        finder = std::make_unique<MinimizedWindowFinder>(loop, clock, desk->workspace(),
                                                         &desk->accessibility(), std::move(options));
        finder->onScanFinished = [this] { ++finished; };
    }
    WindowSnapshot look() { return finder->apply(snapshot(*desk), clock.now()); }
    /// A look, then the scans it started run to their end.
    WindowSnapshot lookAndSettle() {
        // The snapshot is taken before the scans run, so it lacks what they find. Tests that need
        // the findings look once more.
        auto s = look();
        loop.runPending();
        return s;
    }
    std::optional<uint32_t> restorePick(const WindowSnapshot& s, int32_t pid) {
        std::vector<MinimizedRestore::Candidate> candidates;
        // Only windows of the given app compete. Each brings its minimize order along, which may
        // be absent.
        for (const auto& m : s.minimizedWindows)
            if (m.ownerPID == pid) candidates.push_back({m.windowID, m.minimizedOrder});
        return MinimizedRestore::pick(candidates);
    }
};

} // namespace

TEST(MinimizedWindowFinder, ListsMinimizedWindowsOnTheirLastDisplaysAndRestoresTheNewest) {
    Finder f;
    f.lookAndSettle();
    ASSERT_EQ(f.jobs, std::vector<std::string>{"full"});

    f.desk->minimizeWindow(w1);
    f.loop.advance(0.5);
    f.lookAndSettle(); // W1 vanished: its app is asked at once, well before the next full scan
    EXPECT_EQ(f.jobs.back(), "apps:101");
    f.loop.advance(0.5);
    f.lookAndSettle();
    f.desk->minimizeWindow(w2);
    f.loop.advance(0.5);
    // This look starts Mail's scan for W2, and the look after it is the one that contains the
    // answer.
    f.lookAndSettle();
    const WindowSnapshot s = f.lookAndSettle();

    const auto* m1 = findMinimized(s, w1);
    const auto* m2 = findMinimized(s, w2);
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->displayID, 1u);
    EXPECT_EQ(m2->displayID, 2u);
    EXPECT_EQ(m1->title, "Inbox");
    ASSERT_TRUE(m1->minimizedOrder && m2->minimizedOrder);
    // A later minimize gets the higher order, so W2 is the one to restore.
    EXPECT_LT(*m1->minimizedOrder, *m2->minimizedOrder);
    EXPECT_EQ(f.restorePick(s, mail), w2);
    EXPECT_EQ(f.maxOutstanding, 1);
}

// A full scan that read the apps before W2 was minimized finishes after the look that saw W2
// vanish. W2 must keep its last look until its app's own scan confirms it, or it loses its order
// and a click restores the older W1.
TEST(MinimizedWindowFinder, WindowMinimizedWhileAFullScanRunsKeepsItsOrder) {
    ManualExecutor manual;
    Finder f(mailAndNotes(), manual.executor());
    f.look();
    manual.complete(); // first full scan: nothing minimized
    f.desk->minimizeWindow(w1);
    f.loop.advance(0.5);
    f.look();
    manual.complete(); // Mail's scan finds W1
    // Two seconds bring the next full scan due. Without that wait the look would start none, and
    // there would be no outdated result to deliver.
    f.loop.advance(2.0);
    f.look();         // the periodic full scan starts...
    manual.runWork(); // ...and reads the apps while W2 is still on screen
    ASSERT_EQ(f.jobs.back(), "full");

    f.desk->minimizeWindow(w2);
    f.loop.advance(0.5);
    f.look(); // W2 vanished; Mail's scan waits for the running one
    // Delivers the list read before W2 was minimized, in which W2 is missing. Mail's waiting scan
    // then starts, which leaves exactly one job in the queue.
    manual.complete();
    ASSERT_EQ(manual.jobs.size(), 1u);
    manual.complete(); // Mail's scan finds W1 and W2

    const WindowSnapshot s = f.look();
    const auto* m1 = findMinimized(s, w1);
    const auto* m2 = findMinimized(s, w2);
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m2->displayID, 2u);
    ASSERT_TRUE(m2->minimizedOrder.has_value()) << "W2 lost its last look to the full scan's pruning";
    EXPECT_GT(*m2->minimizedOrder, *m1->minimizedOrder);
    EXPECT_EQ(f.restorePick(s, mail), w2);
}

// The scans are slow and run seldom: a window back on screen leaves the minimized list at the
// look that sees it, not at the next scan, whether a scan found it minimized or we minimized it.
TEST(MinimizedWindowFinder, WindowBackOnScreenIsNoLongerListedBeforeAnyScan) {
    ManualExecutor manual;
    Finder f(mailAndNotes(), manual.executor());
    f.look();
    manual.complete();
    f.desk->minimizeWindow(w1);
    f.loop.advance(0.5);
    f.look();
    manual.complete(); // Mail's scan finds W1
    // Taken while W3 is still on screen, since noteMinimized needs the window as it last looked
    // there.
    const WindowInfo info = *find(snapshot(*f.desk), w3);
    f.desk->minimizeWindow(w3);
    f.finder->noteMinimized(info, f.clock.now());
    f.loop.advance(0.5);
    WindowSnapshot s = f.look(); // Notes' scan is asked for and held back
    ASSERT_TRUE(findMinimized(s, w1));
    // W1 is listed from Mail's scan, W3 only from our own note, as no scan of Notes has delivered
    // yet. Both sources have to give way in the next look.
    ASSERT_TRUE(findMinimized(s, w3));

    f.desk->restoreWindow(w1);
    f.desk->restoreWindow(w3);
    f.loop.advance(0.5);
    s = f.look();
    EXPECT_TRUE(find(s, w1) && find(s, w3));
    EXPECT_FALSE(findMinimized(s, w1)) << "the scan's answer is older than the look";
    EXPECT_FALSE(findMinimized(s, w3)) << "our own minimize was undone";
    // Gone for good: minimized again without our doing, it waits for its app's scan.
    f.desk->minimizeWindow(w3);
    f.loop.advance(0.5);
    EXPECT_FALSE(findMinimized(f.look(), w3));
}

TEST(MinimizedWindowFinder, OwnMinimizeIsListedAtOnceAndDroppedAfterThreeSecondsUnlessConfirmed) {
    // Both runs take the same steps and differ only in whether Mail answers the scan that should
    // confirm the minimize.
    for (const bool appAnswers : {true, false}) {
        SCOPED_TRACE(appAnswers ? "the app confirms it" : "the app does not answer");
        Finder f;
        f.lookAndSettle();
        const WindowInfo info = *find(snapshot(*f.desk), w2);
        // Set after the first full scan has settled, so the failure affects only the confirming
        // scan and not the starting state.
        if (!appAnswers) f.desk->setAXBehaviour(mail, {Platform::Sim::SimAXBehaviour::Mode::failing});
        f.desk->minimizeWindow(w2);
        f.finder->noteMinimized(info, f.clock.now());

        WindowSnapshot s = f.look(); // no scan has run yet
        ASSERT_TRUE(findMinimized(s, w2));
        EXPECT_EQ(findMinimized(s, w2)->displayID, 2u);
        EXPECT_TRUE(findMinimized(s, w2)->minimizedOrder.has_value());
        f.loop.runPending();
        EXPECT_EQ(f.jobs.back(), "apps:101") << "the app is rescanned to confirm it";

        // At 2.9 s the window is listed in both runs. The next 0.1 s completes the three seconds,
        // after which only a confirmed window stays.
        f.loop.advance(2.9);
        s = f.lookAndSettle();
        EXPECT_TRUE(findMinimized(s, w2));
        f.loop.advance(0.1);
        s = f.lookAndSettle();
        // Counts the entries instead of looking for one, so a window listed twice, once from our
        // note and once from the scan, would fail too.
        const auto listed = std::count_if(s.minimizedWindows.begin(), s.minimizedWindows.end(),
                                          [](const auto& m) { return m.windowID == w2; });
        EXPECT_EQ(listed, appAnswers ? 1 : 0);
    }
}

TEST(MinimizedWindowFinder, RunsOneScanAtATimeAndCoalescesRequests) {
    Finder f;
    // Holding the background keeps the first scan unfinished, so the requests of the next two
    // looks have to wait behind it.
    f.loop.holdBackground(true);
    f.look(); // the first full scan is in flight
    EXPECT_TRUE(f.finder->isScanInFlight());
    f.desk->minimizeWindow(w1);
    f.look();
    f.desk->minimizeWindow(w3);
    f.look();
    // Releases the full scan and then the one that follows it. W1 asked for app 101 and W3 for app
    // 102, and both end up in a single job.
    f.loop.runBackground();
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "apps:101,102"}))
        << "the apps asked for meanwhile are scanned together, once";

    // A full scan that falls due while work waits wins over the waiting apps.
    f.loop.holdBackground(true);
    // W1 has to be back on screen and seen by a look, or the next minimize would not count as a
    // disappearance.
    f.desk->restoreWindow(w1);
    f.look();
    f.desk->minimizeWindow(w1);
    f.look(); // Mail's scan starts
    f.loop.advance(2.0);
    f.desk->minimizeWindow(w2);
    f.look(); // full due, with W2 waiting: queued behind the running scan
    f.loop.runBackground();
    // W2 adds no "apps:101" of its own at the end, because the full scan covers Mail as well.
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "apps:101,102", "apps:101", "full"}));
    EXPECT_EQ(f.maxOutstanding, 1);
    const auto s = f.look();
    EXPECT_TRUE(findMinimized(s, w1) && findMinimized(s, w2) && findMinimized(s, w3));
}

TEST(MinimizedWindowFinder, SpaceSwitchAsksNoApp) {
    SimWorld world = mailAndNotes();
    world.displays[0].spaces.push_back({12, "space-12", 0});
    // W3 is placed in Space 11, so switching display 1 to Space 12 takes it off screen without
    // minimizing or closing it.
    for (auto& w : world.windows)
        if (w.id == w3) w.space = 11;
    Finder f(world);
    f.lookAndSettle();
    f.desk->switchSpace(1, 12);
    f.loop.runPending(); // the Space notification arrives
    f.lookAndSettle();
    // W3 is gone from the screen, yet no app scan was added: the switch explains the
    // disappearance.
    EXPECT_EQ(f.jobs, std::vector<std::string>{"full"});

    // Back in Space 11, a look sees W3 on screen again. Only then can closing it count as a new
    // disappearance.
    f.desk->switchSpace(1, 11);
    f.loop.runPending();
    f.lookAndSettle();
    f.desk->closeWindow(w3);
    f.lookAndSettle();
    EXPECT_EQ(f.jobs.back(), "apps:102") << "the same disappearance without a Space switch asks the app";
}

TEST(MinimizedWindowFinder, ChangedSettingsDropTheRunningScanAndRescanEverything) {
    SimWorld world = mailAndNotes();
    // The floating subrole keeps W3 out of a scan for real windows only, so its listing depends on
    // the setting changed below.
    for (auto& w : world.windows)
        if (w.id == w3) w.subrole = "AXFloatingWindow";
    Finder f(world);
    f.desk->minimizeWindow(w3);
    f.loop.holdBackground(true);
    f.look();
    f.onlyReal = false; // while the scan runs
    f.loop.runBackground();
    // The second full scan follows without another look, so the changed setting is noticed when
    // the first scan ends.
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "full"}));
    const auto s = f.look();
    ASSERT_TRUE(findMinimized(s, w3)) << "a palette counts once only real windows are no longer asked for";
}

TEST(MinimizedWindowFinder, DisabledLeavesTheSnapshotAloneAndDropsLateResults) {
    Finder f;
    f.desk->minimizeWindow(w1);
    f.lookAndSettle();
    ASSERT_TRUE(findMinimized(f.look(), w1));

    f.enabled = false;
    const WindowSnapshot in = snapshot(*f.desk);
    // While disabled, apply has to return the snapshot exactly as it came in, although W1 was
    // listed just before.
    EXPECT_EQ(f.finder->apply(in, f.clock.now()), in);

    f.enabled = true;
    // With the background held, the new scan cannot deliver, so anything listed in the next look
    // would have to come from an old cache.
    f.loop.holdBackground(true);
    EXPECT_TRUE(f.look().minimizedWindows.empty()) << "the cache was emptied while disabled";
    f.desk->setAccessibilityTrusted(false);
    f.look();
    // The scan in flight is not counted yet, since jobs are noted when they run. Releasing it adds
    // the one expected entry.
    const auto jobsBefore = f.jobs.size();
    f.loop.runBackground();
    EXPECT_EQ(f.jobs.size(), jobsBefore + 1) << "the scan in flight ends, and nothing follows it";
    EXPECT_TRUE(f.look().minimizedWindows.empty());
}

TEST(MinimizedWindowFinder, ObserverHubTurnsWindowEventsIntoSingleAppScans) {
    Finder f(mailAndNotes(), {}, /*withHub*/ true);
    f.lookAndSettle(); // the hub reports Mail and Notes as it starts: single-app scans; the full one waits
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"apps:101", "apps:102"}));
    f.lookAndSettle();
    EXPECT_EQ(f.jobs.back(), "full");
    EXPECT_EQ(f.hub->book().attached, (std::set<int32_t>{mail, notes}));

    // Minimized with no look in between: the observer's event alone asks for Mail's scan.
    f.desk->minimizeWindow(w2);
    // Both counts are taken just before the event is delivered, so the checks below measure only
    // what the event caused.
    const auto scans = f.jobs.size();
    const int finished = f.finished;
    f.loop.runPending();
    EXPECT_EQ(f.jobs.size(), scans + 1);
    EXPECT_EQ(f.jobs.back(), "apps:101");
    EXPECT_EQ(f.finished, finished + 1) << "each finished scan tells the owner, who asks for a fresh look";
    const auto s = f.look();
    ASSERT_TRUE(findMinimized(s, w2));
    EXPECT_EQ(findMinimized(s, w2)->displayID, 2u);

    // The periodic full scan comes 30 s after the last one, not 2 s, while observers report events.
    auto fullScans = [&] { return std::count(f.jobs.begin(), f.jobs.end(), "full"); };
    // The clock has not been advanced in this test until now, so the look at 29 s must add no full
    // scan and the look at 30 s must add one.
    f.loop.advance(29);
    f.lookAndSettle();
    EXPECT_EQ(fullScans(), 1);
    f.loop.advance(1);
    f.lookAndSettle();
    EXPECT_EQ(fullScans(), 2);
}

// The scan behind the finder, on the simulated desktop.
namespace scanning {

// These hide the constants of the same name outside: 102 is Helper here, not Notes. No app with
// the pid of quit is ever added to the world.
constexpr int32_t self = 1, mail = 101, helper = 102, quit = 103;

// The title is derived from the id, so window 11 is called "W11".
SimWindow minimizedWindow(uint32_t id, int32_t pid, const std::string& subrole = "AXStandardWindow") {
    SimWindow w = window(id, pid, {100, 100, 640, 480}, "W" + std::to_string(id));
    w.subrole = subrole;
    w.minimized = true;
    return w;
}

// Each window stands for one case: 12 is a palette, 13 has an unreadable subrole, 14 an unreadable
// position, and 15 is not minimized. Windows 1 and 21 belong to accessory apps, the first of them
// to pid 1, which stands for this process.
SimWorld scanWorld() {
    SimWorld world = twoDisplays();
    SimWindow noSubrole = minimizedWindow(13, mail);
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

// Keeps the order of the scan, so the expected lists check order as well as content.
std::vector<uint32_t> ids(const std::vector<Scanned>& found) {
    std::vector<uint32_t> out;
    for (const auto& s : found)
        out.push_back(s.windowID);
    return out;
}

struct Scan {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimDesktop desk{loop, clock, scanWorld()};
    DeskMode mode{desk};
    // Without pids the scan covers the running apps that allApps lets in; with pids it covers only
    // those named.
    std::vector<Scanned> run(bool allApps, bool onlyReal,
                             std::optional<std::set<int32_t>> pids = std::nullopt) {
        return MinimizedWindowFinder::liveScan(desk.workspace(), desk.accessibility(), nullptr, allApps,
                                               onlyReal, pids, mode.normal());
    }
};

} // namespace scanning

TEST(MinimizedWindowFinder, LiveScanReportsMinimizedWindowsOfTheAppsInScope) {
    struct Row {
        const char* name;
        bool allApps, onlyReal;
        std::optional<std::set<int32_t>> pids;
        std::vector<uint32_t> want;
    };
    // The first row leaves out 12 as a palette, 15 as open, and 1 and 21 as windows of
    // accessories. Window 13 stays in: a subrole that cannot be read does not rule a window out.
    const Row rows[] = {
        {"regular apps, real windows", false, true, std::nullopt, {11, 13, 14}},
        {"a palette counts when not only real windows", false, false, std::nullopt, {11, 12, 13, 14}},
        {"accessories too, never this process", true, true, std::nullopt, {11, 13, 14, 21}},
        {"named apps; a quit one adds nothing",
         true,
         true,
         std::set<int32_t>{scanning::quit, scanning::helper, scanning::mail},
         {11, 13, 14, 21}},
    };
    scanning::Scan s;
    for (const auto& r : rows)
        EXPECT_EQ(scanning::ids(s.run(r.allApps, r.onlyReal, r.pids)), r.want) << r.name;

    // The same scope as the first row, which gives 11, 13, 14, so found[2] is the window without a
    // readable position.
    const auto found = s.run(false, true);
    EXPECT_EQ(found[0],
              (Scanned{11, scanning::mail, "Mail", "com.example.Mail", "W11", Rect{100, 100, 640, 480}}));
    EXPECT_EQ(found[2].frame, std::nullopt) << "a window whose position cannot be read has no frame";
}

TEST(MinimizedWindowFinder, LiveScanStopsWhenAccessibilityMayNotBeUsed) {
    scanning::Scan s;
    s.desk.setAccessibilityTrusted(false);
    EXPECT_TRUE(s.run(true, false).empty());
    // Access is granted again, so the second empty result can come only from the missing window ID
    // lookup.
    s.desk.setAccessibilityTrusted(true);
    s.desk.setWindowIDLookupAvailable(false);
    EXPECT_TRUE(s.run(true, false).empty()) << "windows that cannot be identified are not reported";
}

TEST(MinimizedWindowFinder, LiveScanWaitsForAHangingAppNoLongerThanTheTimeout) {
    scanning::Scan s;
    s.desk.setAXBehaviour(scanning::mail, {Platform::Sim::SimAXBehaviour::Mode::hanging});
    const double start = s.clock.uptime();
    // Mail contributes nothing, but the scan goes on to Helper after it instead of giving up.
    EXPECT_EQ(scanning::ids(s.run(true, true)), std::vector<uint32_t>{21});
    // The wait is one timeout in total, not one for each of Mail's windows. The clock is virtual,
    // so the difference can be checked this closely.
    EXPECT_NEAR(s.clock.uptime() - start, Platform::Accessibility::messagingTimeout, 1e-9);
}

} // namespace MinimizedWindowFinderTestFile
