/*
 * Checks that a click record held in a store is marked once an app other than the clicked one or
 * this program becomes active. A simulated desktop with four apps posts the activations, and a
 * manual loop delivers them to the stores observing its workspace. Each test puts a record in the
 * store's memory, activates apps and looks at the mark. The last test covers several stores on one
 * workspace and the end of their observing.
 */
#include "Settings/ClickRecordStore.h"

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ClickRecordStoreTestFile {

using namespace Platform;
using Platform::Sim::SimApp;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimWorld;

namespace {

constexpr int32_t own = 100, clicked = 200, previous = 300, third = 400;

SimApp app(int32_t pid, const char* bundleID) {
    SimApp a;
    a.pid = pid;
    a.bundleID = bundleID;
    a.name = bundleID;
    return a;
}

// Members are built in this order and destroyed in reverse: the loop needs the clock, and the
// desktop needs both, so the desktop has to go first.
struct Desk {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;

    Desk() {
        SimWorld world;
        world.apps = {app(own, "com.tavrelin.app"), app(clicked, "com.example.editor"),
                      app(previous, "com.example.mail"), app(third, "com.example.music")};
        world.ownPID = own;
        // The previous app starts in front, as it would be just before the click that the record
        // describes.
        world.frontmost = previous;
        desk = std::make_unique<SimDesktop>(loop, clock, world);
    }
    void activate(int32_t pid) {
        ASSERT_TRUE(desk->activateApp(pid));
        // An activation reaches the observers only when the loop turns; without this the checks
        // would look too early.
        loop.runPending();
    }
};

ClickRecord recordOfClick() {
    // In order: the clicked app, its target windows, the app that was in front before, that app's
    // window, and the mark, not yet set.
    return ClickRecord{clicked, {11, 12}, previous, 31, false};
}

} // namespace

TEST(ClickRecordStore, OnlyAThirdAppMarksTheRecord) {
    Desk d;
    ClickRecordStore store(d.desk->workspace());
    EXPECT_EQ(store.ownPID(), own);
    EXPECT_EQ(store.memory, std::nullopt);

    store.memory = recordOfClick();
    d.activate(clicked);
    EXPECT_FALSE(store.memory->otherAppActivated) << "the clicked app itself";
    d.activate(own);
    EXPECT_FALSE(store.memory->otherAppActivated) << "this program";
    d.activate(clicked);
    EXPECT_FALSE(store.memory->otherAppActivated);

    d.activate(third);
    ASSERT_TRUE(store.memory.has_value());
    EXPECT_TRUE(store.memory->otherAppActivated);
    // Nothing else of the record changes, and the mark stays.
    ClickRecord marked = recordOfClick();
    marked.otherAppActivated = true;
    EXPECT_EQ(store.memory, marked);
    // Going back to the clicked app does not clear the mark.
    d.activate(clicked);
    EXPECT_TRUE(store.memory->otherAppActivated);
}

TEST(ClickRecordStore, ThePreviousAppCountsAsAnotherApp) {
    Desk d;
    ClickRecordStore store(d.desk->workspace());
    // Activated before the record is made, so that the only activation the record sees is the one
    // of the previous app.
    d.activate(clicked);
    store.memory = recordOfClick();
    d.activate(previous); // the user went back by other means: a second click must not act on old state
    EXPECT_TRUE(store.memory->otherAppActivated);
}

TEST(ClickRecordStore, WithoutARecordActivationsChangeNothing) {
    Desk d;
    ClickRecordStore store(d.desk->workspace());
    d.activate(third);
    d.activate(clicked);
    EXPECT_EQ(store.memory, std::nullopt);

    // A new record made after those activations starts unmarked.
    store.memory = recordOfClick();
    // Nothing is left in the queue from the earlier activations that could mark the new record
    // late.
    d.loop.runPending();
    EXPECT_FALSE(store.memory->otherAppActivated);
}

TEST(ClickRecordStore, EachStoreKeepsItsOwnRecordAndStopsObservingWhenGone) {
    Desk d;
    NotificationCenter& center = d.desk->workspace().notificationCenter();
    // The count is compared with this starting value, so observers that exist without any store do
    // not matter.
    const auto before = center.observerCount(Workspace::didActivateApplication);
    ClickRecordStore real(d.desk->workspace());
    {
        ClickRecordStore sample(d.desk->workspace());
        EXPECT_EQ(center.observerCount(Workspace::didActivateApplication), before + 2);
        real.memory = recordOfClick();
        d.activate(third);
        EXPECT_TRUE(real.memory->otherAppActivated);
        // The activation reaches both stores, but it must not create a record in the one that has
        // none.
        EXPECT_EQ(sample.memory, std::nullopt);
    }
    EXPECT_EQ(center.observerCount(Workspace::didActivateApplication), before + 1);
    // An activation already queued when a store goes away reaches only the living one.
    auto doomed = std::make_unique<ClickRecordStore>(d.desk->workspace());
    doomed->memory = recordOfClick();
    // The earlier activation marked this record, so a fresh one is needed for the last check to
    // mean anything.
    real.memory = recordOfClick();
    // Calls the desktop directly, because d.activate would turn the loop and deliver the
    // activation before the store is destroyed.
    ASSERT_TRUE(d.desk->activateApp(previous));
    doomed.reset();
    d.loop.runPending();
    EXPECT_TRUE(real.memory->otherAppActivated);
}

} // namespace ClickRecordStoreTestFile
