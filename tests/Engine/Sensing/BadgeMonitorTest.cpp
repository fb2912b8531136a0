/*
 * Runs BadgeMonitor on virtual time and checks when it reads badges and what it then reports.
 * update() starts it or tells it of changed apps; a read runs on the background queue, its labels
 * are matched to the targets, and onChange is called when the result differs. Over the simulated
 * Dock, reads come from a 2 s timer and from Dock events, 0.3 s after the first; over a pushing
 * source there is no timer. stop() clears the badges and drops a read under way. The last test
 * covers the bundle id cache.
 */
#include "Engine/Sensing/BadgeMonitor.h"

#include <gtest/gtest.h>

#include <deque>

#include "Base/ObserverList.h"
#include "Engine/Sensing/BundleIDCache.h"
#include "Engine/Sensing/DockAXReader.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BadgeMonitorTestFile {

using namespace SimLook;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Platform::Sim::SimDockItem;
using Badges = BadgeMonitor::Badges;

namespace {

constexpr int32_t mail = 101, notes = 102, music = 103;

SimDockItem dockItem(uint64_t uid, const std::string& subrole, const std::string& title,
                     std::optional<std::string> url, std::optional<std::string> label) {
    SimDockItem item;
    item.uid = uid;
    item.subrole = subrole;
    item.title = title;
    item.url = std::move(url);
    item.statusLabel = std::move(label);
    return item;
}

// The folder and the Trash are there to be ignored: both have labels, and the folder even shares
// Mail's title, but their subroles are not those of an app. Music's label is padded, so it must
// arrive trimmed as 12.
SimWorld withDock() {
    SimWorld world = twoDisplays();
    addApp(world, app(mail, "Mail"));
    addApp(world, app(notes, "Notes"));
    addApp(world, app(music, "Music"));
    world.dock.present = true;
    world.dock.pid = 50;
    world.dock.display = 1;
    world.dock.items = {
        dockItem(1, "AXApplicationDockItem", "Mail", "file:///Applications/Mail.app/", "3"),
        // Notes' item names another copy of the app; it is found by name.
        dockItem(2, "AXApplicationDockItem", "Notes", "file:///Users/me/Old/Notes.app/", std::nullopt),
        dockItem(3, "AXApplicationDockItem", "Music", "file:///Applications/Music.app/", " 12 "),
        dockItem(4, "AXFolderDockItem", "Mail", "file:///Users/me/Downloads/", "9"),
        dockItem(5, "AXTrashDockItem", "Trash", std::nullopt, "1"),
    };
    return world;
}

// The URL has no trailing slash although the Dock items' URLs do, so a match by location depends
// on both being brought to one form. Without a URL the target is left to its bundle id or name.
BadgeTarget target(int32_t pid, const std::string& name, bool withURL = true) {
    BadgeTarget t;
    t.pid = pid;
    t.name = name;
    t.bundleID = "com.example." + name;
    if (withURL) t.bundleURL = "file:///Applications/" + name + ".app";
    return t;
}

// The monitor gets wanted and targets through callbacks, so a test may change them between two
// updates. The monitor is declared last and so is destroyed first, before the reader, the desk and
// the loop it uses.
struct Badging {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    bool wanted = true;
    std::vector<BadgeTarget> targets = {target(mail, "Mail"), target(notes, "Notes", false),
                                        target(music, "Music")};
    int reads = 0;
    std::vector<Badges> changes;
    std::shared_ptr<DockAXReader> reader;
    std::unique_ptr<BadgeMonitor> monitor;

    explicit Badging(SimWorld world = withDock()) {
        desk = std::make_unique<SimDesktop>(loop, clock, std::move(world));
        reader = DockAXReader::create(loop, desk->accessibility());
        // The Dock is looked up among the running apps at each call, so a relaunch gives the new
        // pid and a Dock that has quit gives nullopt.
        auto dockPID = [this]() -> std::optional<int32_t> {
            for (const auto& a : desk->workspace().runningApplications())
                if (a.bundleID == BadgeMonitor::dockBundleID) return a.pid;
            return std::nullopt;
        };
        monitor = std::make_unique<BadgeMonitor>(
            loop, [this] { return wanted; }, [this] { return targets; }, dockPID,
            [this, r = reader](int32_t pid) {
                // Counts the reads that reach the reader; a tick that finds no Dock leaves the
                // number alone.
                ++reads;
                return r->read(pid);
            },
            [r = reader] { r->teardown(); }, [this] { return desk->accessibility().isProcessTrusted(); },
            loop.queue(BadgeMonitor::queueName));
        // The callback holds a bare pointer to the monitor. The destructor below therefore stops
        // the monitor and drains the loop while both objects still exist.
        reader->onEvent = [m = monitor.get()] { m->dockEvent(); };
        monitor->onChange = [this](const Badges& b) { changes.push_back(b); };
    }
    ~Badging() {
        monitor->stop();
        loop.runPending();
    }
};

} // namespace

TEST(BadgeMonitor, MatchesDockLabelsToTheRightApps) {
    Badging b;
    b.monitor->update();
    b.loop.runPending();
    ASSERT_EQ(b.changes.size(), 1u);
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}, {music, "12"}}))
        << "the Downloads folder's label never reaches Mail";

    b.desk->setDockStatusLabel("Notes", "•");
    b.loop.advance(0.3);
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}, {notes, "•"}, {music, "12"}}))
        << "a label change is read 0.3 s after the Dock announces it";
    // The next 4 s run from 0.3 to 4.3 and contain the ticks at 2 and 4, both of which read
    // unchanged labels.
    const auto changes = b.changes.size();
    b.loop.advance(4.0);
    EXPECT_EQ(b.changes.size(), changes) << "reads that give the same labels report nothing";
}

TEST(BadgeMonitor, CoalescesABurstOfDockEventsIntoOneRead) {
    Badging b;
    b.monitor->update();
    b.monitor->update(); // the same apps: no second start, no second read
    b.loop.runPending();
    ASSERT_EQ(b.reads, 1);
    b.loop.advance(0.5);
    // The events come from 0.50 to 0.68 s, and the read is due 0.3 s after the first, at 0.80.
    // Later events do not push it back, and it finds the last label, 9 + 4 = 13.
    for (int i = 0; i < 10; ++i) {
        b.desk->setDockStatusLabel("Mail", std::to_string(i + 4));
        b.loop.advance(0.02);
    }
    b.loop.advance(0.1); // 0.3 s after the first event
    EXPECT_EQ(b.reads, 2);
    EXPECT_EQ(b.monitor->badges().at(mail), "13");
    b.loop.advance(1.0);
    EXPECT_EQ(b.reads, 2) << "the next read is the timer's, 2 s after the start";
    // The clock reaches 2.0 here. A tick now shows that the read at 0.80 did not restart the
    // timer, which would otherwise fire at 2.80.
    b.loop.advance(0.2);
    EXPECT_EQ(b.reads, 3);

    EXPECT_TRUE(b.monitor->isRunning());
    b.monitor->stop();
    EXPECT_FALSE(b.monitor->isRunning());
    b.desk->setDockStatusLabel("Mail", "1");
    b.loop.advance(5.0);
    EXPECT_EQ(b.reads, 3) << "a stopped monitor neither ticks nor answers Dock events";
}

TEST(BadgeMonitor, ReadsAtOnceForNewAppsButNeverOverlapsReads) {
    Badging b;
    b.targets.pop_back();
    b.monitor->update();
    b.loop.runPending();
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}}));

    b.targets.push_back(target(music, "Music"));
    // Holding the background queue keeps the read of the next update in flight until
    // runBackground(), so that the second update overlaps it.
    b.loop.holdBackground(true);
    b.monitor->update(); // a new app: read at once
    b.targets.pop_back();
    b.monitor->update(); // another new set while that read runs: remembered, not read
    b.loop.runBackground();
    b.loop.holdBackground(false);
    EXPECT_EQ(b.reads, 2) << "one read for two changes of the apps";
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}, {music, "12"}}))
        << "the apps as they were when it started";
    b.loop.advance(2.0);
    EXPECT_EQ(b.reads, 3) << "the remembered set is read by the next timer tick";
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}}));
}

TEST(BadgeMonitor, StopClearsTheBadgesOnceAndDropsTheReadInFlight) {
    Badging b;
    b.monitor->stop();
    EXPECT_TRUE(b.changes.empty()) << "stopping a monitor that never ran reports nothing";

    b.monitor->update();
    b.loop.runPending();
    ASSERT_EQ(b.changes.size(), 1u);
    b.loop.holdBackground(true);
    b.loop.advance(2.0); // a read starts
    ASSERT_TRUE(b.monitor->isReadInFlight());
    // The first stop reports the empty set and the second has nothing left to clear. The held read
    // then ends without a report, so the count is 2: the first labels and the clearing.
    b.monitor->stop();
    b.monitor->stop();
    b.loop.runBackground();
    ASSERT_EQ(b.changes.size(), 2u);
    EXPECT_TRUE(b.changes.back().empty());
    EXPECT_TRUE(b.monitor->badges().empty()) << "the late result is dropped";
    EXPECT_EQ(b.reader->connectedPID(), 0) << "the reader was torn down after the read";

    // With wanted false, update() must leave the monitor stopped; 3 s would be enough for a first
    // read and a tick.
    b.wanted = false;
    b.monitor->update();
    b.loop.advance(3.0);
    EXPECT_EQ(b.changes.size(), 2u);
}

TEST(BadgeMonitor, PicksUpTheDockAfterItRelaunches) {
    Badging b;
    b.monitor->update();
    b.loop.runPending();
    const int32_t oldPID = b.reader->connectedPID();
    const int32_t newPID = b.desk->relaunchDock();
    ASSERT_NE(newPID, oldPID);
    b.desk->setDockStatusLabel("Mail", "8");
    // By the tick at 2 s the monitor has asked for the Dock's pid again, and the read connects the
    // reader to the new process.
    b.loop.advance(2.0);
    EXPECT_EQ(b.reader->connectedPID(), newPID);
    EXPECT_EQ(b.monitor->badges().at(mail), "8");

    // The new Dock's items carry the reader's registrations: a change is read 0.3 s later.
    const int reads = b.reads;
    // The clock goes from 2.0 to 2.8, short of the tick at 4.0, so the one extra read can only
    // come from the Dock's event.
    b.loop.advance(0.5);
    b.desk->setDockStatusLabel("Mail", "9");
    b.loop.advance(0.3);
    EXPECT_EQ(b.reads, reads + 1);
    EXPECT_EQ(b.monitor->badges().at(mail), "9");
}

// The two failures are told apart: without permission the labels are withdrawn, while a missing
// Dock leaves the last ones standing. Each step waits 2 s so that one tick can notice the change.
TEST(BadgeMonitor, WithoutAccessibilityTheBadgesClearAndWithoutADockTheyStay) {
    Badging b;
    b.monitor->update();
    b.loop.runPending();
    b.desk->setAccessibilityTrusted(false);
    b.loop.advance(2.0);
    EXPECT_TRUE(b.monitor->badges().empty()) << "Accessibility withdrawn: the badges clear";
    b.desk->setAccessibilityTrusted(true);
    b.loop.advance(2.0);
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}, {music, "12"}}));

    const int reads = b.reads;
    b.desk->quitApp(b.reader->connectedPID());
    b.loop.advance(2.0);
    EXPECT_EQ(b.reads, reads) << "no Dock, no read";
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "3"}, {music, "12"}})) << "the badges last delivered stay";
}

TEST(BadgeMonitor, AHangingDockCostsTheQueueOneTimeoutAndTheMainLoopNothing) {
    Badging b;
    // 50 is the pid that withDock() gives the Dock. Waiting for a hanging process uses up virtual
    // time, so the clock shows who waited: it stands still during update() and moves by at most
    // one timeout in runBackground().
    b.desk->setAXBehaviour(50, {Platform::Sim::SimAXBehaviour::Mode::hanging});
    b.loop.holdBackground(true);
    const double start = b.clock.uptime();
    b.monitor->update();
    EXPECT_EQ(b.clock.uptime(), start) << "the main thread does not wait for the Dock";
    b.loop.runBackground();
    EXPECT_LE(b.clock.uptime() - start, Platform::Accessibility::messagingTimeout + 1e-9);
    EXPECT_TRUE(b.monitor->badges().empty());
    // A read that fails must still end the in-flight state, or later ticks would find a read that
    // never finishes.
    EXPECT_FALSE(b.monitor->isReadInFlight());
}

TEST(BadgeMonitor, LiveMonitorReadsTheSimulatedDock) {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimDesktop desk(loop, clock, withDock());
    DeskMode mode(desk);
    // live() is handed the desk's services and connects the Dock reader itself, so the Badging
    // fixture is not used here.
    auto monitor = BadgeMonitor::live(
        loop, desk.workspace(), desk.accessibility(), [] { return true; },
        [] { return std::vector<BadgeTarget>{target(mail, "Mail", false)}; }, mode.normal());
    monitor->update();
    loop.runPending();
    EXPECT_EQ(monitor->badges(), (Badges{{mail, "3"}})) << "found by bundle id through the workspace";
    desk.setDockStatusLabel("Mail", "4");
    loop.advance(0.3);
    EXPECT_EQ(monitor->badges(), (Badges{{mail, "4"}}));
    monitor->stop();
    // The monitor goes before the loop runs again, so work still queued by stop() must keep alive
    // what it needs.
    monitor.reset();
    desk.setDockStatusLabel("Mail", "5");
    loop.advance(1.0); // the reader's teardown and the late event run into nothing
}

namespace {

/// Badges an app pushes itself; counts how often they are read.
class PushingBadgeSource final : public Platform::BadgeSource {
  public:
    // Answers queued in takenEarlier are used up first, one per read; after that a read returns
    // the current badges. The method is const, so what it changes has to be mutable.
    std::vector<Platform::AppBadge> badges() const override {
        ++reads;
        if (!takenEarlier.empty()) {
            auto answer = takenEarlier.front();
            takenEarlier.pop_front();
            return answer;
        }
        return current;
    }
    Platform::ObserverToken observe(std::function<void()> changed) override {
        return listeners.add(std::move(changed));
    }
    // The new badges are stored before the listeners are called, so a listener that reads at once
    // already gets them.
    void push(std::vector<Platform::AppBadge> now) {
        current = std::move(now);
        listeners.forEach([](const auto& changed) { changed(); });
    }
    mutable int reads = 0;
    std::vector<Platform::AppBadge> current;
    /// Answers of reads that took their picture before a later push (a read in flight).
    mutable std::deque<std::vector<Platform::AppBadge>> takenEarlier;
    Platform::ObserverList<std::function<void()>> listeners;
};

// The order of the members matters: the monitor's initializer uses the loop and the source, which
// must be built before it and destroyed after it.
struct PushedBadging {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    PushingBadgeSource source;
    std::vector<BadgeTarget> targets = {target(mail, "Mail")};
    std::unique_ptr<BadgeMonitor> monitor = BadgeMonitor::fromSource(
        loop, source, [] { return true; }, [this] { return targets; }, [] { return true; });
    // Stopping first and then draining the loop lets queued work finish while the source and the
    // loop still exist.
    ~PushedBadging() {
        monitor->stop();
        loop.runPending();
    }
};

Platform::AppBadge mailBadge(std::optional<std::string> label) {
    return {"file:///Applications/Mail.app", "Mail", std::move(label)};
}

} // namespace

TEST(BadgeMonitor, OverAPushingSourceNothingIsReadWhileNothingIsPushed) {
    PushedBadging b;
    b.source.current = {mailBadge("2")};
    b.monitor->update();
    b.loop.runPending();
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "2"}}));
    EXPECT_TRUE(b.monitor->isRunning());
    EXPECT_FALSE(b.monitor->isPolling());
    // A monitor that polled every 2 s would add about 30 reads in the minute that follows.
    const int reads = b.source.reads;
    b.loop.advance(60.0);
    EXPECT_EQ(b.source.reads, reads) << "a minute of quiet costs no read";
    EXPECT_EQ(b.loop.pendingTimerCount(), 0u) << "and keeps no timer armed";

    b.source.push({mailBadge("5")});
    b.loop.advance(0.3);
    EXPECT_EQ(b.source.reads, reads + 1);
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "5"}}));

    b.monitor->stop();
    b.source.push({mailBadge("6")});
    b.loop.advance(5.0);
    EXPECT_EQ(b.source.reads, reads + 1) << "a stopped monitor ignores pushes";
}

TEST(BadgeMonitor, APushDuringAReadIsReadRightAfterIt) {
    PushedBadging b;
    // The held read calls the source only after the push below, when the current label is already
    // 2. This queued answer makes it return the older 1, as a read that began before the push
    // would.
    b.source.takenEarlier = {{mailBadge("1")}};
    b.loop.holdBackground(true);
    b.monitor->update(); // the first read starts and is held
    b.source.push({mailBadge("2")});
    // The 0.3 s wait ends while the first read is still held, so the change has to be remembered.
    // Once the 1 is in, a second read follows and brings the 2.
    b.loop.advance(0.3); // the pushed change finds the read in flight
    b.loop.holdBackground(false);
    b.loop.runBackground();
    b.loop.runPending();
    EXPECT_EQ(b.source.reads, 2);
    EXPECT_EQ(b.monitor->badges(), (Badges{{mail, "2"}})) << "no timer would ever pick it up later";
}

TEST(BundleIDCache, AsksOncePerPathAndNeverHoldsMoreThanItsBound) {
    int asked = 0;
    // The counter sees only the questions that get past the cache: the four lookups below name two
    // paths and so count 2.
    BundleIDCache cache([&asked](const std::string& path) -> std::optional<std::string> {
        ++asked;
        if (path.find("Broken") != std::string::npos) return std::nullopt;
        return "id." + path;
    });
    EXPECT_EQ(cache.lookup("/Applications/Mail.app"),
              std::optional<std::string>("id./Applications/Mail.app"));
    EXPECT_EQ(cache.lookup("/Applications/Broken.app"), std::nullopt);
    EXPECT_EQ(cache.lookup("/Applications/Mail.app"),
              std::optional<std::string>("id./Applications/Mail.app"));
    EXPECT_EQ(cache.lookup("/Applications/Broken.app"), std::nullopt); // an absent answer is kept too
    EXPECT_EQ(asked, 2);
    // Items that come and go for a long time: the cache stays within its bound and keeps answering.
    for (std::size_t i = 0; i < 3 * BundleIDCache::maxEntries; ++i) {
        cache.lookup("/Applications/App" + std::to_string(i) + ".app");
        // Three times as many different paths as fit go through the cache, and its size is checked
        // after each one, so even a brief excess would show.
        ASSERT_LE(cache.size(), BundleIDCache::maxEntries);
    }
    const int before = asked;
    EXPECT_EQ(cache.lookup("/Applications/Last.app"),
              std::optional<std::string>("id./Applications/Last.app"));
    // The second lookup must come from the cache, giving one question in all. A full cache that
    // refused new entries would ask twice.
    EXPECT_EQ(cache.lookup("/Applications/Last.app"),
              std::optional<std::string>("id./Applications/Last.app"));
    EXPECT_EQ(asked, before + 1);
}

} // namespace BadgeMonitorTestFile
