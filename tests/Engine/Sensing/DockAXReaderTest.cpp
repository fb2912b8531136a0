#include "Engine/Sensing/DockAXReader.h"

#include <gtest/gtest.h>

#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockAXReaderTestFile {

using namespace SimLook;
using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Platform::Sim::SimDockItem;

namespace {

SimWorld dockWorld() {
    SimWorld world = twoDisplays();
    world.dock.present = true;
    world.dock.pid = 50;
    world.dock.display = 1;
    auto item = [](uint64_t uid, const char* subrole, const char* title, std::optional<std::string> url,
                   std::optional<std::string> label) {
        SimDockItem i;
        i.uid = uid;
        i.subrole = subrole;
        i.title = title;
        i.url = std::move(url);
        i.statusLabel = std::move(label);
        return i;
    };
    world.dock.items = {
        item(1, "AXApplicationDockItem", "Mail", "file:///Applications/Mail.app/", "2"),
        item(2, "AXSeparatorDockItem", "", std::nullopt, std::nullopt),
        item(3, "AXApplicationDockItem", "Terminal", "file:///Applications/Terminal.app", std::nullopt),
        item(4, "AXFolderDockItem", "Downloads", "file:///Users/me/Downloads/", "4")};
    return world;
}

struct Reading {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimDesktop desk{loop, clock, dockWorld()};
    std::shared_ptr<DockAXReader> reader = DockAXReader::create(loop, desk.accessibility());
    int events = 0;
    Reading() {
        reader->onEvent = [this] { ++events; };
    }
};

} // namespace

TEST(DockAXReader, ReadsApplicationItemsInDockOrder) {
    Reading r;
    const auto items = r.reader->read(50);
    const std::vector<DockItem> want = {
        {"Mail", "file:///Applications/Mail.app/", "2"},
        {"Terminal", "file:///Applications/Terminal.app", std::nullopt},
    };
    EXPECT_EQ(items, want)
        << "separators and folders are not application items; a path text becomes a file URL";

    const auto frame = r.reader->readListFrame(50);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->maxY(), 1080) << "the list sits on the bottom edge of the Dock's display (y down)";
    EXPECT_TRUE(r.reader->read(51).empty()) << "no such process";
}

TEST(DockAXReader, HearsTheDockOnceScheduledOnTheMainLoop) {
    Reading r;
    r.reader->read(50);
    r.loop.runPending(); // the observer joins the main run loop
    r.desk.setDockStatusLabel("Mail", "3");
    r.loop.runPending();
    EXPECT_EQ(r.events, 1);
    r.desk.setDockStatusLabel("Downloads", "5");
    r.loop.runPending();
    EXPECT_EQ(r.events, 1) << "only application items are registered";
}

// The owner releases the reader right after its teardown. A Dock notification already on its way
// must not reach freed memory: the reader lives until its observer has left the main run loop.
TEST(DockAXReader, TeardownKeepsTheReaderAliveUntilItsObserverIsOffTheMainLoop) {
    Reading r;
    r.reader->read(50);
    r.loop.runPending();
    r.desk.setDockStatusLabel("Mail", "3"); // an event is on its way to the main loop
    std::weak_ptr<DockAXReader> weak = r.reader;
    r.reader->teardown(); // on the owner's queue
    r.reader.reset();
    EXPECT_FALSE(weak.expired()) << "released before its observer left the main run loop";
    r.loop.runPending();
    EXPECT_EQ(r.events, 1) << "the event on its way met a live reader";
    EXPECT_TRUE(weak.expired());

    r.desk.setDockStatusLabel("Mail", "4");
    r.loop.runPending();
    EXPECT_EQ(r.events, 1) << "nothing arrives after the observer left";
}

TEST(DockAXReader, EveryRequestIsBoundedByTheMessagingTimeout) {
    Reading r;
    r.desk.setAXBehaviour(
        50, {Platform::Sim::SimAXBehaviour::Mode::slow, Platform::AXError::cannotComplete, 1.0});
    const double start = r.clock.uptime();
    EXPECT_TRUE(r.reader->read(50).empty());
    EXPECT_NEAR(r.clock.uptime() - start, Platform::Accessibility::messagingTimeout, 1e-9);
}

} // namespace DockAXReaderTestFile
