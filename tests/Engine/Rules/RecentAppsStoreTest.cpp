/*
 * Runs the recent apps store against a simulated desktop, file system and defaults, all on one
 * virtual clock. A launch travels from the desk through the run loop to the store, which records
 * it, saves it and calls onChange; visible() then filters the record by running state, exclusions,
 * bundle existence and limit. Events reach the store only when the loop runs, so the helpers drain
 * it after launching or quitting. A restart is played by building a second store on the same
 * defaults.
 */
#include <gtest/gtest.h>

#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/AppProcessWatcher.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Support/MemoryDefaults.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentAppsStoreTestFile {

using Platform::PlistValue;
using Platform::Sim::SimApp;
using Platform::Sim::SimDesktop;
using Ids = std::vector<std::string>;

namespace {

// Members are built in declaration order and destroyed in reverse: the loop needs the clock, and
// the desk needs both. The tests declare their stores after the World, so a store is gone before
// the services it refers to.
struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    SimDesktop desk{loop, clock};
    Platform::SimFileSystem files{clock};
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>();

    // The watcher is told the app's own bundle ID and is fed from the same desk as the store, so
    // both see the same launches and exits.
    std::shared_ptr<AppProcessWatcher> makeWatcher() {
        return std::make_shared<AppProcessWatcher>(
            std::string("com.tavrelin.app"), AppProcessWatcher::systemList(desk.workspace()),
            AppProcessWatcher::systemSource(desk.processExitWatcher()));
    }
    std::unique_ptr<RecentAppsStore> makeStore(std::shared_ptr<AppProcessWatcher> watcher) {
        return std::make_unique<RecentAppsStore>(defaults, std::string("com.tavrelin.app"), desk.workspace(),
                                                 files, clock, std::move(watcher));
    }
    // Returns the pid the desk reports, which is the one to pass to quit(); a test that wants a
    // particular pid, for example a reused one, names it.
    int32_t launch(const std::string& bundleID, int32_t pid = 0,
                   Platform::ActivationPolicy policy = Platform::ActivationPolicy::regular) {
        const std::string path = "/Applications/" + bundleID + ".app";
        // visible() leaves out apps whose bundle is missing, so the folder has to exist for the
        // app to show up after it quits.
        files.addFolder(path);
        SimApp app;
        app.pid = pid;
        app.bundleID = bundleID;
        app.bundlePath = path;
        app.name = bundleID;
        app.policy = policy;
        const int32_t given = desk.launchApp(app);
        // Delivers the launch notification; without this the store would not know of the app yet
        // when the test looks.
        loop.runPending();
        return given;
    }
    void quit(int32_t pid) {
        desk.quitApp(pid);
        loop.runPending();
    }
};

Ids ids(const std::vector<RecentAppEntry>& list) {
    Ids out;
    for (const auto& e : list)
        out.push_back(e.bundleID);
    return out;
}

// Takes the URL and date as untyped values so that tests can store records with the wrong type in
// either field.
PlistValue record(const std::string& bundleID, PlistValue url, PlistValue date) {
    return PlistValue::Dictionary{{"bundleID", bundleID}, {"url", std::move(url)}, {"date", std::move(date)}};
}

PlistValue goodRecord(const std::string& bundleID) {
    return record(bundleID, "file:///Applications/" + bundleID + ".app", PlistValue::Date{1.7e9});
}

} // namespace

TEST(RecentAppsStore, QuitAppsBecomeVisibleWhenTheirLastProcessExits) {
    World w;
    auto store = w.makeStore(w.makeWatcher());
    int changes = 0;
    // Counts calls by reference, so the counter must live as long as the store can still report.
    store->onChange = [&] { ++changes; };
    store->startObserving();

    const int32_t mail = w.launch("mail");
    const int32_t notes1 = w.launch("notes");
    const int32_t notes2 = w.launch("notes");
    w.launch("helper", 0, Platform::ActivationPolicy::accessory);
    w.launch("com.tavrelin.app");
    EXPECT_EQ(ids(store->entries()), (Ids{"notes", "mail"}));
    EXPECT_TRUE(store->visible(10, {}).empty());
    // Five launches but three changes: the accessory app and the app's own bundle are not
    // recorded, while the second "notes" launch counts although the list keeps one entry for it.
    EXPECT_EQ(changes, 3);

    changes = 0;
    w.quit(mail);
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"mail"}));
    EXPECT_GE(changes, 1);

    // Two processes of one app: it stays hidden until the second exits.
    w.quit(notes1);
    // The entry is hidden by bundle, not by pid, so notes2 still keeps "notes" out after notes1
    // has gone.
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"mail"}));
    changes = 0;
    w.quit(notes2);
    EXPECT_EQ(changes, 2); // the termination and the app's last exit
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"notes", "mail"}));
    EXPECT_EQ(ids(store->visible(10, {"notes"})), (Ids{"mail"}));
    // The limit takes from the front, where the most recently launched app stands.
    EXPECT_EQ(ids(store->visible(1, {})), (Ids{"notes"}));
    EXPECT_TRUE(store->visible(0, {}).empty());

    // The bundle was deleted: the entry stays but is not shown.
    w.files.remove("/Applications/mail.app");
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"notes"}));
    EXPECT_EQ(ids(store->entries()), (Ids{"notes", "mail"}));
}

TEST(RecentAppsStore, AReusedPidIsNotTakenForTheOldApp) {
    World w;
    auto store = w.makeStore(w.makeWatcher());
    store->startObserving();
    const int32_t pid = w.launch("old");
    w.quit(pid);
    // The assertion guards the premise: the rest proves nothing unless the second app really runs
    // under the first one's pid.
    ASSERT_EQ(w.launch("new", pid), pid);
    // If the exit had left the pid tied to "old", the new process would hide the wrong app here.
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"old"}));
    w.quit(pid);
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"new", "old"}));
}

TEST(RecentAppsStore, SurvivesARestartSkippingBadRecords) {
    World w;
    // Nine records, two of them good. The others fail on shape, an empty bundle ID, a URL of the
    // wrong type or form, a date given as text, or a NaN date.
    PlistValue::Array stored{goodRecord("a"),
                             "not a record",
                             record("", "file:///x.app", PlistValue::Date{1}),
                             record("b", 5, PlistValue::Date{1}),
                             record("c", "not a url", PlistValue::Date{1}),
                             record("d", "file:///d.app", "yesterday"),
                             record("e", "file:///e.app", PlistValue::Date{std::nan("")}),
                             goodRecord("f"),
                             42};
    w.defaults->set("recentApps", stored);
    {
        // The inner scope destroys this store before the next one is built, so "g" can reach the
        // second store only through the defaults.
        auto store = w.makeStore(nullptr);
        EXPECT_EQ(ids(store->entries()), (Ids{"a", "f"}));
        // Nothing is written back until something changes.
        const PlistValue kept = w.defaults->object("recentApps");
        ASSERT_TRUE(kept.asArray());
        EXPECT_EQ(kept.asArray()->size(), stored.size()); // (a NaN date never equals itself)
        EXPECT_EQ(kept.asArray()->at(1), PlistValue("not a record"));
        store->startObserving();
        w.launch("g");
    }
    auto restarted = w.makeStore(nullptr);
    EXPECT_EQ(ids(restarted->entries()), (Ids{"g", "a", "f"}));
    EXPECT_EQ(restarted->entries()[0].url, "file:///Applications/g.app");
    // Exact equality holds because the virtual clock has not been advanced since "g" was launched.
    EXPECT_EQ(restarted->entries()[0].date, w.clock.now());

    // At most thirty are loaded.
    PlistValue::Array many;
    for (int i = 0; i < 35; ++i)
        many.push_back(goodRecord("app" + std::to_string(i)));
    w.defaults->set("recentApps", many);
    auto capped = w.makeStore(nullptr);
    // The front of the stored list is kept: of app0 to app34, app30 and later are dropped.
    ASSERT_EQ(capped->entries().size(), 30u);
    EXPECT_EQ(capped->entries().back().bundleID, "app29");
    w.defaults->set("recentApps", "garbage");
    // A value that is not an array loads as an empty list.
    EXPECT_TRUE(w.makeStore(nullptr)->entries().empty());
}

TEST(RecentAppsStore, WithoutAWatcherAnyRunningAppOfTheBundleHidesIt) {
    World w;
    w.defaults->set("recentApps", PlistValue::Array{goodRecord("agent"), goodRecord("mail")});
    w.files.addFolder("/Applications/agent.app");
    w.files.addFolder("/Applications/mail.app");
    auto store = w.makeStore(nullptr);
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"agent", "mail"}));
    w.launch("agent", 0, Platform::ActivationPolicy::accessory);
    // Without a watcher the store goes by the workspace's running apps, whatever their activation
    // policy, so an accessory process is enough to hide the entry.
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"mail"}));
    // With a watcher only regular processes count.
    auto watched = w.makeStore(w.makeWatcher());
    watched->startObserving();
    EXPECT_EQ(ids(watched->visible(10, {})), (Ids{"agent", "mail"}));
}

TEST(RecentAppsStore, VisibleLimitSkipsRunningAppsAndClearRemovesTheKey) {
    World w;
    PlistValue::Array ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(goodRecord("app" + std::to_string(i)));
        w.files.addFolder("/Applications/app" + std::to_string(i) + ".app");
    }
    w.defaults->set("recentApps", ten);
    // The last argument supplies the running bundle IDs directly, so app0 and app1 count as
    // running without any process on the desk.
    RecentAppsStore store(w.defaults, std::nullopt, w.desk.workspace(), w.files, w.clock, nullptr, [] {
        return std::set<std::string>{"app0", "app1"};
    });
    // Running apps use up no places: app0 and app1 are passed over and the three places go to
    // app2, app3 and app4.
    EXPECT_EQ(ids(store.visible(3, {})), (Ids{"app2", "app3", "app4"}));

    int changes = 0;
    store.onChange = [&] { ++changes; };
    store.clear();
    EXPECT_EQ(changes, 1);
    // The key itself is removed, which is different from saving an empty array.
    EXPECT_TRUE(w.defaults->object("recentApps").isAbsent());
    EXPECT_TRUE(store.entries().empty());
}

TEST(RecentAppsStore, AnAppStoredTwiceIsShownOnce) {
    World w;
    for (const char* id : {"a", "b", "c"})
        w.files.addFolder(std::string("/Applications/") + id + ".app");
    // "b" is stored twice, once at a path that is gone: the copy whose bundle exists is shown.
    w.defaults->set("recentApps",
                    PlistValue::Array{goodRecord("a"),
                                      record("b", "file:///gone/b.app", PlistValue::Date{1.7e9}),
                                      goodRecord("a"), goodRecord("b"), goodRecord("a"), goodRecord("c")});
    auto store = w.makeStore(nullptr);
    EXPECT_EQ(ids(store->visible(10, {})), (Ids{"a", "b", "c"}));
    // The limit counts apps shown, not records read.
    EXPECT_EQ(ids(store->visible(2, {})), (Ids{"a", "b"}));
    // Excluding "a" drops all three of its records, not just the first.
    EXPECT_EQ(ids(store->visible(10, {"a"})), (Ids{"b", "c"}));
}

TEST(RecentAppsStore, StoppingEndsObservingAndReleasesTheWatcher) {
    World w;
    // The test keeps its own reference, so the watcher outlives the store and its hook can still
    // be inspected after the reset.
    auto watcher = w.makeWatcher();
    auto store = w.makeStore(watcher);
    int changes = 0;
    store->onChange = [&] { ++changes; };
    store->startObserving();
    store->startObserving(); // twice is once
    const int32_t pid = w.launch("mail");
    // Had the second start added another observer, this one launch would have counted twice.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(watcher->runningBundleIDs(), std::set<std::string>{"mail"});
    store->stopObserving();
    // An empty hook shows that the watcher no longer holds a callback into the store.
    EXPECT_FALSE(watcher->onAppClosed);
    EXPECT_TRUE(watcher->runningBundleIDs().empty()); // stopped: nothing tracked
    w.launch("notes");
    w.quit(pid);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ids(store->entries()), (Ids{"mail"}));

    store->startObserving();
    const int32_t notes = w.launch("notes");
    store.reset(); // the store is gone: its observers and the watcher's hook go with it
    EXPECT_FALSE(watcher->onAppClosed);
    w.quit(notes);
    w.launch("after");
    // The launch of "notes" after the second start raised the count from 1 to 2; the quit and the
    // launch after the reset add nothing.
    EXPECT_EQ(changes, 2);
}

} // namespace RecentAppsStoreTestFile
