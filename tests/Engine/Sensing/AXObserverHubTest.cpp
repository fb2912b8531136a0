/*
 * Drives the hub that attaches accessibility observers to running apps and reports a pid when
 * something about that app changes. start() chooses the scope, attachment runs as background work,
 * and the results land in book(), which tracks who is attached, still attaching or failed. Desktop
 * events and attachment results move only when the test runs the loop, so a test can stop the hub
 * or quit an app halfway through an attachment.
 */
#include "Engine/Sensing/AXObserverHub.h"

#include <gtest/gtest.h>

#include "Engine/Sensing/AppWatcherRegistry.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AXObserverHubTestFile {

using namespace SimLook;
using Platform::ActivationPolicy;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Platform::Workspace;

namespace {

constexpr int32_t mail = 101, notes = 102, menuExtra = 103, agent = 104;
constexpr uint32_t inbox = 1001;

// One app of each kind that matters for the scope: two regular apps with a window, an accessory,
// which only the wider scope takes in, and a prohibited one, which neither scope attaches.
SimWorld fourApps() {
    SimWorld world = twoDisplays();
    addApp(world, app(mail, "Mail"), {window(inbox, mail, {100, 100, 800, 600}, "Inbox")});
    addApp(world, app(notes, "Notes"), {window(1002, notes, {300, 200, 500, 400}, "List")});
    addApp(world, app(menuExtra, "Extra", ActivationPolicy::accessory));
    addApp(world, app(agent, "Agent", ActivationPolicy::prohibited));
    return world;
}

// The hub is declared last and so destroyed first, while the loop, clock, desk and report list it
// works with still exist. Its callbacks capture this, so the struct must stay where it was built.
struct Hub {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    bool allowed = true;
    int attachAsks = 0;
    std::vector<int32_t> reports;
    std::unique_ptr<AXObserverHub> hub;

    explicit Hub(SimWorld world = fourApps()) {
        desk = std::make_unique<SimDesktop>(loop, clock, std::move(world));
        // Attachment is put on the background queue of the same loop, which lets a test hold it
        // back and release it at a chosen moment.
        hub = std::make_unique<AXObserverHub>(loop, MinimizedWindowFinder::scanQueue(loop), clock,
                                              desk->workspace(), desk->accessibility(), [this] {
                                                  ++attachAsks;
                                                  // Read anew at each attempt, so a test can make
                                                  // attachments fail and later succeed by changing the
                                                  // flag.
                                                  return allowed;
                                              });
        hub->onAppChanged = [this](int32_t pid) { reports.push_back(pid); };
    }
    // Counts the launch observers on the workspace, which shows both a doubled registration and
    // one left behind after stop().
    std::size_t launchObservers() {
        return desk->workspace().notificationCenter().observerCount(Workspace::didLaunchApplication);
    }
};

} // namespace

TEST(AXObserverHub, ReportsAppsEnteringTheScopeOnceAndAttachesQuietly) {
    Hub h;
    h.hub->start(false);
    EXPECT_EQ(h.reports, (std::vector<int32_t>{mail, notes})) << "reported during the start, ascending";
    h.loop.runPending();
    EXPECT_EQ(h.reports, (std::vector<int32_t>{mail, notes})) << "quiet attachments are not reported again";
    EXPECT_EQ(h.hub->book().attached, (std::set<int32_t>{mail, notes}));

    h.hub->start(false);
    EXPECT_EQ(h.reports.size(), 2u) << "the same scope again does nothing";

    const int32_t later = h.desk->launchApp(app(0, "Later"));
    h.loop.runPending();
    EXPECT_EQ(h.reports, (std::vector<int32_t>{mail, notes, later, later}))
        << "a launched app is reported at once and again when its observer is attached";

    h.hub->start(true);
    h.loop.runPending();
    EXPECT_EQ(h.reports.back(), menuExtra) << "the wider scope takes accessories in, quietly";
    EXPECT_EQ(h.hub->book().attached, (std::set<int32_t>{mail, notes, menuExtra, later}));
    EXPECT_EQ(h.launchObservers(), 1u) << "one pair of workspace observers for any number of starts";

    h.hub->start(false);
    h.loop.runPending();
    EXPECT_EQ(h.hub->book().attached, (std::set<int32_t>{mail, notes, later}))
        << "leaving the scope detaches";
}

TEST(AXObserverHub, ReportsWindowEventsOfAttachedApps) {
    Hub h;
    h.hub->start(false);
    h.loop.runPending();
    // Drops the reports made by the start, so that what follows comes from window events alone.
    h.reports.clear();

    h.desk->minimizeWindow(inbox);
    h.loop.runPending();
    EXPECT_EQ(h.reports, std::vector<int32_t>{mail});
    h.desk->restoreWindow(inbox);
    h.loop.runPending();
    EXPECT_EQ(h.reports, (std::vector<int32_t>{mail, mail}));

    // A window created later is registered from its creation event, so its minimize is heard too.
    SimWindow compose = window(0, mail, {200, 200, 600, 400}, "Compose");
    // The window is passed with id 0, and the id returned here is the one the later calls must
    // use.
    const uint32_t id = h.desk->openWindow(compose);
    h.loop.runPending();
    // The run above lets the hub handle the creation event first; clearing then leaves only what
    // the minimize reports.
    h.reports.clear();
    h.desk->minimizeWindow(id);
    h.loop.runPending();
    EXPECT_EQ(h.reports, std::vector<int32_t>{mail});
    h.desk->closeWindow(id);
    h.loop.runPending();
    EXPECT_EQ(h.reports, (std::vector<int32_t>{mail, mail}));
}

TEST(AXObserverHub, RetriesFailedAttachmentsAfterTwoFourEightSixteenThenThirtySeconds) {
    Hub h;
    h.allowed = false;
    h.hub->start(false);
    h.loop.runPending();
    // The first attempt fails at time zero and counts as failure 1, which sets the first wait of
    // two seconds.
    ASSERT_EQ(h.hub->book().failures.at(mail).count, 1);
    const double waits[] = {2, 4, 8, 16, 30, 30};
    int failures = 1;
    for (const double wait : waits) {
        // Stops a tenth of a second short of the wait, where a resync must not try again; the
        // remaining tenth makes the app due. After failure 3, for example, nothing happens at 7.9
        // s and the count becomes 4 at 8 s. The fifth wait is capped at 30 instead of doubling to
        // 32.
        h.loop.advance(wait - 0.1);
        h.hub->resync();
        h.loop.runPending();
        EXPECT_EQ(h.hub->book().failures.at(mail).count, failures)
            << "tried too early after failure " << failures;
        h.loop.advance(0.1);
        h.hub->resync();
        h.loop.runPending();
        EXPECT_EQ(h.hub->book().failures.at(mail).count, ++failures) << "not tried " << wait << " s later";
    }
    h.allowed = true;
    h.loop.advance(30);
    h.hub->resync();
    h.loop.runPending();
    EXPECT_TRUE(h.hub->book().attached.count(mail));
    // A successful attachment removes the failure record, so the earlier waits are forgotten.
    EXPECT_FALSE(h.hub->book().failures.count(mail));
}

TEST(AXObserverHub, StopWhileAttachingDiscardsTheResults) {
    Hub h;
    h.loop.holdBackground(true);
    h.hub->start(false);
    // With background work held, both apps stay in the attaching state, which is the moment the
    // test needs for stop().
    EXPECT_EQ(h.hub->book().attaching, (std::set<int32_t>{mail, notes}));
    h.hub->stop();
    // The held attachments finish only now, after the stop, and their results must not bring a
    // watcher back.
    h.loop.runBackground();
    h.reports.clear();
    h.desk->minimizeWindow(inbox);
    h.loop.runPending();
    EXPECT_TRUE(h.reports.empty()) << "a discarded observer delivers nothing";
    EXPECT_EQ(h.hub->watcherCount(), 0u);
    EXPECT_EQ(h.hub->registry()->size(), 0u);
    EXPECT_EQ(h.launchObservers(), 0u);
}

TEST(AXObserverHub, AppQuittingWhileAttachingIsForgotten) {
    Hub h;
    h.loop.holdBackground(true);
    h.hub->start(false);
    h.desk->quitApp(notes);
    h.loop.runPending(); // the quit is announced; the hub re-syncs while Notes' attachment still runs
    h.loop.runBackground();
    // Notes' attachment ends after its app has gone. It is recorded neither as attached nor as a
    // failure, so no retry is left waiting for a dead pid.
    EXPECT_EQ(h.hub->book().attached, std::set<int32_t>{mail});
    EXPECT_FALSE(h.hub->book().failures.count(notes));
    EXPECT_EQ(h.hub->watcherCount(), 1u);
}

} // namespace AXObserverHubTestFile
