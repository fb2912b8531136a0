// The whole app on a simulated desktop: the delegate as the process starts it, the virtual clock,
// settings files on disk, and a person's pointer and keys played through the simulated desktop.
#include <gtest/gtest.h>

#include <QWidget>

#include "App/AppDelegate.h"
#include "App/AppOnSimDesktop.h"
#include "App/Root/CompositionRoot.h"
#include "App/SampleBars.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimDesktop.h"
#include "Settings/BarPositionStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupWindowController.h"
#include "TestSupport.h"
#include "UI/About/AboutWindowController.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/PopUps/PreviewPanel.h"
#include "UI/Permissions/PermissionsModel.h"
#include "UI/Permissions/PermissionsWindowController.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace EndToEndTestFile {

namespace {

// These repeat the IDs in the scenario below: display 1 is MAIN, display 2 is SIDE, Mail runs as
// 201 and Notes as 202. If one side changes without the other, the tests' lookups miss.
constexpr uint32_t mainDisplay = 1;
constexpr uint32_t sideDisplay = 2;
constexpr int32_t mailPID = 201;
constexpr int32_t notesPID = 202;

// The tests lean on details of this world. Every window lies left of x 1440, so SIDE starts
// without a running app; Notes is frontmost, so a click on Mail has something to change; Calc is
// installed but not running, so it can still be launched.
const char* e2eScenario = R"({
  "displays": [
    {"id": 1, "uuid": "MAIN", "name": "Main", "bounds": [0, 0, 1440, 900],
     "spaces": [{"id": 1}], "currentSpace": 1},
    {"id": 2, "uuid": "SIDE", "name": "Side", "bounds": [1440, 0, 1280, 800],
     "spaces": [{"id": 4}], "currentSpace": 4}
  ],
  "apps": [
    {"pid": 201, "bundleID": "com.example.mail", "bundlePath": "/Applications/Mail.app", "name": "Mail",
     "windows": [{"id": 2001, "title": "Inbox", "frame": [100, 100, 600, 400]},
                 {"id": 2003, "title": "Draft", "frame": [300, 200, 500, 300]}]},
    {"pid": 202, "bundleID": "com.example.notes", "bundlePath": "/Applications/Notes.app", "name": "Notes",
     "windows": [{"id": 2002, "title": "Note", "frame": [200, 150, 500, 400]}]}
  ],
  "installed": [
    {"bundleID": "com.example.calc", "bundlePath": "/Applications/Calc.app", "name": "Calc"}
  ],
  "files": ["/Applications/Mail.app/", "/Applications/Notes.app/", "/Applications/Calc.app/"],
  "frontmost": 202,
  "permissions": {"accessibility": true, "screenRecording": true}
})";

/// The app on the two-display world, over settings files in `folder`; a restart is a new `E2E`
/// over the same folder.
struct E2E : AppOnSimDesktop {
    explicit E2E(const std::filesystem::path& folder, bool setupDone = true)
        : AppOnSimDesktop(e2eScenario, folder, setupDone, 1.5) {}

    /// Lets the program's own start-up moves and slides finish.
    void settle(double seconds = 1.5) { loop.advance(seconds); }
    // A display keeps one bar per desktop, so the lists also hold bars of desktops that are not
    // showing. Asking for both conditions leaves those out and gives 2 after a normal start.
    int visibleBarCount() {
        int n = 0;
        for (auto& [display, list] : bars().bars().byDisplay())
            for (auto& b : list)
                if (b->panel->isVisible() && b->panel->isOnActiveDesktop()) ++n;
        return n;
    }
    // The list is empty when the display has no active bar as well as when its bar has no running
    // app, so a test that must tell the two apart needs a second check.
    std::vector<std::string> appNames(uint32_t display) {
        std::vector<std::string> names;
        if (Bar* b = activeBar(display))
            for (const auto& a : b->panel->model().apps())
                names.push_back(a.name);
        return names;
    }
    // Pinned slots come first and the running apps follow, so with 2 pinned slots the app at index
    // 1 is slot 3. The result is -1 when there is no active bar or the process is not on it.
    int openSlot(uint32_t display, int32_t pid) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const BarModel& m = b->panel->model();
        for (std::size_t i = 0; i < m.apps().size(); ++i)
            if (m.apps()[i].pid == pid) return m.pinnedSlotCount() + static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> pinnedIDs(uint32_t display) {
        std::vector<std::string> ids;
        if (Bar* b = activeBar(display))
            for (const auto& p : b->panel->model().pinned())
                ids.push_back(p.bundleID);
        return ids;
    }
    // This method hides the base class's `drag`, so the call has to be qualified to reach the one
    // with three arguments.
    void drag(Point from, Point to) { AppOnSimDesktop::drag(from, to, 8); }
    /// The frontmost window of another app (our own bars stand above them all).
    uint32_t frontWindow() {
        // Taking the first match as the frontmost relies on the IDs coming front to back. The
        // result is 0 when no other app has a window on screen.
        for (uint32_t id : sim->onScreenWindowIDs())
            if (auto w = sim->window(id); w && w->pid != sim->ownPID()) return id;
        return 0;
    }
};

} // namespace

TEST(EndToEnd, ABarOnEveryDisplayWithItsRunningApps) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    EXPECT_EQ(e.visibleBarCount(), 2);
    const auto names = e.appNames(mainDisplay);
    EXPECT_NE(std::find(names.begin(), names.end(), "Mail"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Notes"), names.end());
    // Windows stand on the main display only; the side display's bar has no running app.
    EXPECT_TRUE(e.appNames(sideDisplay).empty());
}

TEST(EndToEnd, ALaunchedAppAppearsAfterTheNextPoll) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    Platform::Sim::SimApp calc;
    calc.bundleID = "com.example.calc";
    calc.bundlePath = "/Applications/Calc.app";
    calc.name = "Calc";
    Platform::Sim::SimWindow window;
    window.title = "Calc";
    window.frame = {1600, 100, 300, 300}; // on the side display
    e.sim->launchApp(calc, {window});
    // The bar learns of the launch from a poll, so the virtual clock must move on before the names
    // are read.
    e.settle();
    const auto names = e.appNames(sideDisplay);
    EXPECT_NE(std::find(names.begin(), names.end(), "Calc"), names.end());
}

TEST(EndToEnd, DesktopsGetTheirOwnBarsButFullScreenOnesNone) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    Bar* first = e.activeBar(mainDisplay);
    ASSERT_NE(first, nullptr);
    const int64_t second = e.sim->addSpace(mainDisplay, 0);
    ASSERT_TRUE(e.sim->switchSpace(mainDisplay, second));
    e.settle();
    // The first desktop's bar is kept when its desktop goes out of view, so the display now owns
    // two bars while `activeBar` returns the one for the desktop being shown.
    EXPECT_EQ(e.bars().bars().on(mainDisplay).size(), 2u);
    Bar* now = e.activeBar(mainDisplay);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, first);
    EXPECT_TRUE(now->panel->isVisible());

    // A window goes full screen: its desktop shows no bar.
    const int64_t full = e.sim->enterFullScreen(2002);
    // Going full screen gives the window a desktop of its own, which becomes the main display's
    // current one, so `activeBar` has nothing to return below.
    ASSERT_NE(full, 0);
    e.settle();
    EXPECT_EQ(e.activeBar(mainDisplay), nullptr);
    EXPECT_EQ(e.visibleBarCount(), 1); // the side display's
}

TEST(EndToEnd, AnUnpluggedDisplayLosesItsBarAndGetsItBack) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    // `auto` makes a copy, taken before the unplugging, so that the same display with the same ID
    // and UUID can be plugged in again. Index 1 is SIDE, the scenario's second display.
    const auto side = e.sim->world().displays[1];
    ASSERT_TRUE(e.sim->unplugDisplay(sideDisplay));
    e.settle();
    EXPECT_TRUE(e.bars().bars().on(sideDisplay).empty());
    EXPECT_EQ(e.visibleBarCount(), 1);
    e.sim->plugDisplay(side);
    e.settle();
    EXPECT_EQ(e.visibleBarCount(), 2);
    EXPECT_NE(e.activeBar(sideDisplay), nullptr);
}

TEST(EndToEnd, AClickRaisesTheAppAndASecondClickSendsItBack) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    // Mail has to start behind: the first click must change the frontmost app, and the second
    // needs Notes to return to.
    ASSERT_EQ(e.sim->world().frontmost, notesPID);
    const int slot = e.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0);
    DockPanel& panel = *e.activeBar(mainDisplay)->panel;
    e.click(panel.slotCenterOnScreen(slot));
    e.settle(0.5);
    EXPECT_EQ(e.sim->world().frontmost, mailPID);
    const uint32_t front = e.frontWindow();
    EXPECT_TRUE(front == 2001 || front == 2003) << front;

    e.settle(1.0);
    e.click(panel.slotCenterOnScreen(e.openSlot(mainDisplay, mailPID)));
    e.settle(0.5);
    EXPECT_EQ(e.sim->world().frontmost, notesPID);
    EXPECT_EQ(e.frontWindow(), 2002u);
}

TEST(EndToEnd, AnAppOfSeveralProcessesStaysOneAppWhenTheProcessItBeganWithEnds) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    // Mail runs a second process, which shows the draft.
    const int32_t second = e.sim->startProcess(mailPID);
    ASSERT_NE(second, 0);
    // The draft passes from the first process to the second: window 2003 closes and a like one
    // opens, whose `pid` still names the app while `process` names its owner. It is the window
    // left when the first process ends.
    e.sim->closeWindow(2003);
    Platform::Sim::SimWindow draft;
    draft.pid = mailPID;
    draft.process = second;
    draft.title = "Draft";
    draft.frame = {300, 200, 500, 300};
    const uint32_t draftID = e.sim->openWindow(draft);
    e.settle();
    // The cast holds because the app runs on the simulated desktop, whose menu presenter is the
    // scripted one.
    auto& menus = static_cast<Platform::Sim::ScriptedMenuPresenter&>(e.app->root().menuPresenter());
    // The choice is queued before the right click, so that it is ready when the menu opens. An
    // item the menu lacks turns up in `misses()`. A failed ASSERT leaves just this lambda, so the
    // test itself goes on after it.
    const auto pick = [&](const std::string& title) {
        DockPanel& panel = *e.activeBar(mainDisplay)->panel;
        const int slot = e.openSlot(mainDisplay, mailPID);
        ASSERT_GE(slot, 0) << "Mail is not on the bar";
        menus.chooseNext(title);
        e.moveTo(panel.slotCenterOnScreen(slot));
        e.sim->pressButton(Platform::PointerButton::right);
        e.sim->releaseButton(Platform::PointerButton::right);
        e.settle(0.5);
        ASSERT_TRUE(menus.misses().empty()) << "the menu offered no " << title;
    };
    // The model is searched on each call instead of keeping the pointer, which leads into the
    // bar's app list and might not outlast a later poll. Null means that Mail has no icon.
    const auto mailIcon = [&]() -> const BarApp* {
        for (const auto& a : e.activeBar(mainDisplay)->panel->model().apps())
            if (a.pid == mailPID) return &a;
        return nullptr;
    };

    // Hidden from its icon; then the process it began with ends, the inbox with it.
    pick("Hide");
    ASSERT_TRUE(mailIcon() && mailIcon()->isHidden);
    // Process 201 ends here, yet the icon is still looked up by 201 afterwards: the app keeps that
    // identity while its second process runs.
    ASSERT_TRUE(e.sim->endProcess(mailPID));
    e.settle(5);
    // Its icon stays, hidden, and reaches the draft; nothing was launched.
    ASSERT_TRUE(mailIcon());
    EXPECT_TRUE(mailIcon()->isHidden);
    EXPECT_TRUE(RecentAppsStore::load(*e.app->root().defaults().standard()).empty());
    pick("Show");
    const auto shown = e.sim->onScreenWindowIDs();
    EXPECT_NE(std::find(shown.begin(), shown.end(), draftID), shown.end());

    // Quit from its icon ends it, every process.
    pick("Quit");
    EXPECT_FALSE(e.sim->app(mailPID));
    // `endProcess` finds nothing left to end, which shows that Quit reached the second process
    // too.
    EXPECT_FALSE(e.sim->endProcess(second));
    EXPECT_FALSE(mailIcon());
}

TEST(EndToEnd, HoveringAnIconShowsPicturesOfItsWindows) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    const int slot = e.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0);
    DockPanel& panel = *e.activeBar(mainDisplay)->panel;
    e.moveTo(panel.slotCenterOnScreen(slot));
    e.settle(1.0);
    // A mismatch prints the pinned count and the slot and bar positions, which helps to tell a
    // pointer that missed the icon from a preview that did not open.
    ASSERT_EQ(panel.previewIconIndex(), std::optional<int>(slot))
        << "pinned " << e.pinnedIDs(mainDisplay).size() << " at " << panel.slotCenterOnScreen(slot).x << ","
        << panel.slotCenterOnScreen(slot).y << " bar " << panel.frame().x << "," << panel.frame().y << " "
        << panel.frame().width;
    EXPECT_TRUE(panel.preview().window().isVisible());
    ASSERT_TRUE(panel.preview().content());
    std::vector<std::string> titles;
    for (const auto& card : panel.preview().content()->cards)
        titles.push_back(card.label);
    EXPECT_EQ(titles, (std::vector<std::string>{"Inbox", "Draft"}));
    const auto& cards = panel.preview().cardViews();
    ASSERT_EQ(cards.size(), 2u);
    for (auto* card : cards)
        EXPECT_TRUE(card->showsPicture());
}

TEST(EndToEnd, APinnedDragAndAMovedBarOutliveARestart) {
    TestSupport::TempDir dir;
    std::vector<std::string> reordered;
    {
        // The block ends the first app's life before `again` starts over the same folder, so what
        // `again` shows must have come from the settings files and not from a running app.
        E2E e(dir.path());
        // Pin two apps through the app's own store, as a drop on the bar would.
        auto& pinned = e.app->pinnedStore();
        // The first part of the key is the display's UUID from the scenario, not its numeric ID;
        // it must match for the pins to appear on the main display's bar.
        const BarKey key{"MAIN", "first"};
        pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
        pinned.pin(std::string("com.example.notes"), "/Applications/Notes.app", key);
        e.settle();
        ASSERT_EQ(e.pinnedIDs(mainDisplay),
                  (std::vector<std::string>{"com.example.calc", "com.example.notes"}));
        DockPanel& panel = *e.activeBar(mainDisplay)->panel;
        const auto a = panel.slotCenterOnScreen(0);
        const auto b = panel.slotCenterOnScreen(1);
        // The drag ends past the middle of the second slot, so the two icons change places. With
        // centres at x 100 and 150 it stops at 150 + 50 * 0.6 = 180, and the unchanged `y` keeps
        // the icon on the bar.
        e.drag(a, {b.x + (b.x - a.x) * 0.6, a.y});
        e.settle();
        reordered = e.pinnedIDs(mainDisplay);
        ASSERT_EQ(reordered, (std::vector<std::string>{"com.example.notes", "com.example.calc"}));

        // The side display's bar dragged by its empty end to the top of that display.
        Bar* side = e.activeBar(sideDisplay);
        ASSERT_NE(side, nullptr);
        const auto f = side->panel->frame();
        // Four points in from the right edge, at half height, is clear of the icons, so the drag
        // takes hold of the bar itself.
        const Point grip{f.x + f.width - 4, f.y + f.height / 2};
        // Y counts up, so 800 - 40 = 760 is high on the side display.
        e.drag(grip, {grip.x, 800 - 40});
        e.settle();
        ASSERT_TRUE(e.app->positionStore().snap("SIDE"));
        EXPECT_EQ(e.app->positionStore().snap("SIDE")->edge, BarEdge::top);
    }
    E2E again(dir.path());
    EXPECT_EQ(again.pinnedIDs(mainDisplay), reordered);
    Bar* side = again.activeBar(sideDisplay);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->position.edge, BarEdge::top);
    EXPECT_GT(side->panel->frame().maxY(), 700); // y up: near the display's top
}

TEST(EndToEnd, AutoHideLeavesAStripAndTheHotKeyHidesAndShowsAll) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    Bar* bar = e.activeBar(mainDisplay);
    ASSERT_NE(bar, nullptr);
    // This copy of the frame is what the hidden frame is measured against, and after "off" the bar
    // must return to exactly this place.
    const auto shown = bar->panel->frame();
    e.moveTo({700, 500}); // away from the bars
    e.app->preferences().defaults()->set(Preferences::Keys::hidingMode,
                                         Platform::PlistValue(std::string("autoHide")));
    e.bars().hiding().applyBehavior(); // what the Settings window does after writing it
    e.settle(3.0);
    const auto hidden = bar->panel->frame();
    EXPECT_TRUE(e.bars().hiding().isHidden(*bar));
    EXPECT_LT(hidden.maxY(), shown.maxY()); // slid down, out of the way
    EXPECT_GT(hidden.maxY(), 0.0);          // a strip stays on the screen
    e.app->preferences().defaults()->set(Preferences::Keys::hidingMode,
                                         Platform::PlistValue(std::string("off")));
    e.bars().hiding().applyBehavior();
    e.settle(3.0);
    EXPECT_EQ(bar->panel->frame(), shown);

    // The toggle shortcut: all bars away, then back.
    e.app->preferences().setToggleBarsShortcut(KeyCombo{3, KeyCombo::command | KeyCombo::option});
    ASSERT_TRUE(e.bars().hiding().applyShortcut());
    e.settle();
    auto& keys = e.sim->hotKeys();
    ASSERT_EQ(keys.registered().size(), 1u);
    // The key code and modifiers come from the registration itself, so the press matches whatever
    // the app registered. The same press is sent twice: the first hides both bars, the second
    // brings them back.
    const auto reg = keys.registered().front();
    ASSERT_TRUE(keys.press(reg.keyCode, reg.modifiers));
    e.settle();
    EXPECT_EQ(e.visibleBarCount(), 0);
    ASSERT_TRUE(keys.press(reg.keyCode, reg.modifiers));
    e.settle();
    EXPECT_EQ(e.visibleBarCount(), 2);
}

TEST(EndToEnd, ASettingChangeReachesTheBars) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    Bar* bar = e.activeBar(mainDisplay);
    ASSERT_NE(bar, nullptr);
    const double before = bar->panel->frame().height;
    e.app->preferences().defaults()->set(Preferences::Keys::iconSize, Platform::PlistValue(64.0));
    e.bars().hiding().applyBehavior();
    e.bars().forcePoll();
    e.settle();
    EXPECT_GT(bar->panel->frame().height, before);
}

TEST(EndToEnd, TheStatusMenuOpensSettingsWhoseChangesReachTheBars) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    auto& item = static_cast<Platform::Sim::SimStatusItem&>(e.app->root().statusItem());
    ASSERT_TRUE(item.trigger("Settings…"));
    ASSERT_NE(e.app->settingsWindowController(), nullptr);
    EXPECT_TRUE(e.app->settingsWindowController()->window()->isVisible());
    Bar* bar = e.activeBar(mainDisplay);
    ASSERT_NE(bar, nullptr);
    const double before = bar->panel->frame().height;
    // Unlike the test above, nothing here calls `applyBehavior` or `forcePoll`: assigning to the
    // model must be enough to store the preference and resize the bars.
    e.app->settingsModel()->iconSize = 64.0; // as the slider sets it
    e.settle();
    EXPECT_GT(bar->panel->frame().height, before);
    EXPECT_EQ(e.app->preferences().iconSize(), 64.0);
}

TEST(EndToEnd, SettingsAndTheBarsShareOneSmallIconCache) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    e.app->openSettings();
    ASSERT_NE(e.app->settingsModel(), nullptr);
    EXPECT_EQ(e.bars().services().smallIcons.get(), &e.app->smallIcons());
    // An icon Settings shows first is the one the bars show: drawn once, by one cache.
    const std::string calc = "/Applications/Calc.app";
    // Start-up may already have read this icon, so reads are counted from here: one more for the
    // Settings request, and none for the bars' request for the same path and size.
    const int before = e.sim->appBundles().fileIconReads(calc);
    const Platform::ImageRef fromSettings = e.app->settingsModel()->fileIcon(calc, 20);
    const Platform::ImageRef fromBars = e.bars().services().smallIcons->image(calc, 20, 2);
    ASSERT_TRUE(fromSettings);
    EXPECT_EQ(fromSettings.get(), fromBars.get());
    EXPECT_EQ(e.sim->appBundles().fileIconReads(calc), before + 1);
}

TEST(EndToEnd, TheStatusMenuOpensPermissions) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    auto& item = static_cast<Platform::Sim::SimStatusItem&>(e.app->root().statusItem());
    ASSERT_TRUE(item.trigger("Permissions…"));
    ASSERT_NE(e.app->permissionsWindowController(), nullptr);
    EXPECT_TRUE(e.app->permissionsWindowController()->window()->isVisible());
    // The scenario grants both permissions, so nothing is left to ask for and the window opens on
    // the done page.
    EXPECT_EQ(e.app->permissionsWindowController()->model().page(), PermissionsPage::done);
}

TEST(EndToEnd, TheStatusMenuOpensAbout) {
    TestSupport::TempDir dir;
    E2E e(dir.path());
    auto& item = static_cast<Platform::Sim::SimStatusItem&>(e.app->root().statusItem());
    ASSERT_TRUE(item.trigger("About Tavrelin"));
    ASSERT_NE(e.app->aboutWindowController(), nullptr);
    EXPECT_TRUE(e.app->aboutWindowController()->window()->isVisible());
    e.app->aboutWindowController()->window()->close();
    EXPECT_EQ(e.app->root().desktop().workspace().ownActivationPolicy(),
              Platform::ActivationPolicy::accessory);
}

TEST(EndToEnd, FirstLaunchRunsSetupWithSampleBarsThenShowsTheRealBarsWhereChosen) {
    TestSupport::TempDir dir;
    E2E e(dir.path(), false);
    ASSERT_NE(e.app->setupWindowController(), nullptr);
    EXPECT_TRUE(e.app->setupWindowController()->isVisible());
    EXPECT_TRUE(e.bars().isStopped());
    EXPECT_EQ(e.visibleBarCount(), 0);

    SetupModel& model = e.app->setupWindowController()->model();
    model.flow.chooseMode(OperatingMode::normal);
    // The loop advances until the flow reaches the page, without fixing how many steps come before
    // it. The cap turns a flow that never arrives into a failed assertion instead of an endless
    // loop, as does the cap of 6 further down.
    for (int i = 0; i < 5 && model.flow.step() != SetupStep::appearance; ++i)
        model.flow.advance();
    ASSERT_EQ(model.flow.step(), SetupStep::appearance);
    e.settle();
    BarController* samples = e.app->sampleBars().controller();
    // The sample bars have a controller of their own, apart from `e.bars()`. It is gone once setup
    // finishes, so `samples` must not be used after that.
    ASSERT_NE(samples, nullptr);
    EXPECT_FALSE(samples->bars().byDisplay().empty());
    const SnapPosition top{BarEdge::top, BarSpot::middle};
    model.choosePosition(top);
    for (int i = 0; i < 6 && !model.flow.isFinished(); ++i)
        model.flow.advance();
    ASSERT_TRUE(model.flow.isFinished());
    e.settle();

    EXPECT_EQ(e.app->sampleBars().controller(), nullptr);
    EXPECT_EQ(e.visibleBarCount(), 2);
    // One choice made in setup applies to both displays, so each bar must have the same edge and
    // spot.
    for (uint32_t display : {mainDisplay, sideDisplay}) {
        Bar* bar = e.activeBar(display);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->position, top) << display;
    }
}

} // namespace EndToEndTestFile
