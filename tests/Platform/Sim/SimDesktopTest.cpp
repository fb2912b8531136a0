/*
 * Exercises the simulated desktop through the same interfaces an app would use (window server,
 * Accessibility, workspace, screens) and checks that they agree about one shared world. Tests
 * change that world directly, through Accessibility or by a timeline, and then compare lists,
 * elements and notifications. State changes at once, while notifications wait for a turn of the
 * manual loop, so a test calls runPending or advance before it looks at what was heard. Most
 * expected numbers are window ids, pids and Spaces of the example scenario, so editing that file
 * changes what these tests must expect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/PanelHost.h"
#include "Platform/Sim/SimDesktop.h"
#include "TestSupport.h"

#include <sys/stat.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimDesktopTestFile {

using namespace Platform;
using Platform::Sim::SimApp;
using Platform::Sim::SimAXBehaviour;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimDisplay;
using Platform::Sim::SimWindow;

namespace {

// Built from the source folder the build passes in, so the tests find the scenario whatever folder
// they run from.
const std::string examplePath = std::string(TAVRELIN_SOURCE_DIR) + "/scenarios/example.json";

// Each Fixture loads the scenario anew, so no change carries over from one test to the next. The
// loop refers to the clock and the desktop is given both, so the order of the members matters: the
// desktop is destroyed first.
struct Fixture {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;

    Fixture() {
        std::string error;
        desk = SimDesktop::fromScenarioFile(examplePath, loop, clock, &error);
        // EXPECT is used because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(desk) << error;
    }
    WindowServer& ws() { return desk->windowServer(); }
    Accessibility& ax() { return desk->accessibility(); }
    Workspace& workspace() { return desk->workspace(); }

    // Returns the ids in the order of the list, front to back. The list is held in a local because
    // asArray gives a pointer into it, and the loop would otherwise walk an array that is already
    // gone.
    std::vector<int64_t> listIDs(uint32_t options) {
        std::vector<int64_t> ids;
        PlistValue list = ws().windowList(options);
        for (const auto& e : *list.asArray())
            ids.push_back(*e.asDictionary()->at(WindowKey::number).asInteger());
        return ids;
    }
    std::vector<int64_t> onScreen() {
        return listIDs(WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements);
    }
    // Searches the windows the app itself lists, so a null element means that the app does not
    // list the window now, not that it does not exist. A window in a Space not shown is such a
    // case. It reads the answer without checking the error, so call it only while Accessibility is
    // trusted and the app answers.
    AXElement windowElement(int32_t pid, uint32_t windowID) {
        auto windows = ax().copyAttribute(ax().applicationElement(pid), AXName::windows);
        for (const auto& e : *windows.value.asElements())
            if (ax().windowID(e).windowID == windowID) return e;
        return {};
    }
};

// A space of 0 puts the window on every desktop. The id is left alone, as openWindow returns the
// one the window gets.
SimWindow newWindow(int32_t pid, Rect frame, int64_t space) {
    SimWindow w;
    w.pid = pid;
    w.frame = frame;
    w.space = space;
    return w;
}

// A copy: the list is often a temporary.
PlistValue::Dictionary entryOf(const PlistValue& list, int64_t id) {
    for (const auto& e : *list.asArray())
        if (e.asDictionary()->at(WindowKey::number).asInteger() == id) return *e.asDictionary();
    // Without a match the dictionary is empty, so count gives 0 for any key while at would throw.
    return {};
}

// Records every notification of the names given, in order.
struct Recorder {
    // One list for all names, so the order between different kinds of notification can be checked.
    // The second part is empty when the notification carries no RunningApp.
    std::vector<std::pair<std::string, std::optional<RunningApp>>> seen;
    std::vector<ObserverToken> tokens;
    // The handlers capture this, so a Recorder must not be copied or moved after it is built. It
    // hears only what is delivered after this point; tests that want to ignore earlier changes run
    // the loop first.
    Recorder(NotificationCenter& center, std::initializer_list<const char*> names) {
        for (const char* n : names)
            tokens.push_back(center.observe(n, nullptr, [this](const Notification& note) {
                const auto* app = std::any_cast<RunningApp>(&note.userInfo);
                seen.emplace_back(note.name, app ? std::optional<RunningApp>(*app) : std::nullopt);
            }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : seen)
            out.push_back(s.first);
        return out;
    }
};

} // namespace

TEST(SimDesktop, ExampleScenarioAnswersDisplaysAndScreensConsistently) {
    Fixture f;
    EXPECT_EQ(f.ws().activeDisplays(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(f.ws().mainDisplay(), 1u);
    EXPECT_EQ(f.ws().displayBounds(2), Rect(1512, -98, 1920, 1080));
    EXPECT_EQ(f.ws().displayUUID(2), "6A9F1C22-8E41-4B1D-A0C7-4B1E8D2F9A31");
    // A display id that does not exist gives an empty rectangle and no UUID instead of an error.
    EXPECT_EQ(f.ws().displayBounds(77), Rect());
    EXPECT_FALSE(f.ws().displayUUID(77));

    auto screens = f.desk->screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    // Screens stand in the y-up space: the external display, whose top is 98 pt above the main
    // one's, ends up with its bottom edge level with the main display's.
    EXPECT_EQ(screens[0].displayID, 1u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1512, 982));
    // The Dock stands at the bottom, so in y-up space it lifts the origin to 64, while the menu
    // bar only shortens the height: 982 - 24 - 64 = 894.
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 64, 1512, 982 - 24 - 64)); // menu bar and Dock
    EXPECT_EQ(screens[1].frame, Rect(1512, 0, 1920, 1080));
    // The second display has a menu bar but no Dock, so its origin stays and just 24 is taken off
    // the height.
    EXPECT_EQ(screens[1].visibleFrame, Rect(1512, 0, 1920, 1080 - 24));
    // Flipping uses the main display's height for both screens. For the external one: 982 - 0 -
    // 1080 = -98, which is the top that the window server reports.
    for (const auto& s : screens)
        EXPECT_EQ(Screens::flipped(s.frame, screens[0].frame.height), f.ws().displayBounds(*s.displayID));
}

TEST(SimDesktop, ExampleScenarioAnswersWindowsConsistently) {
    Fixture f;
    // Front to back, higher layers first; the minimized window, the window of the Space not shown
    // on display 2 and the full-screen window of a Space not shown are not on screen.
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 42, 11, 31, 21, 32}));
    // The full list adds 12, 41 and 22. The minimized window 12 keeps its place in the order,
    // between 31 and 21, instead of moving to the end.
    EXPECT_EQ(f.listIDs(WindowListOption::allWindows),
              (std::vector<int64_t>{900, 51, 42, 11, 31, 12, 21, 32, 41, 22}));
    EXPECT_EQ(f.desk->onScreenWindowIDs(), (std::vector<uint32_t>{900, 51, 42, 11, 31, 21, 32}));

    const PlistValue all = f.ws().windowList(WindowListOption::allWindows);
    // Taken once before the loop, as nothing in the loop changes the world and the references into
    // it must stay valid.
    auto managed = f.ws().managedDisplaySpaces();
    for (const auto& e : *all.asArray()) {
        const auto& d = *e.asDictionary();
        const auto id = static_cast<uint32_t>(*d.at(WindowKey::number).asInteger());
        const auto pid = static_cast<int32_t>(*d.at(WindowKey::ownerPID).asInteger());
        // The owner is a running app with the name the entry gives.
        auto app = f.workspace().runningApplication(pid);
        ASSERT_TRUE(app) << id;
        EXPECT_EQ(*d.at(WindowKey::ownerName).asString(), app->name.value_or("")) << id;
        // The entry's bounds are the frame the app's Accessibility window reports.
        auto frame = WindowServer::rectFromBounds(d.at(WindowKey::bounds));
        ASSERT_TRUE(frame) << id;
        if (id == 900) continue; // the Dock's own window is not in its Accessibility tree
        // A window on screen lies in a Space that its display shows now. (A window in every Space,
        // like the palette, is in one of the shown ones too.)
        auto spaces = f.ws().spacesForWindows({id}, allSpacesMask);
        ASSERT_FALSE(spaces.asArray()->empty()) << id;
        // Becomes true when one of the window's Spaces is the current Space of either display. The
        // ids are compared as plist values, so they must be of the same kind as well as equal.
        bool current = false;
        for (const auto& space : *spaces.asArray())
            for (const auto& entry : *managed.asArray())
                current = current || entry.asDictionary()
                                             ->at(SpacesKey::currentSpace)
                                             .asDictionary()
                                             ->at(SpacesKey::managedSpaceID) == space;
        // Window 12 is the one the scenario minimizes. It lies in a Space that is shown, so the
        // minimized state alone keeps it off screen.
        const bool minimized = id == 12;
        EXPECT_EQ(*d.at(WindowKey::isOnScreen).asBool(), current && !minimized) << id;
        // Apps list the windows of the Spaces shown and their minimized ones, with the same frames.
        AXElement el = f.windowElement(pid, id);
        // Window 41 is in a Space not shown and not minimized, so its app must not list it and the
        // loop moves on. Window 12 is minimized, so it must be listed and its attributes are
        // checked below.
        ASSERT_EQ(el.isNull(), !current && !minimized) << id;
        if (el.isNull()) continue;
        EXPECT_EQ(f.ax().copyAttribute(el, AXName::position).value.asPoint(), frame->origin()) << id;
        EXPECT_EQ(f.ax().copyAttribute(el, AXName::size).value.asSize(), frame->size()) << id;
        EXPECT_EQ(f.ax().copyAttribute(el, AXName::minimized).value.asBool(), minimized) << id;
    }
    // Subroles and titles as the scenario gives them.
    EXPECT_EQ(*f.ax().copyAttribute(f.windowElement(204, 42), AXName::subrole).value.asString(), "AXDialog");
    EXPECT_EQ(*f.ax().copyAttribute(f.windowElement(201, 11), AXName::title).value.asString(),
              "Inbox (3 messages)");
    // Window 42 of app 204 lies above window 11 of app 201, yet 201 is in front: the order of the
    // windows does not decide which app is active.
    EXPECT_EQ(f.workspace().frontmostApplication()->pid, 201);
}

TEST(SimDesktop, ExampleScenarioAnswersSpacesConsistently) {
    Fixture f;
    const PlistValue managed = f.ws().managedDisplaySpaces();
    ASSERT_TRUE(managed.asArray());
    ASSERT_EQ(managed.asArray()->size(), 2u);
    // The references here and below point into managed, which is a local for that reason.
    const auto& first = *(*managed.asArray())[0].asDictionary();
    EXPECT_EQ(*first.at(SpacesKey::displayIdentifier).asString(), *f.ws().displayUUID(1));
    const auto& spaces = *first.at(SpacesKey::spaces).asArray();
    ASSERT_EQ(spaces.size(), 3u);
    EXPECT_EQ(*spaces[0].asDictionary()->at(SpacesKey::uuid).asString(), ""); // the first desktop has none
    EXPECT_EQ(spaces[2].asDictionary()->at(SpacesKey::type), PlistValue(SpaceType::fullScreen));
    EXPECT_EQ(first.at(SpacesKey::currentSpace).asDictionary()->at(SpacesKey::managedSpaceID),
              PlistValue(int64_t{1}));
    const auto& second = *(*managed.asArray())[1].asDictionary();
    // The id is read through id64 here and through managedSpaceID for the first display; an entry
    // carries its number under both keys.
    EXPECT_EQ(second.at(SpacesKey::currentSpace).asDictionary()->at(SpacesKey::id64), PlistValue(int64_t{4}));
    EXPECT_EQ(f.ws().spacesForWindows({22}, allSpacesMask), PlistValue(PlistValue::Array{int64_t{3}}));
    // An unknown window gives an empty array. An absent value is kept for the case where the
    // Spaces cannot be read at all.
    EXPECT_EQ(f.ws().spacesForWindows({9999}, allSpacesMask), PlistValue(PlistValue::Array{}));
}

TEST(SimDesktop, RejectsBrokenScenariosWithAMessage) {
    struct Row {
        const char* name;
        const char* json;
        const char* want; // part of the message
    };
    // Each row breaks one thing, and most messages must name the field with its index, such as
    // apps[0].pid, so that a scenario's writer can find it. The pid 1e12 is a valid JSON number
    // but does not fit a 32-bit pid, whose largest value is 2147483647.
    const Row rows[] = {
        {"not JSON", "{", "parse"},
        {"no displays", R"({"displays": []})", "displays"},
        {"main display off the origin", R"({"displays": [{"bounds": [10, 0, 100, 100]}]})", "origin"},
        {"pid out of range", R"({"displays": [{"bounds": [0,0,800,600]}], "apps": [{"pid": 1e12}]})",
         "apps[0].pid"},
        {"window id twice",
         R"({"displays": [{"bounds": [0,0,800,600]}], "apps": [{"pid": 5, "windows": [
             {"id": 1, "frame": [0,0,100,100]}, {"id": 1, "frame": [0,0,100,100]}]}]})",
         "used twice"},
        {"unknown event",
         R"({"displays": [{"bounds": [0,0,800,600]}], "timeline": [{"at": 1, "event": "explode"}]})",
         "timeline[0].event"},
        {"event before the start",
         R"({"displays": [{"bounds": [0,0,800,600]}], "timeline": [{"at": -1, "event": "relaunchDock"}]})",
         "timeline[0].at"},
        {"frame of the wrong kind",
         R"({"displays": [{"bounds": [0,0,800,600]}], "apps": [{"pid": 5, "windows": [{"id": 1, "frame": "big"}]}]})",
         "frame"},
    };
    VirtualClock clock;
    ManualRunLoop loop(clock);
    for (const auto& r : rows) {
        // Fresh for each row, so a message left from the row before cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(SimDesktop::fromScenario(r.json, loop, clock, &error)) << r.name;
        EXPECT_NE(error.find(r.want), std::string::npos) << r.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(SimDesktop::fromScenarioFile("/nonexistent/scenario.json", loop, clock, &error));
    EXPECT_NE(error.find("/nonexistent/scenario.json"), std::string::npos);
}

TEST(SimDesktop, DeeplyNestedValuesInAScenarioAreDroppedWithoutExhaustingTheStack) {
    std::string deep;
    // Even steps open an object and odd steps an array, which makes 100000 levels. The second loop
    // runs backwards so that each is closed by its own bracket; otherwise the text would be
    // refused as bad JSON and the depth never tried.
    for (int i = 0; i < 100000; ++i)
        deep += i % 2 ? "[" : R"({"k": )";
    deep += "0";
    for (int i = 100000 - 1; i >= 0; --i)
        deep += i % 2 ? "]" : "}";
    // The deep value stands in two places that the scenario does not need, an extra key at the top
    // and a note inside an event. Neither may stop the scenario from loading.
    const std::string world =
        R"({"displays": [{"bounds": [0,0,800,600]}], "apps": [{"pid": 5, "windows": [{"id": 1, "frame": [0,0,100,100]}]}],
            "extra": )" +
        deep + R"(, "timeline": [{"at": 1, "event": "setTitle", "window": 1, "title": "after", "note": )" +
        deep + "}]}";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::string error;
    auto desk = SimDesktop::fromScenario(world, loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    ASSERT_EQ(desk->timeline().size(), 1u);
    // The event keeps its meaning; its description holds what was kept of the note.
    EXPECT_LT(desk->timeline()[0].description.size(), 4096u);
    // Playing the event proves that the fields beside the deep note were still read: its time, its
    // window and its title.
    desk->start();
    loop.advance(1.0);
    EXPECT_EQ(desk->window(1)->title, std::optional<std::string>("after"));
    // Where a field needs a shape, a value too deep for it is refused like any other of the wrong kind.
    const std::string deepBounds = R"({"displays": [{"bounds": )" + deep + "}]}";
    EXPECT_FALSE(SimDesktop::fromScenario(deepBounds, loop, clock, &error));
    EXPECT_NE(error.find("displays[0].bounds"), std::string::npos) << error;
}

TEST(SimDesktop, AScenarioThatIsNoRegularFileIsRefusedWithoutWaiting) {
    TestSupport::TempDir dir;
    const auto fifo = dir / "scenario.json";
    // The FIFO has no writer, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::string error;
    // Opening a FIFO for reading waited for a writer that never came.
    EXPECT_FALSE(SimDesktop::fromScenarioFile(fifo.string(), loop, clock, &error));
    EXPECT_NE(error.find("is a FIFO"), std::string::npos) << error;
    // This device never reaches an end, so reading it whole would not finish. It has to be refused
    // by its kind, before any reading.
    EXPECT_FALSE(SimDesktop::fromScenarioFile("/dev/zero", loop, clock, &error));
    EXPECT_NE(error.find("is a character device"), std::string::npos) << error;
}

TEST(SimDesktop, AFloodOfEventsReachesTheAppOncePerWindowAndKindInATurn) {
    Fixture f;
    std::vector<std::pair<uint32_t, std::string>> heard;
    // Pairs the window with the notification, since merging is done for each window and each kind,
    // not for the app as a whole.
    auto r = f.ax().createObserver(201, [&](const AXElement& e, const std::string& name) {
        heard.emplace_back(f.ax().windowID(e).windowID, name);
    });
    r.observer->setScheduled(true);
    const auto ids = f.desk->onScreenWindowIDs();
    std::vector<uint32_t> mine;
    for (uint32_t id : ids)
        if (f.desk->window(id)->pid == 201) mine.push_back(id);
    ASSERT_GE(mine.size(), 1u);
    // The list runs front to back, so this is the frontmost window of app 201, whichever that is
    // in the scenario.
    const uint32_t first = mine.front();
    const AXElement element = f.windowElement(201, first);
    for (const char* name : {AXName::moved, AXName::titleChanged})
        ASSERT_EQ(r.observer->addNotification(element, name), AXError::success);
    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didActivateApplication, Workspace::didDeactivateApplication});
    // Delivers what is still waiting and drops it from heard, so the counts below come from the
    // flood alone.
    f.loop.runPending();
    heard.clear();

    // Ten thousand changes of one window, and an app brought forward again and again, in one turn.
    for (int i = 0; i < 10000; ++i) {
        // Sideways positions repeat from 0 to 499, so that each move differs from the one before.
        f.desk->moveWindow(first, Rect{double(i % 500), 40, 300, 200});
        f.desk->setWindowTitle(first, "title " + std::to_string(i));
        // Even steps bring 202 forward and odd ones 201. The last step, 9999, is odd, so the flood
        // ends with 201 in front.
        f.desk->activateApp(i % 2 ? 201 : 202);
    }
    f.loop.runPending();
    EXPECT_EQ(heard, (std::vector<std::pair<uint32_t, std::string>>{{first, AXName::moved},
                                                                    {first, AXName::titleChanged}}));
    // The last of each kind for each app, in the order of those last ones: the app in front is the
    // one activated last.
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen.back().first, Workspace::didActivateApplication);
    EXPECT_EQ(rec.seen.back().second->pid, 201);
    // Merging touches the notifications only; the window itself has the last title given.
    EXPECT_EQ(f.desk->window(first)->title, std::optional<std::string>("title 9999"));
    // The next turn's change is heard in its turn.
    f.desk->moveWindow(first, Rect{600, 40, 300, 200});
    f.loop.runPending();
    // The flood left the window at x = 9999 % 500 = 499, so the move to 600 is a real change and
    // adds one event to the two before.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(SimDesktop, ALongTimelinePlaysInOrderThroughOneTimer) {
    std::string world = R"({"displays": [{"bounds": [0,0,800,600]}], "permissions": {"screenRecording": true},
        "apps": [{"pid": 5, "windows": [{"id": 1, "frame": [0,0,100,100]}]}], "timeline": [)";
    // Twenty thousand title changes, ten thousand a second, listed out of order.
    constexpr int count = 20000;
    // Counts down, so the last event comes first in the text and the desktop has to sort them.
    // Event i is due at 1 + i / 10000 seconds: t5000 at 1.5 and t19999 at 2.9999. The six decimals
    // of to_string are enough to keep these steps apart.
    for (int i = count - 1; i >= 0; --i)
        world += std::string(i == count - 1 ? "" : ",") + R"({"at": )" + std::to_string(1.0 + i * 0.0001) +
                 R"(, "event": "setTitle", "window": 1, "title": "t)" + std::to_string(i) + "\"}";
    world += "]}";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    std::string error;
    auto desk = SimDesktop::fromScenario(world, loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    std::vector<std::string> titles;
    auto token =
        desk->notificationCenter().observe(SimDesktop::worldDidChange, nullptr, [&](const Notification&) {
            // Reads the title at the moment of the announcement. Announcements are merged within a
            // turn, so there may be fewer titles than events; the test therefore checks their
            // order and the last one, not how many there are.
            titles.push_back(desk->window(1)->title.value_or(""));
        });
    desk->start();
    // One timer for the next event, never one per event.
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
    loop.advance(1.5);
    // Halfway through, after thousands of events, there is still a single timer, set anew for
    // whatever comes next.
    EXPECT_EQ(loop.pendingTimerCount(), 1u);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "t5000"); // due at 1.5 s: played at 1.5 s
    // Takes the clock to 11.5 s, past the last event at 2.9999 s. No timer may be left after that
    // one.
    loop.advance(10);
    EXPECT_EQ(desk->window(1)->title, std::optional<std::string>("t19999"));
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    // Titles only ever move forward.
    for (size_t i = 1; i < titles.size(); ++i)
        EXPECT_LT(std::stoi(titles[i - 1].substr(1)), std::stoi(titles[i].substr(1)));
}

TEST(SimDesktop, MinimizeAndRestoreHaveTheirEffectsAndEvents) {
    Fixture f;
    // Taken once and used throughout: the element stays valid while the window is minimized and
    // restored.
    AXElement w31 = f.windowElement(203, 31);
    std::vector<std::string> events;
    auto observer = f.ax().createObserver(203, [&](const AXElement& e, const std::string& name) {
        // An event for another element gets a question mark, so it would break the comparisons
        // below instead of passing unseen.
        events.push_back(name + (e == w31 ? "" : "?"));
    });
    ASSERT_EQ(observer.error, AXError::success);
    observer.observer->setScheduled(true);
    EXPECT_EQ(observer.observer->addNotification(w31, AXName::windowMiniaturized), AXError::success);
    // A second request for the same notification is refused and leaves the first in place. The
    // single event after minimizing shows that the window was not registered twice.
    EXPECT_EQ(observer.observer->addNotification(w31, AXName::windowMiniaturized),
              AXError::notificationAlreadyRegistered);
    EXPECT_EQ(observer.observer->addNotification(w31, AXName::windowDeminiaturized), AXError::success);

    // Through Accessibility, as the app's own minimize button would.
    EXPECT_EQ(f.ax().setAttribute(w31, AXName::minimized, true), AXError::success);
    EXPECT_TRUE(events.empty()); // delivered on the next turn of the main loop
    f.loop.runPending();
    EXPECT_EQ(events, std::vector<std::string>{"AXWindowMiniaturized"});
    auto ids = f.onScreen();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 31), 0);
    EXPECT_EQ(f.ax().copyAttribute(w31, AXName::minimized).value.asBool(), true);
    // Still listed by its app, so that it can be found and restored.
    EXPECT_FALSE(f.windowElement(203, 31).isNull());

    f.desk->restoreWindow(31);
    f.loop.runPending();
    EXPECT_EQ(events, (std::vector<std::string>{"AXWindowMiniaturized", "AXWindowDeminiaturized"}));
    ids = f.onScreen();
    // Back in front of the other ordinary windows (behind the higher layers).
    EXPECT_EQ(ids, (std::vector<int64_t>{900, 51, 31, 42, 11, 21, 32}));
}

TEST(SimDesktop, ObserversHearNothingWhileUnscheduled) {
    Fixture f;
    int heard = 0;
    auto r = f.ax().createObserver(201, [&](const AXElement&, const std::string&) { ++heard; });
    AXElement app = f.ax().applicationElement(201);
    ASSERT_EQ(r.observer->addNotification(app, AXName::windowCreated), AXError::success);
    // The observer is registered but has not been scheduled, so this event has no one to go to.
    f.desk->openWindow(newWindow(201, Rect(10, 30, 400, 300), 1));
    f.loop.runPending();
    EXPECT_EQ(heard, 0); // never scheduled

    r.observer->setScheduled(true);
    // The opposite order: the event arises while the observer is scheduled, but its turn comes
    // after it was unscheduled. Both have to hold for the event to be delivered.
    f.desk->openWindow(newWindow(201, Rect(10, 30, 400, 300), 1));
    r.observer->setScheduled(false); // removed from the run loop before the event's turn came
    f.loop.runPending();
    EXPECT_EQ(heard, 0);

    r.observer->setScheduled(true);
    f.desk->openWindow(newWindow(201, Rect(10, 30, 400, 300), 1));
    f.loop.runPending();
    // One and not three: the windows opened while the observer was unscheduled are lost, not kept
    // until it is scheduled again.
    EXPECT_EQ(heard, 1);
    // A dropped observer hears nothing either.
    r.observer.reset();
    f.desk->openWindow(newWindow(201, Rect(10, 30, 400, 300), 1));
    f.loop.runPending();
    EXPECT_EQ(heard, 1);
}

TEST(SimDesktop, SwitchingASpaceChangesTheOnScreenListAndIsAnnounced) {
    Fixture f;
    Recorder rec(f.workspace().notificationCenter(), {Workspace::activeSpaceDidChange});
    // The arguments are the display and then the Space. Display 2 goes from Space 4 to Space 5, so
    // windows 21 and 32 leave the screen and 41 comes on.
    EXPECT_TRUE(f.desk->switchSpace(2, 5));
    EXPECT_TRUE(rec.seen.empty());
    f.loop.runPending();
    EXPECT_EQ(rec.names(), std::vector<std::string>{Workspace::activeSpaceDidChange});
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 42, 11, 31, 41}));
    // Apps list only the windows of the Spaces shown (and their minimized ones).
    EXPECT_TRUE(f.windowElement(202, 21).isNull());
    EXPECT_FALSE(f.windowElement(204, 41).isNull());

    EXPECT_TRUE(f.desk->switchSpace(1, 3)); // the full-screen Space
    // Window 22 takes the place of 42, 11 and 31. Windows 900 and 51 stay on screen through both
    // switches.
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 41, 22}));
    EXPECT_FALSE(f.desk->switchSpace(1, 5)); // a Space of another display
    EXPECT_TRUE(f.desk->switchSpace(1, 3));  // already shown: nothing to announce
    f.loop.runPending();
    // One notice from the first switch and one from the switch to Space 3. The refused call and
    // the repeated one add nothing, although the repeated one returns true.
    EXPECT_EQ(rec.seen.size(), 2u);
}

TEST(SimDesktop, LaunchAndQuitAreAnnouncedWithTheApp) {
    Fixture f;
    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didLaunchApplication, Workspace::didTerminateApplication,
                  Workspace::didActivateApplication, Workspace::didDeactivateApplication});
    std::optional<int32_t> launched;
    // The callback gets the new pid, or no pid and a message when the launch fails. It is checked
    // only after a turn of the loop.
    f.workspace().launchApplication("/Applications/Calculator.app",
                                    [&](std::optional<int32_t> pid, const std::string&) { launched = pid; });
    f.loop.runPending();
    ASSERT_TRUE(launched);
    // The order matters to listeners: the launch is told first, then the old app's deactivation,
    // and then the new app's activation.
    EXPECT_EQ(rec.names(),
              (std::vector<std::string>{Workspace::didLaunchApplication, Workspace::didDeactivateApplication,
                                        Workspace::didActivateApplication}));
    EXPECT_EQ(rec.seen[0].second->bundleID, "com.example.calculator");
    EXPECT_EQ(rec.seen[0].second->pid, *launched);
    EXPECT_EQ(f.workspace().frontmostApplication()->pid, *launched);
    // Index 2 because windows 900 and 51, in higher layers, stay ahead of a new ordinary window.
    const auto calcWindow = f.onScreen()[2]; // in front of the ordinary windows
    EXPECT_EQ(entryOf(f.ws().windowList(0), calcWindow).at(WindowKey::ownerPID),
              PlistValue(int64_t{*launched}));

    // Fetched before the app quits, so that below it can be shown to have gone stale; afterwards
    // there would be no app to ask for it.
    AXElement el = f.windowElement(*launched, static_cast<uint32_t>(calcWindow));
    rec.seen.clear();
    EXPECT_TRUE(f.workspace().terminate(*launched));
    f.loop.runPending();
    ASSERT_FALSE(rec.seen.empty());
    // The end of the app is the last thing heard, and the RunningApp sent with it is already
    // marked as terminated.
    EXPECT_EQ(rec.seen.back().first, Workspace::didTerminateApplication);
    EXPECT_TRUE(rec.seen.back().second->isTerminated);
    EXPECT_FALSE(f.workspace().runningApplication(*launched));
    EXPECT_EQ(f.ax().copyAttribute(el, AXName::title).error, AXError::invalidElement);
    const auto afterQuit = f.onScreen(); // one list: begin and end of two temporaries never meet
    EXPECT_EQ(std::count(afterQuit.begin(), afterQuit.end(), calcWindow), 0);

    std::optional<std::string> error;
    f.workspace().launchApplication("/Applications/Nothing.app",
                                    [&](std::optional<int32_t> pid, const std::string& e) {
                                        if (!pid) error = e;
                                    });
    f.loop.runPending();
    // A failed launch must come with a message. error is set only in the branch without a pid, so
    // this also proves that the callback ran.
    EXPECT_TRUE(error && !error->empty());
}

TEST(SimDesktop, AnAppThatRefusesToQuitStaysUntilForced) {
    Fixture f;
    SimApp stubborn;
    stubborn.name = "Editor";
    stubborn.refusesToQuit = true;
    const int32_t pid = f.desk->launchApp(stubborn);
    // True means that the request was delivered, not that the app has gone, so a caller has to
    // look at the running apps to know. forceTerminate does not ask the app and ends it at once.
    EXPECT_TRUE(f.workspace().terminate(pid));
    EXPECT_TRUE(f.workspace().runningApplication(pid));
    EXPECT_TRUE(f.workspace().forceTerminate(pid));
    EXPECT_FALSE(f.workspace().runningApplication(pid));
}

TEST(SimDesktop, SlowAndHangingAppsCostTheMessagingTimeoutAtMost) {
    struct Row {
        const char* name;
        SimAXBehaviour behaviour;
        bool setTimeout;
        AXError want;
        double seconds;
    };
    // A slow app costs its own delay when that is shorter than the timeout: 0.1 s of 0.25 s, with
    // success. At 2 s the caller gives up after 0.25 s with cannotComplete. A hanging app costs
    // the full timeout, or 6 s when none was set. A failing app answers at once with the error it
    // was given.
    const Row rows[] = {
        {"answers at once", {}, true, AXError::success, 0},
        {"slow but in time",
         {SimAXBehaviour::Mode::slow, AXError::cannotComplete, 0.1},
         true,
         AXError::success,
         0.1},
        {"slower than the timeout",
         {SimAXBehaviour::Mode::slow, AXError::cannotComplete, 2},
         true,
         AXError::cannotComplete,
         0.25},
        {"hanging", {SimAXBehaviour::Mode::hanging}, true, AXError::cannotComplete, 0.25},
        {"hanging, no timeout set", {SimAXBehaviour::Mode::hanging}, false, AXError::cannotComplete, 6.0},
        {"failing", {SimAXBehaviour::Mode::failing, AXError::failure}, true, AXError::failure, 0},
    };
    for (const auto& r : rows) {
        // A new desktop for each row, so the behaviour and the timeout of one row do not reach the
        // next.
        Fixture f;
        f.desk->setAXBehaviour(201, r.behaviour);
        AXElement app = f.ax().applicationElement(201);
        if (r.setTimeout) f.ax().setMessagingTimeout(app, Accessibility::messagingTimeout);
        // The wait is spent on the virtual clock, which the request itself moves on, so even the
        // row of 6 s takes no real time.
        const double before = f.clock.uptime();
        EXPECT_EQ(f.ax().copyAttribute(app, AXName::windows).error, r.want) << r.name;
        EXPECT_NEAR(f.clock.uptime() - before, r.seconds, 1e-9) << r.name;
    }
}

TEST(SimDesktop, WithoutTrustEveryRequestIsRefused) {
    Fixture f;
    f.desk->setAccessibilityTrusted(false);
    EXPECT_FALSE(f.ax().isProcessTrusted());
    // An element can be made without trust; only the requests on it are refused. The same element
    // works again once trust is back, so callers need not make a new one.
    AXElement app = f.ax().applicationElement(201);
    EXPECT_EQ(f.ax().copyAttribute(app, AXName::windows).error, AXError::apiDisabled);
    EXPECT_EQ(f.ax().setAttribute(app, AXName::frontmost, true), AXError::apiDisabled);
    EXPECT_EQ(f.ax().createObserver(201, [](const AXElement&, const std::string&) {}).error,
              AXError::apiDisabled);
    f.desk->setAccessibilityTrusted(true);
    EXPECT_EQ(f.ax().copyAttribute(app, AXName::windows).error, AXError::success);
}

TEST(SimDesktop, WindowTitlesNeedScreenRecording) {
    Fixture f;
    EXPECT_EQ(entryOf(f.ws().windowList(1), 11).count(WindowKey::name), 1u);
    f.desk->setScreenRecordingGranted(false);
    EXPECT_FALSE(f.ws().screenCaptureAccess());
    // Without the permission the key is missing from the entry altogether, rather than holding an
    // empty title.
    EXPECT_EQ(entryOf(f.ws().windowList(1), 11).count(WindowKey::name), 0u);
}

TEST(SimDesktop, RaisingAndActivatingReorderWindows) {
    Fixture f;
    Recorder rec(f.workspace().notificationCenter(), {Workspace::didActivateApplication});
    // Raising a window brings it forward without making its app active.
    EXPECT_EQ(f.ax().performAction(f.windowElement(202, 21), AXName::raise), AXError::success);
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 21, 42, 11, 31, 32}));
    EXPECT_EQ(f.workspace().frontmostApplication()->pid, 201);
    // Setting the app frontmost brings all its windows forward and announces the activation.
    EXPECT_EQ(f.ax().setAttribute(f.ax().applicationElement(203), AXName::frontmost, true), AXError::success);
    // Windows 31 and 32 come forward together and keep their order between them, although they are
    // on different displays. The rest also keep theirs, with 21 still ahead of 42 and 11.
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 31, 32, 21, 42, 11}));
    EXPECT_EQ(f.workspace().frontmostApplication()->pid, 203);
    f.loop.runPending();
    // Just one activation, that of 203: raising window 21 announced none.
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].second->pid, 203);
    // The attribute takes a boolean. A string is refused as a bad argument, even though the app is
    // in front already.
    EXPECT_EQ(f.ax().setAttribute(f.ax().applicationElement(203), AXName::frontmost, "yes"),
              AXError::illegalArgument);
}

TEST(SimDesktop, HidingAnAppTakesItsWindowsOffScreen) {
    Fixture f;
    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didHideApplication, Workspace::didUnhideApplication});
    EXPECT_TRUE(f.workspace().hide(201));
    // Window 11 is the only one that goes, as window 12 of the same app was minimized and off
    // screen before.
    EXPECT_EQ(f.onScreen(), (std::vector<int64_t>{900, 51, 42, 31, 21, 32}));
    EXPECT_TRUE(f.workspace().runningApplication(201)->isHidden);
    EXPECT_EQ(f.workspace().frontmostApplication()->pid, 204); // the app of the next window in front
    EXPECT_TRUE(f.workspace().unhide(201));
    f.loop.runPending();
    EXPECT_EQ(rec.names(),
              (std::vector<std::string>{Workspace::didHideApplication, Workspace::didUnhideApplication}));
}

TEST(SimDesktop, UnpluggingADisplayMovesItsWindowsToTheMainDisplay) {
    Fixture f;
    Recorder rec(f.desk->screens().notificationCenter(), {Screens::didChangeScreenParameters});
    EXPECT_TRUE(f.desk->unplugDisplay(2));
    f.loop.runPending();
    EXPECT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(f.ws().activeDisplays(), std::vector<uint32_t>{1});
    EXPECT_EQ(f.desk->screens().screens().size(), 1u);
    // Windows 21 and 32 were shown on display 2, and 41 was in its hidden Space 5. All three must
    // land in Space 1 with their origin inside the main display, or they could not be reached.
    for (uint32_t id : {21u, 32u, 41u}) {
        const auto w = *f.desk->window(id);
        EXPECT_TRUE(f.ws().displayBounds(1).contains(w.frame.origin())) << id;
        EXPECT_EQ(w.space, 1) << id;
    }
    EXPECT_EQ(f.ws().managedDisplaySpaces().asArray()->size(), 1u);
    EXPECT_FALSE(f.desk->unplugDisplay(1)); // the last display stays

    // No id or UUID is given, so the desktop has to supply both. The negative x puts the display
    // to the left of the main one, which keeps its origin at 0, 0.
    SimDisplay side;
    side.bounds = Rect(-1280, 0, 1280, 800);
    const uint32_t id = f.desk->plugDisplay(side);
    f.loop.runPending();
    EXPECT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(f.ws().activeDisplays(), (std::vector<uint32_t>{1, id}));
    EXPECT_TRUE(f.ws().displayUUID(id));
    // The plugged display comes with a Space of its own, so it has an entry in the Spaces list as
    // well.
    EXPECT_EQ(f.ws().managedDisplaySpaces().asArray()->size(), 2u);
}

TEST(SimDesktop, WindowEntriesCanCarryMissingAndWrongKindFields) {
    Fixture f;
    // An override replaces the value of one field in the list entry. An absent value, as on the
    // next line, removes the field, so readers can be tried with both a wrong kind and a missing
    // key.
    f.desk->setWindowEntryOverride(11, WindowKey::layer, "front");
    f.desk->setWindowEntryOverride(11, WindowKey::bounds, PlistValue());
    const auto& e = entryOf(f.ws().windowList(1), 11);
    // The layer is still there but is no integer, so a reader gets nothing from asInteger and must
    // cope with that.
    EXPECT_FALSE(e.at(WindowKey::layer).asInteger());
    EXPECT_EQ(e.count(WindowKey::bounds), 0u);
    f.desk->setWindowListAvailable(false);
    // Absent means that the list could not be read, which differs from an empty list, meaning that
    // there are no windows.
    EXPECT_TRUE(f.ws().windowList(1).isAbsent());
    f.desk->setSpacesAvailable(false);
    EXPECT_TRUE(f.ws().managedDisplaySpaces().isAbsent());
}

TEST(SimDesktop, WindowSignaturesAgreeWithTheFullList) {
    Fixture f;
    // Doctored entries (wrong kinds, missing and malformed bounds) must read the same both ways.
    f.desk->setWindowEntryOverride(11, WindowKey::layer, "front");
    f.desk->setWindowEntryOverride(11, WindowKey::bounds, PlistValue());
    f.desk->setWindowEntryOverride(12, WindowKey::number, 3.5);
    // Holds an x but no y, width or height, so it is a dictionary of the right kind that makes no
    // rectangle.
    f.desk->setWindowEntryOverride(12, WindowKey::bounds, PlistValue::Dictionary{{BoundsKey::x, 1.0}});
    for (uint32_t options : {WindowListOption::allWindows, WindowListOption::onScreenOnly,
                             WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements}) {
        const auto fast = f.ws().windowSignatures(options);
        // Naming the class turns off virtual dispatch, so the same object answers once with its
        // own quick version and once with the general one. A change to either that is not made in
        // the other shows up in the comparison.
        const auto full = f.ws().WindowServer::windowSignatures(options); // derived from windowList
        ASSERT_TRUE(fast && full);
        ASSERT_EQ(fast->size(), full->size()) << options;
        // Compares place by place, so the two must agree on the order of the windows as well as on
        // their fields.
        for (std::size_t i = 0; i < fast->size(); ++i) {
            const auto &a = (*fast)[i], &b = (*full)[i];
            EXPECT_EQ(a.isEntry, b.isEntry);
            EXPECT_EQ(a.number, b.number) << i;
            EXPECT_EQ(a.ownerPID, b.ownerPID) << i;
            EXPECT_EQ(a.layer, b.layer) << i;
            EXPECT_EQ(a.bounds, b.bounds) << i;
        }
    }
    const auto all = f.ws().windowSignatures(WindowListOption::allWindows);
    auto find = [&](int64_t id) {
        // Matches on the number as an integer plist value, so window 12, whose number was replaced
        // by 3.5, cannot be found by its id. It is counted by 3.5 below to show that it was not
        // dropped.
        return std::find_if(all->begin(), all->end(),
                            [id](const auto& e) { return e.number == PlistValue(id); });
    };
    ASSERT_NE(find(11), all->end());
    // The value of the wrong kind is carried over as it is, so a change in it would still be
    // noticed, while the missing bounds stay empty.
    EXPECT_TRUE(find(11)->layer.asString());
    EXPECT_FALSE(find(11)->bounds);
    EXPECT_EQ(
        std::count_if(all->begin(), all->end(), [](const auto& e) { return e.number == PlistValue(3.5); }),
        1);
    f.desk->setWindowListAvailable(false);
    EXPECT_FALSE(f.ws().windowSignatures(WindowListOption::onScreenOnly));
}

TEST(SimDesktop, TimelinePlaysOnTheRunLoopClock) {
    Fixture f;
    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didLaunchApplication, Workspace::activeSpaceDidChange});
    f.desk->start();
    // Stops just short of the first of the events watched here, which is due at 3 s; the next 0.1
    // s reaches it.
    f.loop.advance(2.9);
    EXPECT_TRUE(rec.seen.empty());
    f.loop.advance(0.1);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].second->name, "Calculator");
    f.loop.advance(2.0); // 5 s: the terminal window is minimized
    EXPECT_TRUE(f.desk->window(31)->minimized);
    f.loop.advance(2.0); // 7 s: display 1 shows its second desktop
    EXPECT_EQ(rec.seen.size(), 2u);
    f.desk->stop();
    f.loop.advance(60);
    EXPECT_EQ(rec.seen.size(), 2u); // nothing after stop
    // Stopping ends the playing but takes nothing back: what the timeline did before stays done.
    EXPECT_TRUE(f.desk->window(31)->minimized);
}

TEST(SimDesktop, DockListsItsItemsAndRelaunchesWithANewPid) {
    Fixture f;
    std::optional<RunningApp> dockApp;
    // Found by its bundle ID and not by a fixed pid, because the pid changes when the Dock is
    // relaunched below.
    for (const auto& a : f.workspace().runningApplications())
        if (a.bundleID == "com.apple.dock") dockApp = a;
    ASSERT_TRUE(dockApp);
    AXElement app = f.ax().applicationElement(dockApp->pid);
    auto children = f.ax().copyAttribute(app, AXName::children);
    ASSERT_EQ(children.value.asElements()->size(), 1u);
    // The Dock's tree has three levels here: the app, a single list, and the items as children of
    // that list.
    AXElement list = children.value.asElements()->front();
    EXPECT_EQ(*f.ax().copyAttribute(list, AXName::role).value.asString(), "AXList");
    auto frame = f.ax().copyAttributes(list, {AXName::position, AXName::size}, false);
    ASSERT_EQ(frame.values.size(), 2u);
    // In the window server's space y grows downwards, so top plus height gives the bottom edge,
    // which must be the main display's height of 982.
    EXPECT_EQ(frame.values[0].asPoint()->y + frame.values[1].asSize()->height, 982); // at the bottom edge

    auto items = *f.ax().copyAttribute(list, AXName::children).value.asElements();
    ASSERT_EQ(items.size(), 7u);
    auto first = f.ax().copyAttributes(
        items[0], {AXName::subrole, AXName::statusLabel, AXName::title, AXName::url}, false);
    ASSERT_EQ(first.values.size(), 4u);
    EXPECT_EQ(*first.values[0].asString(), "AXApplicationDockItem");
    EXPECT_EQ(*first.values[1].asString(), "3");
    EXPECT_EQ(first.values[3].asURL()->text, "file:///Applications/Mailbox.app/");
    auto second = f.ax().copyAttributes(items[1], {AXName::subrole, AXName::statusLabel}, false);
    EXPECT_EQ(second.values[1].asError(), AXError::noValue); // no badge: an error in its slot
    // With true as the last argument, the first attribute that fails fails the whole request. With
    // false, as above, the others are still answered and the error stands in the slot of its own
    // attribute.
    EXPECT_EQ(f.ax().copyAttributes(items[1], {AXName::subrole, AXName::statusLabel}, true).error,
              AXError::noValue);

    std::vector<std::string> events;
    auto observer = f.ax().createObserver(
        dockApp->pid, [&](const AXElement&, const std::string& n) { events.push_back(n); });
    observer.observer->setScheduled(true);
    ASSERT_EQ(observer.observer->addNotification(items[0], AXName::statusLabelChanged), AXError::success);
    EXPECT_TRUE(f.desk->setDockStatusLabel("Mailbox", "4"));
    f.loop.runPending();
    EXPECT_EQ(events, std::vector<std::string>{"AXStatusLabelChanged"});
    // The item fetched before the change gives the new badge, so elements read the present state
    // and not a copy from when they were fetched.
    EXPECT_EQ(*f.ax().copyAttribute(items[0], AXName::statusLabel).value.asString(), "4");

    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didTerminateApplication, Workspace::didLaunchApplication});
    const int32_t newPid = f.desk->relaunchDock();
    f.loop.runPending();
    EXPECT_NE(newPid, dockApp->pid);
    EXPECT_EQ(rec.names(), (std::vector<std::string>{Workspace::didTerminateApplication,
                                                     Workspace::didLaunchApplication}));
    // Items belong to the old process and do not carry over to the new one, so whoever follows the
    // Dock has to fetch its list again under the new pid.
    EXPECT_EQ(f.ax().copyAttribute(items[0], AXName::title).error, AXError::invalidElement);
    auto fresh = f.ax().copyAttribute(f.ax().applicationElement(newPid), AXName::children);
    EXPECT_EQ(fresh.value.asElements()->size(), 1u);
    // The badge changes in the new Dock, while the observer was made for the old pid and its
    // element is stale.
    f.desk->setDockStatusLabel("Mailbox", "5");
    f.loop.runPending();
    EXPECT_EQ(events.size(), 1u); // the old Dock's observer hears nothing of the new one
}

TEST(SimDesktop, WindowIDLookupAndAttributeFailures) {
    Fixture f;
    AXElement w = f.windowElement(201, 11);
    EXPECT_TRUE(f.ax().hasWindowIDLookup());
    EXPECT_EQ(f.ax().windowID(w).windowID, 11u);
    // An app element is not a window, which is a bad argument and not a failure of the lookup
    // itself.
    EXPECT_EQ(f.ax().windowID(f.ax().applicationElement(201)).error, AXError::illegalArgument);
    // The failure is tied to one attribute of one window, so the title of the same window still
    // reads well.
    f.desk->setWindowAXFailure(11, AXName::subrole, AXError::cannotComplete);
    EXPECT_EQ(f.ax().copyAttribute(w, AXName::subrole).error, AXError::cannotComplete);
    EXPECT_EQ(f.ax().copyAttribute(w, AXName::title).error, AXError::success);
    EXPECT_EQ(f.ax().copyAttribute(w, "AXNoSuchThing").error, AXError::attributeUnsupported);
    f.desk->setWindowIDLookupAvailable(false);
    EXPECT_FALSE(f.ax().hasWindowIDLookup());
    EXPECT_NE(f.ax().windowID(w).error, AXError::success);
}

TEST(SimDesktop, ExitWatchersHearOfQuitsOnce) {
    Fixture f;
    int exits = 0;
    auto handle = f.desk->processExitWatcher().watch(203, [&] { ++exits; });
    // Adds 100 instead of 1, so if the cancelled watcher ran after all the count would show which
    // of the two it was.
    auto cancelled = f.desk->processExitWatcher().watch(203, [&] { exits += 100; });
    ASSERT_TRUE(handle && cancelled);
    cancelled->cancel();
    // No handle is given for a process that does not exist, so the caller learns at once that no
    // exit will be reported.
    EXPECT_FALSE(f.desk->processExitWatcher().watch(4242, [] {})); // no such process: already gone
    f.desk->quitApp(203);
    EXPECT_EQ(exits, 0); // on the next turn of the main loop
    f.loop.runPending();
    EXPECT_EQ(exits, 1);
    // The app has ended already, so quitting it again must not report a second exit.
    f.desk->quitApp(203);
    f.loop.runPending();
    EXPECT_EQ(exits, 1);

    auto released = f.desk->processExitWatcher().watch(204, [&] { ++exits; });
    f.desk->quitApp(204);
    // Dropping the handle works like cancelling, even when the process has already ended and its
    // notice is waiting for the turn.
    released.reset(); // dropped before the turn came
    f.loop.runPending();
    EXPECT_EQ(exits, 1);
}

TEST(SimDesktop, AnAppOfSeveralProcessesGoesOnUnderItsNumberUntilTheLastEnds) {
    Fixture f;
    SimApp term;
    term.bundleID = "com.example.term";
    term.name = "Term";
    // The window is given pid 0 because the app's number is not known until launchApp returns it.
    const int32_t pid = f.desk->launchApp(term, {newWindow(0, Rect{100, 100, 300, 200}, 0)});
    const int32_t second = f.desk->startProcess(pid);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, pid);
    SimWindow other = newWindow(pid, Rect{500, 100, 300, 200}, 0);
    // pid names the app and process the one of its processes that holds the window, so this window
    // outlives the process the app began with.
    other.process = second;
    const uint32_t otherID = f.desk->openWindow(other);
    const int32_t third = f.desk->startProcess(pid);
    EXPECT_NE(third, second);
    f.loop.runPending();
    Recorder rec(f.workspace().notificationCenter(),
                 {Workspace::didLaunchApplication, Workspace::didTerminateApplication});
    int exits = 0;
    // The number watched is both the app's and that of its first process. The watcher must not run
    // when that process ends, only when the app does.
    auto watch = f.desk->processExitWatcher().watch(pid, [&] { ++exits; });
    ASSERT_TRUE(watch);

    // The process it began with ends, and its window with it: the app goes on under its number,
    // with the other window, and nobody hears of an end or a launch.
    ASSERT_TRUE(f.desk->hideApp(pid));
    // The app was hidden on the line before to show that its state survives the end of its first
    // process.
    ASSERT_TRUE(f.desk->endProcess(pid));
    f.loop.runPending();
    ASSERT_TRUE(f.workspace().runningApplication(pid));
    EXPECT_TRUE(f.workspace().runningApplication(pid)->isHidden);
    // The number of the first process leaves the list, yet the app is still found under it. A pid
    // here is therefore the name of the app and need not belong to a process that still runs.
    EXPECT_EQ(f.desk->app(pid)->processes, (std::vector<int32_t>{second, third}));
    std::vector<uint32_t> windows;
    for (const auto& w : f.desk->world().windows)
        if (w.pid == pid) windows.push_back(w.id);
    EXPECT_EQ(windows, std::vector<uint32_t>{otherID});
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(f.desk->endProcess(pid)) << "that process is gone";

    // A process without windows ending changes no window; the last one ending ends the app.
    ASSERT_TRUE(f.desk->endProcess(third));
    EXPECT_TRUE(f.desk->window(otherID));
    ASSERT_TRUE(f.desk->endProcess(second));
    f.loop.runPending();
    EXPECT_FALSE(f.workspace().runningApplication(pid));
    EXPECT_FALSE(f.desk->window(otherID));
    EXPECT_EQ(rec.names(), std::vector<std::string>{Workspace::didTerminateApplication});
    EXPECT_EQ(exits, 1);
}

TEST(SimDesktop, DockPreferencesFollowTheWorld) {
    Fixture f;
    auto dock = f.desk->foreignDefaults("com.apple.dock");
    ASSERT_TRUE(dock);
    EXPECT_EQ(*dock->object("orientation").asString(), "bottom");
    // These are another program's preferences, so they can be read but not written.
    EXPECT_TRUE(dock->isReadOnly());
    EXPECT_FALSE(f.desk->foreignDefaults("com.example.other"));
}

TEST(SimDesktop, WorldChangesAreAnnouncedOncePerBurst) {
    Fixture f;
    int announced = 0;
    auto token = f.desk->notificationCenter().observe(SimDesktop::worldDidChange, nullptr,
                                                      [&](const Notification&) { ++announced; });
    // Delivers any announcement still waiting from loading the scenario, which the reset on the
    // next line then leaves out of the count.
    f.loop.runPending();
    announced = 0;
    const auto ids = f.desk->onScreenWindowIDs();
    ASSERT_GE(ids.size(), 2u);
    f.desk->raiseWindow(ids[1]);
    f.desk->moveWindow(ids[0], Rect{10, 40, 300, 200});
    EXPECT_EQ(announced, 0) << "announced on the next turn";
    f.loop.runPending();
    // Two changes of different kinds to two windows in one turn make a single announcement, so a
    // listener has to look at the world again and cannot learn from the notice what changed.
    EXPECT_EQ(announced, 1);
    f.loop.advance(10);
    EXPECT_EQ(announced, 1) << "nothing more while nothing changes";
}

TEST(SimDesktop, LeavingFullScreenReturnsTheWindowToItsDesktopAndRemovesTheSpace) {
    Fixture f;
    // Kept to compare with later, as the window must come back to exactly this frame.
    const Rect frame = f.desk->window(31)->frame;
    // The result is the id of the Space made for the window, or 0 when it could not be made.
    const int64_t full = f.desk->enterFullScreen(31);
    ASSERT_NE(full, 0);
    // Delivers the notice of entering full screen before the Recorder exists, so that it counts
    // only the way out.
    f.loop.runPending();
    Recorder rec(f.workspace().notificationCenter(), {Workspace::activeSpaceDidChange});
    EXPECT_FALSE(f.desk->exitFullScreen(11)) << "a window on an ordinary desktop is not full screen";

    ASSERT_TRUE(f.desk->exitFullScreen(31));
    f.loop.runPending();
    EXPECT_EQ(rec.names(), std::vector<std::string>{Workspace::activeSpaceDidChange});
    const auto w = f.desk->window(31);
    EXPECT_EQ(w->space, 1);
    EXPECT_EQ(w->frame, frame);
    const auto display = f.desk->world().displays.front();
    EXPECT_EQ(display.currentSpace, 1);
    // The Space made for the window must be gone from the display, not merely no longer shown.
    EXPECT_TRUE(std::none_of(display.spaces.begin(), display.spaces.end(),
                             [&](const auto& s) { return s.id == full; }));
    // The window is back on an ordinary desktop, so a second exit has nothing to leave and is
    // refused.
    EXPECT_FALSE(f.desk->exitFullScreen(31));
}

TEST(SimDesktop, AWindowOnEveryDesktopLeavesFullScreenOnEveryDesktop) {
    Fixture f;
    // A space of 0 means every desktop. Full screen replaces it with one Space, so the desktop has
    // to remember the 0 in order to put it back.
    const uint32_t id = f.desk->openWindow(newWindow(201, Rect(10, 30, 400, 300), 0));
    ASSERT_NE(id, 0u);
    const int64_t full = f.desk->enterFullScreen(id);
    ASSERT_NE(full, 0);
    EXPECT_EQ(f.desk->window(id)->space, full);
    ASSERT_TRUE(f.desk->exitFullScreen(id));
    EXPECT_EQ(f.desk->window(id)->space, 0) << "back on every desktop, not on the first one alone";
    EXPECT_EQ(f.desk->window(id)->frame, Rect(10, 30, 400, 300));
    EXPECT_EQ(f.desk->world().displays.front().currentSpace, 1) << "the display shows its first desktop";
}

TEST(SimDesktop, AFullScreenSpaceGoesWithItsWindow) {
    Fixture f;
    // Window 22 holds the scenario's full-screen Space 3; shown, then closed. A window of our own
    // shown there meanwhile (a bar) does not keep it.
    ASSERT_TRUE(f.desk->switchSpace(1, 3));
    // Stands in the full-screen Space when window 22 closes. If panels counted as content, the
    // Space would stay behind with nothing but the bar in it.
    auto bar = f.desk->panelHost().makePanel(PanelStyle{});
    bar->setFrame(Rect(10, 30, 400, 60));
    bar->orderFront();
    f.loop.runPending();
    Recorder rec(f.workspace().notificationCenter(), {Workspace::activeSpaceDidChange});
    ASSERT_TRUE(f.desk->closeWindow(22));
    f.loop.runPending();
    const auto display = f.desk->world().displays.front();
    EXPECT_EQ(display.currentSpace, 1) << "the display shows its first desktop again";
    EXPECT_TRUE(
        std::none_of(display.spaces.begin(), display.spaces.end(), [](const auto& s) { return s.id == 3; }));
    // Removing the shown Space makes the display go to another one, and listeners hear of that
    // once, as with an ordinary switch.
    EXPECT_EQ(rec.names(), std::vector<std::string>{Workspace::activeSpaceDidChange});
    // An ordinary desktop stays when its last window goes.
    ASSERT_TRUE(f.desk->closeWindow(41));
    // Window 41 was in Space 5, which display 2 was not showing. Both of that display's desktops,
    // 4 and 5, must remain.
    EXPECT_EQ(f.desk->world().displays[1].spaces.size(), 2u);
}

} // namespace SimDesktopTestFile
