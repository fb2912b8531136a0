/*
 * Checks how minimized windows are found and added to a snapshot of the desktop. Each look passes
 * a snapshot to apply, which returns it with the known minimized windows and may start a scan of
 * all apps or of those whose windows vanished. A scan's result therefore appears only in a later
 * look. The tests control when the scan reads the apps and when its result arrives, because the
 * order of these steps decides whether a window keeps its last display and its place in the
 * restore order.
 */
#include "Engine/MinimizedWindowFinder.h"

#include <gtest/gtest.h>

#include <deque>

#include "Engine/MinimizedRestore.h"
#include "SimLook.h"

using namespace SimLook;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Scanned = MinimizedWindowFinder::Scanned;

namespace {

constexpr int32_t mail = 101, notes = 102;
constexpr uint32_t w1 = 1001, w2 = 1002, w3 = 1003;

// Mail has one window on each display, W2 lying at x 2100 on the second, and Notes has one window
// on the first. This lets the tests tell displays apart within one app and apps apart on one
// display.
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
    // The result stays empty until the work has run, which is how complete knows whether it still
    // has to run it.
    struct Job {
        MinimizedWindowFinder::Work work;
        MinimizedWindowFinder::Completion completion;
        std::optional<std::vector<Scanned>> result;
    };
    std::deque<Job> jobs;
    // The executor keeps a pointer to this object, so a test must declare it before the Finder
    // that uses it and so destroy it afterwards.
    MinimizedWindowFinder::Executor executor() {
        return [this](auto work, auto completion) {
            jobs.push_back({std::move(work), std::move(completion), {}});
        };
    }
    // Reads the apps now but delivers nothing, so the desktop can change between the reading and
    // the arrival of the result. There must be a job waiting.
    void runWork() { jobs.front().result = jobs.front().work(); }
    void complete() {
        // The job is taken off the queue before its completion runs, since the completion may
        // start the next scan and push a new job onto the same queue.
        Job job = std::move(jobs.front());
        jobs.pop_front();
        if (!job.result) job.result = job.work();
        job.completion(std::move(*job.result));
    }
};

// A simulated desktop with the finder connected to it, plus a record of the scans. The options
// read the enabled and onlyReal flags at each call, so a test can change them midway. The finder
// is declared last and is destroyed first, before the desktop, clock and loop it refers to.
struct Finder {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<TrustFromDesk> trust;
    bool enabled = true;
    bool onlyReal = true;
    std::vector<std::string> jobs; // "full" or "apps:<pid>,<pid>", in the order the scans ran
    int outstanding = 0, maxOutstanding = 0, finished = 0;
    std::unique_ptr<MinimizedWindowFinder> finder;

    explicit Finder(SimWorld world = mailAndNotes(), MinimizedWindowFinder::Executor executor = {},
                    std::shared_ptr<AppChangeSource> observers = nullptr) {
        desk = std::make_unique<SimDesktop>(loop, clock, std::move(world));
        trust = std::make_unique<TrustFromDesk>(*desk);
        MinimizedWindowFinder::Options options;
        options.isEnabled = [this] { return enabled; };
        options.onlyRealWindows = [this] { return onlyReal; };
        options.isTrusted = [this] { return desk->accessibility().isProcessTrusted(); };
        options.observers = std::move(observers);
        // Notes the request and then performs the real scan on the simulated desktop. The pids
        // come from a std::set and are listed in ascending order, so the text does not depend on
        // which window vanished first.
        options.scanner = [this](bool allApps, bool real, const std::optional<std::set<int32_t>>& pids) {
            std::string job = "full";
            if (pids) {
                job = "apps:";
                for (const int32_t pid : *pids)
                    job += (job.back() == ':' ? "" : ",") + std::to_string(pid);
            }
            jobs.push_back(job);
            return MinimizedWindowFinder::liveScan(desk->workspace(), desk->accessibility(), nullptr, allApps,
                                                   real, pids);
        };
        // Without an executor from the test, scans run in the loop's background, where they can be
        // held back.
        auto inner = executor ? std::move(executor) : MinimizedWindowFinder::backgroundExecutor(loop);
        // A scan counts as outstanding from the moment it is handed over until its result comes
        // back, so a maximum of 1 means that no two scans ever overlapped.
        options.executor = [this, inner](auto work, auto completion) {
            maxOutstanding = std::max(maxOutstanding, ++outstanding);
            inner(std::move(work), [this, completion](std::vector<Scanned> result) {
                // The count goes down before the completion is called, because the completion may
                // start the next scan at once and that one would otherwise look like a second scan
                // in parallel.
                --outstanding;
                completion(std::move(result));
            });
        };
        finder = std::make_unique<MinimizedWindowFinder>(loop, clock, desk->workspace(),
                                                         &desk->accessibility(), std::move(options));
        finder->onScanFinished = [this] { ++finished; };
    }
    // Takes a fresh snapshot and passes it through the finder at the current virtual time. Scans
    // started by it are not waited for.
    WindowSnapshot look() { return finder->apply(snapshot(*desk), clock.now()); }
    /// A look, then the scans it started run to their end.
    WindowSnapshot lookAndSettle() {
        auto s = look();
        loop.runPending();
        return s;
    }
    // Chooses the window a click on the app would restore, using only that app's minimized windows
    // and the order the finder gave them.
    std::optional<uint32_t> restorePick(const WindowSnapshot& s, int32_t pid) {
        std::vector<MinimizedRestore::Candidate> candidates;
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
    f.lookAndSettle();
    // The look before this one started the scan that finds W2; only this one can show its result.
    const WindowSnapshot s = f.lookAndSettle();

    const auto* m1 = findMinimized(s, w1);
    const auto* m2 = findMinimized(s, w2);
    ASSERT_TRUE(m1 && m2);
    // A minimized window is no longer on screen, so its display is the one it was last seen on: 1
    // for W1 and 2 for W2.
    EXPECT_EQ(m1->displayID, 1u);
    EXPECT_EQ(m2->displayID, 2u);
    EXPECT_EQ(m1->title, "Inbox");
    ASSERT_TRUE(m1->minimizedOrder && m2->minimizedOrder);
    // A higher order means minimized later, which is why the pick below returns W2.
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
    // Two seconds are enough for a full scan to fall due again.
    f.loop.advance(2.0);
    f.look();         // the periodic full scan starts...
    manual.runWork(); // ...and reads the apps while W2 is still on screen
    ASSERT_EQ(f.jobs.back(), "full");

    f.desk->minimizeWindow(w2);
    f.loop.advance(0.5);
    f.look(); // W2 vanished; Mail's scan waits for the running one
    // This full scan read the apps before W2 was minimized, so its result does not contain W2.
    // Treating that as proof that the window is gone would erase its display and order.
    manual.complete();
    // The request for Mail had been waiting and starts once the full scan is done, as the only
    // job.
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

TEST(MinimizedWindowFinder, OwnMinimizeIsListedAtOnceAndDroppedAfterThreeSecondsUnlessConfirmed) {
    for (const bool appAnswers : {true, false}) {
        SCOPED_TRACE(appAnswers ? "the app confirms it" : "the app does not answer");
        Finder f;
        f.lookAndSettle();
        // The window's details are taken while it is still on screen; after the minimize a
        // snapshot would no longer find it.
        const WindowInfo info = *find(snapshot(*f.desk), w2);
        // Queries to Mail now fail, so its scan can neither confirm nor deny the window.
        if (!appAnswers) f.desk->setAXBehaviour(mail, {Platform::Sim::SimAXBehaviour::Mode::failing});
        f.desk->minimizeWindow(w2);
        // Tells the finder directly that this window has just been minimized, so it need not wait
        // for a scan to list it.
        f.finder->noteMinimized(info, f.clock.now());

        WindowSnapshot s = f.look(); // no scan has run yet
        ASSERT_TRUE(findMinimized(s, w2));
        EXPECT_EQ(findMinimized(s, w2)->displayID, 2u);
        EXPECT_TRUE(findMinimized(s, w2)->minimizedOrder.has_value());
        f.loop.runPending();
        EXPECT_EQ(f.jobs.back(), "apps:101") << "the app is rescanned to confirm it";

        // At 2.9 seconds the entry stays in both cases. The next 0.1 makes it exactly 3, where an
        // unconfirmed entry is dropped.
        f.loop.advance(2.9);
        s = f.lookAndSettle();
        EXPECT_TRUE(findMinimized(s, w2));
        f.loop.advance(0.1);
        s = f.lookAndSettle();
        // The entries are counted rather than looked up, because a window known both from the note
        // and from the scan must be listed once and not twice.
        const auto listed = std::count_if(s.minimizedWindows.begin(), s.minimizedWindows.end(),
                                          [](const auto& m) { return m.windowID == w2; });
        EXPECT_EQ(listed, appAnswers ? 1 : 0);
    }
}

TEST(MinimizedWindowFinder, RunsOneScanAtATimeAndCoalescesRequests) {
    Finder f;
    // Background work now waits until runBackground, which keeps the first scan in flight across
    // the looks below.
    f.loop.holdBackground(true);
    f.look(); // the first full scan is in flight
    EXPECT_TRUE(f.finder->isScanInFlight());
    f.desk->minimizeWindow(w1);
    f.look();
    f.desk->minimizeWindow(w3);
    f.look();
    // This finishes the full scan and also the one it releases. W1 and W3 vanished in different
    // looks, yet their apps share a single scan.
    f.loop.runBackground();
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "apps:101,102"}))
        << "the apps asked for meanwhile are scanned together, once";

    // A full scan that falls due while work waits wins over the waiting apps.
    f.loop.holdBackground(true);
    f.desk->restoreWindow(w1);
    f.look();
    // Minimizing W1 again after a look that saw it on screen makes it vanish once more, which asks
    // for a scan of Mail alone.
    f.desk->minimizeWindow(w1);
    f.look(); // Mail's scan starts
    f.loop.advance(2.0);
    f.desk->minimizeWindow(w2);
    f.look(); // full due, with W2 waiting: queued behind the running scan
    f.loop.runBackground();
    // W2's request adds no scan of its own after the last one, since the full scan covers Mail
    // too.
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "apps:101,102", "apps:101", "full"}));
    EXPECT_EQ(f.maxOutstanding, 1);
    const auto s = f.look();
    EXPECT_TRUE(findMinimized(s, w1) && findMinimized(s, w2) && findMinimized(s, w3));
}

TEST(MinimizedWindowFinder, SpaceSwitchAsksNoApp) {
    SimWorld world = mailAndNotes();
    // The first display gets a second Space, and W3 is tied to Space 11, so switching to 12 takes
    // it off the screen without minimizing it.
    world.displays[0].spaces.push_back({12, "space-12", 0});
    for (auto& w : world.windows)
        if (w.id == w3) w.space = 11;
    Finder f(world);
    f.lookAndSettle();
    f.desk->switchSpace(1, 12);
    // The notification has to be delivered before the next look, or W3's absence would look like a
    // window that vanished by itself.
    f.loop.runPending(); // the Space notification arrives
    f.lookAndSettle();
    EXPECT_EQ(f.jobs, std::vector<std::string>{"full"});

    f.desk->switchSpace(1, 11);
    f.loop.runPending();
    f.lookAndSettle();
    // In a snapshot a closed window disappears just like a minimized one. Only the app can tell
    // them apart, so Notes is asked.
    f.desk->closeWindow(w3);
    f.lookAndSettle();
    EXPECT_EQ(f.jobs.back(), "apps:102") << "the same disappearance without a Space switch asks the app";
}

TEST(MinimizedWindowFinder, ChangedSettingsDropTheRunningScanAndRescanEverything) {
    SimWorld world = mailAndNotes();
    // W3 becomes a floating palette, which a scan for real windows only leaves out.
    for (auto& w : world.windows)
        if (w.id == w3) w.subrole = "AXFloatingWindow";
    Finder f(world);
    f.desk->minimizeWindow(w3);
    f.loop.holdBackground(true);
    f.look();
    // The scan in flight was started for the old setting, so its result is no longer usable. It
    // still has to end before the second full scan can begin, and that one finds the palette.
    f.onlyReal = false; // while the scan runs
    f.loop.runBackground();
    EXPECT_EQ(f.jobs, (std::vector<std::string>{"full", "full"}));
    const auto s = f.look();
    ASSERT_TRUE(findMinimized(s, w3)) << "a palette counts once only real windows are no longer asked for";
}

TEST(MinimizedWindowFinder, DisabledLeavesTheSnapshotAloneAndDropsLateResults) {
    Finder f;
    f.desk->minimizeWindow(w1);
    f.lookAndSettle();
    // Makes sure the window is really cached first; otherwise the empty list after enabling again
    // would prove nothing.
    ASSERT_TRUE(findMinimized(f.look(), w1));

    f.enabled = false;
    const WindowSnapshot in = snapshot(*f.desk);
    // While disabled, the snapshot comes back equal to the input, without the cached W1. This call
    // also empties the cache.
    EXPECT_EQ(f.finder->apply(in, f.clock.now()), in);

    f.enabled = true;
    // Holding the background keeps a new scan from filling the list, so the look below can show
    // only what survived in the cache.
    f.loop.holdBackground(true);
    EXPECT_TRUE(f.look().minimizedWindows.empty()) << "the cache was emptied while disabled";
    // Trust is withdrawn while the scan is in flight. The look after it lets the finder notice, so
    // that the late result is dropped.
    f.desk->setAccessibilityTrusted(false);
    f.look();
    const auto jobsBefore = f.jobs.size();
    f.loop.runBackground();
    // A job is recorded when its scan runs, not when it is requested, so the held scan adds its
    // one entry only now.
    EXPECT_EQ(f.jobs.size(), jobsBefore + 1) << "the scan in flight ends, and nothing follows it";
    EXPECT_TRUE(f.look().minimizedWindows.empty());
}
