/*
 * Runs a whole AppDelegate on a simulated desktop and checks what a user would meet: bars,
 * windows, menu lines, alerts and requests to quit. A test builds an AppWorld from stored
 * settings, changes the simulator where its case needs it, and calls launch. After that it acts
 * through the menu, a command, a key or a permission change, and turns the manual loop before it
 * looks, because much of the app's work waits there. The order matters: settings go in before the
 * delegate is built, and words, trust or status area before launch when the launch itself is under
 * test.
 */
#include "App/AppDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "App/About/AboutText.h"
#include "App/Root/CompositionRoot.h"
#include "App/SampleBars.h"
#include "Engine/Actions/OperatingModeMonitor.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "Settings/Preferences.h"
#include "Setup/SetupScreens.h"
#include "Setup/SetupView.h"
#include "Setup/SetupWindowController.h"
#include "UI/About/AboutWindowController.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Permissions/PermissionsModel.h"
#include "UI/Permissions/PermissionsWindowController.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsWindowController.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppDelegateTestFile {

namespace {

// Mail's window starts at x 100, on the display that spans 0 to 1440, and Notes' at x 1600, on the
// one that spans 1440 to 2720. Both permissions are granted, so a test about a missing one has to
// withdraw it first. The opening brace must stay the first character: the About link test inserts
// a key right behind it.
const char* twoDisplays = R"({
  "displays": [
    {"id": 1, "uuid": "MAIN", "name": "Main", "bounds": [0, 0, 1440, 900]},
    {"id": 2, "uuid": "SIDE", "name": "Side", "bounds": [1440, 0, 1280, 800]}
  ],
  "apps": [
    {"pid": 201, "bundleID": "com.example.mail", "bundlePath": "/Applications/Mail.app", "name": "Mail",
     "windows": [{"id": 2001, "title": "Inbox", "frame": [100, 100, 600, 400]}]},
    {"pid": 202, "bundleID": "com.example.notes", "bundlePath": "/Applications/Notes.app", "name": "Notes",
     "windows": [{"id": 2002, "title": "Note", "frame": [1600, 100, 500, 400]}]}
  ],
  "permissions": {"accessibility": true, "screenRecording": true}
})";

/// The app on a simulated desktop, on the virtual clock, over in-memory settings.
struct AppWorld {
    // The order of these members counts. The loop is built from the clock, and the delegate is
    // declared after both, so it is destroyed first, while the loop and clock its root was given
    // still exist.
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    // Borrowed, not owned: the desktop itself is moved into the composition root's parts, and this
    // pointer is how tests change the simulated world afterwards.
    Platform::Sim::SimDesktop* sim = nullptr;
    std::unique_ptr<AppDelegate> app;
    /// Times the app asked to end.
    int quits = 0;

    // Builds the app without launching it, so a test can still change trust, words or the status
    // area that the launch will find.
    explicit AppWorld(const Platform::PlistValue::Dictionary& settings, const char* scenario = twoDisplays,
                      std::string startCommand = "tavrelin") {
        std::string error;
        auto desk = Platform::Sim::SimDesktop::fromScenario(scenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
        // Taken before the move below, which leaves desk empty.
        sim = desk.get();
        CompositionRoot::Parts parts{loop, clock, std::move(desk),
                                     std::make_unique<Platform::MemoryDefaultsProvider>()};
        // The app's request to quit only raises a counter. The process and the windows live on, so
        // a test can go on checking after a quit. The lambda holds this, so a world has to stay
        // where it was built.
        parts.quit = [this] { ++quits; };
        parts.startCommand = std::move(startCommand);
        auto root = std::make_unique<CompositionRoot>(std::move(parts));
        // Stored before the delegate is made, so whatever it reads while it is built or launched
        // is already there.
        for (const auto& [key, value] : settings)
            root->defaults().standard()->set(key, value);
        app = std::make_unique<AppDelegate>(std::move(root));
    }
    void launch() {
        app->applicationDidFinishLaunching();
        // Half a second of virtual time runs the work the launch put on the loop; without it a
        // test would look at an app that is only partly started.
        loop.advance(0.5);
    }
    /// The page the Permissions window shows, when it is open.
    std::optional<PermissionsPage> permissionsShown() const {
        // No controller yet, a controller without a window and a hidden window all give nullopt. A
        // test that expects nullopt therefore says that no page is on show, not that the window
        // was never made.
        auto* c = app->permissionsWindowController();
        if (!c || !c->window() || !c->window()->isVisible()) return std::nullopt;
        return c->model().page();
    }
    bool setupShown() const {
        auto* c = app->setupWindowController();
        return c && c->isVisible();
    }
    std::vector<std::string> menuTitles() const {
        std::vector<std::string> titles;
        // Separators become "-", so one comparison with a list of strings checks the order and the
        // grouping of the menu as well as its words.
        for (const auto& item : app->statusMenu().items)
            titles.push_back(item.isSeparator ? "-" : item.title);
        return titles;
    }
};

// Settings of someone who has finished both Setup and the onboarding. With both keys set and both
// permissions granted, a launch opens no window of its own; tests that want one leave a key out.
Platform::PlistValue::Dictionary setUpUser() {
    return {{Preferences::Keys::setupCompleted, Platform::PlistValue(true)},
            {Preferences::Keys::onboardingCompleted, Platform::PlistValue(true)}};
}

} // namespace

TEST(AppDelegate, ACompletedSetupShowsOneBarPerDisplayWithTheRunningApps) {
    AppWorld w(setUpUser());
    w.launch();
    auto& bars = w.app->barController();
    EXPECT_FALSE(bars.isStopped());
    EXPECT_FALSE(w.app->barLifecycle().setupIsOpen());
    // Stops here on a wrong count, since the loop below would pass without checking anything if
    // the map were empty.
    ASSERT_EQ(bars.bars().byDisplay().size(), 2u);
    for (const auto& [display, list] : bars.bars().byDisplay())
        EXPECT_EQ(list.size(), 1u) << "display " << display;
    // A lower bound on purpose: two displays need at least two visible panels, and the exact
    // number is not what this test is about.
    EXPECT_GE(w.sim->panelHost().visiblePanels().size(), 2u);
    EXPECT_FALSE(w.setupShown());
    EXPECT_EQ(w.permissionsShown(), std::nullopt);
}

TEST(AppDelegate, IdleMinutesRedrawNothingAndMakeNoWindows) {
    AppWorld w(setUpUser());
    w.launch();
    w.loop.advance(60); // the start-up, its slides and its half minute of frequent looks are over
    QCoreApplication::processEvents(); // and whatever they left to draw is drawn
    // Counted once the app has settled, so a panel made later, even a hidden one, shows up as a
    // difference.
    const std::size_t panels = w.sim->panelHost().panelCount();
    struct Redraws : QObject {
        int count = 0;
        // Installed on the application object, the filter sees the events of every object in the
        // main thread. It returns false so that each event still reaches its receiver: it counts
        // the drawing and does not prevent it.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest ||
                e->type() == QEvent::LayoutRequest)
                ++count;
            return false;
        }
    } redraws;
    qApp->installEventFilter(&redraws);
    // Two minutes in which nothing changes: looks every 3 s, permission checks every 2 s.
    for (int turn = 0; turn < 40; ++turn) {
        // 40 turns of 3 s make 120 s. Events are processed in every turn because advancing the
        // virtual clock alone does not make Qt deliver the paint and layout requests that widgets
        // have posted.
        w.loop.advance(3.0);
        QCoreApplication::processEvents(); // what Qt would paint or lay out is delivered here
    }
    qApp->removeEventFilter(&redraws);
    EXPECT_EQ(redraws.count, 0);
    EXPECT_EQ(w.sim->panelHost().panelCount(), panels);
    // A change is still drawn: the filter sees it when there is something to draw.
    qApp->installEventFilter(&redraws);
    Platform::Sim::SimApp maps;
    maps.bundleID = "com.example.maps";
    maps.bundlePath = "/Applications/Maps.app";
    maps.name = "Maps";
    Platform::Sim::SimWindow window;
    window.title = "Route";
    window.frame = Rect{200, 200, 500, 300};
    // A new app with a window on the first display is a change the bars have to show. Without this
    // half, a filter that never saw an event would also give the zero above. The 3 s that follow
    // cover one look at the desktop.
    w.sim->launchApp(maps, {window});
    w.loop.advance(3.0);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&redraws);
    EXPECT_GT(redraws.count, 0);
}

TEST(AppDelegate, FirstLaunchHoldsTheBarsAndOpensSetupOnly) {
    // With no settings stored, neither Setup nor the onboarding counts as finished, so both
    // windows would have a reason to open. Setup goes first and the bars wait for it.
    AppWorld w({});
    w.launch();
    EXPECT_TRUE(w.app->barController().isStopped());
    EXPECT_TRUE(w.app->barLifecycle().setupIsOpen());
    EXPECT_TRUE(w.sim->panelHost().visiblePanels().empty());
    EXPECT_TRUE(w.setupShown());
    // Setup unfinished: the Permissions window waits for it.
    EXPECT_EQ(w.permissionsShown(), std::nullopt);
}

TEST(AppDelegate, UnfinishedOnboardingOpensTheWelcomePageEvenWhenTrusted) {
    // Only the onboarding key is missing. Both permissions are granted in the scenario, so the
    // welcome page can come from nothing but the unfinished onboarding.
    AppWorld w({{Preferences::Keys::setupCompleted, Platform::PlistValue(true)}});
    w.launch();
    EXPECT_EQ(w.permissionsShown(), PermissionsPage::welcome);
    // Closing it completes the onboarding, for good.
    w.app->permissionsWindowController()->window()->close();
    EXPECT_TRUE(w.app->preferences().onboardingCompleted());
}

TEST(AppDelegate, StatusMenuShowsTheModeAndPermissionLines) {
    struct Row {
        std::optional<std::string> stored;
        bool trusted;
        std::vector<std::string> lines; // between "Settings…" and the last separator
    };
    const std::string hint = AppDelegate::accessibilityHint;
    // A stored strict mode leaves out the permission lines. A stored normal mode without trust
    // runs as strict and gives the reason in brackets. With nothing stored the mode follows the
    // trust, and a plain "Mode: Strict" is enough, because normal mode was never chosen.
    const std::vector<Row> rows = {
        {"strict", true, {"Mode: Strict", "Switch to Normal Mode…"}},
        {"normal",
         true,
         {"Mode: Normal", "Permissions…", "Accessibility permission: granted",
          "Screen Recording permission: granted"}},
        {"normal",
         false,
         {"Mode: Strict (Accessibility not granted)", "Permissions…", "Accessibility permission: missing",
          hint, "Screen Recording permission: granted"}},
        {std::nullopt,
         true,
         {"Mode: Normal", "Permissions…", "Accessibility permission: granted",
          "Screen Recording permission: granted"}},
        {std::nullopt,
         false,
         {"Mode: Strict", "Permissions…", "Accessibility permission: missing", hint,
          "Screen Recording permission: granted"}},
    };
    for (const auto& row : rows) {
        auto settings = setUpUser();
        if (row.stored) settings[Preferences::Keys::operatingMode] = Platform::PlistValue(*row.stored);
        AppWorld w(settings);
        // Set between building and launching, so the launch already finds this row's trust and no
        // permission is seen to be withdrawn while the app runs.
        w.sim->setAccessibilityTrusted(row.trusted);
        w.launch();
        // The head and tail are the same in each row and only the middle changes. The strict row
        // gives 6 + 2 + 2 = 10 entries, and normal without trust gives 6 + 5 + 2 = 13.
        std::vector<std::string> expected = {
            "About Tavrelin", "Check for Updates…", "Send Feedback…", "-", "Settings…", "-"};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        expected.insert(expected.end(), {"-", "Quit Tavrelin"});
        EXPECT_EQ(w.menuTitles(), expected) << row.stored.value_or("none") << " trusted " << row.trusted;
    }
}

TEST(AppDelegate, TheMenuFollowsAPermissionChangeWhenItOpens) {
    AppWorld w(setUpUser());
    w.launch();
    w.sim->setScreenRecordingGranted(false);
    auto& item = static_cast<Platform::Sim::SimStatusItem&>(w.app->root().statusItem());
    ASSERT_TRUE(item.onWillOpen);
    // Called by hand, as the status item would on opening, and the loop is not turned after the
    // permission changed. The new line can therefore only come from this callback, not from the
    // regular permission check.
    item.onWillOpen();
    const auto titles = w.menuTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Screen Recording permission: missing"), titles.end());
}

TEST(AppDelegate, AWithdrawnPermissionReopensItsPageWithinOneCheck) {
    AppWorld w(setUpUser());
    w.launch();
    ASSERT_EQ(w.permissionsShown(), std::nullopt);
    w.sim->setAccessibilityTrusted(false);
    // One interval holds a check wherever the last one fell, and the 0.6 s on top leave time for
    // what that check sets off. The same wait is used for each change below.
    w.loop.advance(AppDelegate::permissionCheckInterval + 0.6);
    EXPECT_EQ(w.permissionsShown(), PermissionsPage::accessibility);
    // Closed by hand so that the next look at the window means something: if a page shows after
    // the permission is granted again, the app has opened it anew.
    w.app->permissionsWindowController()->window()->close();
    ASSERT_NE(w.app->modeMonitor(), nullptr);
    // No mode is stored here, so the effective mode follows Accessibility: strict while it is
    // withdrawn, and normal again once it is back.
    EXPECT_EQ(w.app->modeMonitor()->last(), EffectiveMode::strict);
    // Granted again: normal mode, and nothing opens.
    w.sim->setAccessibilityTrusted(true);
    w.loop.advance(AppDelegate::permissionCheckInterval + 0.6);
    EXPECT_EQ(w.permissionsShown(), std::nullopt);
    EXPECT_EQ(w.app->modeMonitor()->last(), EffectiveMode::normal);

    // Screen Recording lost while Accessibility stays: its own page.
    w.sim->setScreenRecordingGranted(false);
    w.loop.advance(AppDelegate::permissionCheckInterval + 0.6);
    EXPECT_EQ(w.permissionsShown(), PermissionsPage::screenRecording);
}

TEST(AppDelegate, StrictModeNeverOpensPermissionsByItself) {
    auto settings = setUpUser();
    settings[Preferences::Keys::operatingMode] = Platform::PlistValue(std::string("strict"));
    // Unfinished onboarding opens the welcome page in normal mode, so this gives the app one more
    // reason to open the window, which strict mode has to hold back.
    settings[Preferences::Keys::onboardingCompleted] = Platform::PlistValue(false);
    AppWorld w(settings);
    w.launch();
    w.sim->setScreenRecordingGranted(false);
    w.loop.advance(3 * AppDelegate::permissionCheckInterval);
    // Stricter than asking whether a page shows: no controller may exist at all, neither after the
    // launch and three check intervals with a permission missing nor after the menu's own request.
    EXPECT_EQ(w.app->permissionsWindowController(), nullptr);
    w.app->openPermissionsFromMenu();
    EXPECT_EQ(w.app->permissionsWindowController(), nullptr);
}

// Every ask shows the page it is for, also while the window is open at another one: a window left
// open at its last page must not answer a later ask with that page.
TEST(AppDelegate, PermissionsOpenAtThePageAskedForAlsoWhenTheWindowIsOpen) {
    struct Row {
        const char* name;
        std::function<void(AppWorld&)> ask;
    };
    const Row rows[] = {
        {"the status menu", [](AppWorld& w) { w.app->openPermissionsFromMenu(); }},
        {"another start, over the bus", [](AppWorld& w) { w.app->perform(AppCommand::permissions); }},
        {"the Settings window's guide button",
         [](AppWorld& w) {
             // Settings has to be opened first, because the guide button's callback is read from
             // the model that comes with it. A failed ASSERT in here leaves only this lambda; the
             // test goes on to its own checks.
             w.app->openSettings();
             ASSERT_TRUE(w.app->settingsModel()->onOpenPermissionsGuide);
             w.app->settingsModel()->onOpenPermissionsGuide();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The onboarding is left unfinished so that the launch opens the window at the welcome
        // page. That gives every ask below an open window at the wrong page.
        AppWorld w({{Preferences::Keys::setupCompleted, Platform::PlistValue(true)}});
        w.launch();
        ASSERT_EQ(w.permissionsShown(), PermissionsPage::welcome);
        row.ask(w);
        // An ask for a window that is already open takes effect on a turn of the loop, so the page
        // is still the old one until this runs.
        w.loop.runPending();
        EXPECT_EQ(w.permissionsShown(), PermissionsPage::done) << "both are granted";
        // The same ask must now lead elsewhere: the page is worked out from the permissions at the
        // time of asking, so it moves from the last page to Screen Recording's.
        w.sim->setScreenRecordingGranted(false);
        row.ask(w);
        w.loop.runPending();
        EXPECT_EQ(w.permissionsShown(), PermissionsPage::screenRecording);
    }
}

// Any process on the bus may ask again and again: while the window is open the asks cost one page,
// the one asked for last.
TEST(AppDelegate, AFloodOfAsksForTheOpenPermissionsWindowBuildsOnlyTheLastPage) {
    AppWorld w({{Preferences::Keys::setupCompleted, Platform::PlistValue(true)}});
    w.launch();
    ASSERT_EQ(w.permissionsShown(), PermissionsPage::welcome);
    int pagesShown = 0;
    // Observing starts after the launch, so the welcome page is not counted, and the token is kept
    // in a local that lasts through all the asks.
    const auto token =
        w.app->permissionsWindowController()->model().page.observe([&](PermissionsPage) { ++pagesShown; });
    // The loop is not turned between the two batches, so 1000 asks are waiting when it runs. The
    // first 500 would lead to the last page and the other 500 to Screen Recording's; one page
    // change is allowed, to the latter.
    for (int i = 0; i < 500; ++i)
        w.app->perform(AppCommand::permissions); // both granted: the last page
    w.sim->setScreenRecordingGranted(false);
    for (int i = 0; i < 500; ++i)
        w.app->perform(AppCommand::permissions); // Screen Recording missing: its page
    w.loop.runPending();
    EXPECT_EQ(w.permissionsShown(), PermissionsPage::screenRecording);
    EXPECT_EQ(pagesShown, 1);
}

TEST(AppDelegate, GrantedScreenRecordingClearsTheDeclinedFlag) {
    auto settings = setUpUser();
    // A flag left from an earlier refusal, while the scenario says the permission is granted. The
    // launch has to notice that they disagree and clear the flag.
    settings[Preferences::Keys::screenRecordingDeclined] = Platform::PlistValue(true);
    AppWorld w(settings);
    w.launch();
    EXPECT_FALSE(w.app->preferences().screenRecordingDeclined());
}

TEST(AppDelegate, TheAppIsRegularWhileOneOfItsWindowsIsOpen) {
    AppWorld w(setUpUser());
    w.launch();
    auto& workspace = w.app->root().desktop().workspace();
    EXPECT_NE(workspace.ownActivationPolicy(), Platform::ActivationPolicy::regular);
    // Plain widgets stand in for the app's windows, so only presentWindow and its watch for
    // closing are tested here, without any window controller.
    QWidget settings, about;
    w.app->presentWindow(&settings);
    w.app->presentWindow(&about);
    w.app->presentWindow(&settings); // twice: still one close watch
    EXPECT_EQ(workspace.ownActivationPolicy(), Platform::ActivationPolicy::regular);
    // Three calls for two widgets give two entries. If the repeated one were listed twice, closing
    // it once could leave an entry behind and the app would stay regular with no window open.
    EXPECT_EQ(w.app->openWindows().size(), 2u);

    settings.close();
    EXPECT_EQ(workspace.ownActivationPolicy(), Platform::ActivationPolicy::regular);
    about.close();
    // The policy goes back only with the last window: after the first close the other is still
    // open and the app must stay regular.
    EXPECT_EQ(workspace.ownActivationPolicy(), Platform::ActivationPolicy::accessory);
    EXPECT_TRUE(w.app->openWindows().empty());

    // Shown again, it is watched again.
    w.app->presentWindow(&about);
    EXPECT_EQ(workspace.ownActivationPolicy(), Platform::ActivationPolicy::regular);
    about.close();
    EXPECT_EQ(workspace.ownActivationPolicy(), Platform::ActivationPolicy::accessory);
}

TEST(AppDelegate, TheStatusMenuShowsItsKeysAndItsQuitEndsTheAppWithAWindowOpen) {
    AppWorld w(setUpUser());
    w.launch();
    std::map<std::string, std::string> keys;
    // Only items that have a key are collected, so comparing the whole map also shows that no
    // other item has gained one.
    for (const auto& item : w.app->statusMenu().items)
        if (!item.keyEquivalent.empty()) keys[item.title] = item.keyEquivalent;
    EXPECT_EQ(keys, (std::map<std::string, std::string>{{"Settings…", ","}, {"Quit Tavrelin", "q"}}));

    auto& item = static_cast<Platform::Sim::SimStatusItem&>(w.app->root().statusItem());
    // Opens the window the test's name speaks of, so that Quit is triggered while Settings is on
    // screen.
    ASSERT_TRUE(item.trigger("Settings…"));
    ASSERT_TRUE(item.trigger("Quit Tavrelin"));
    EXPECT_EQ(w.quits, 1);
}

TEST(AppDelegate, CtrlWClosesTheFrontWindowAndCtrlQQuits) {
    AppWorld w(setUpUser());
    w.launch();
    w.app->openSettings();
    w.app->showAbout();
    QWidget* settings = w.app->settingsWindowController()->window();
    QWidget* about = w.app->aboutWindowController()->window();
    // Made active by hand, so that the key press goes to the window a user would have in front.
    QApplication::setActiveWindow(about);
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(w.quits, 0);

    QApplication::setActiveWindow(settings);
    QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(w.quits, 1);
    EXPECT_TRUE(settings->isVisible()) << "quitting closes nothing first";
    // Still possible after the quit above, because this world's quit only counts. It shows that
    // Ctrl+W works on the second window too and leaves none listed as open.
    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(w.app->openWindows().empty());
}

TEST(AppDelegate, StatusMenuOpensAbout) {
    AppWorld w(setUpUser());
    w.launch();
    // The status item comes from the simulated desktop, which is what makes this cast valid.
    // Triggering by title takes the same way as a click on the menu line, where a direct call to
    // showAbout would pass it by.
    auto& item = static_cast<Platform::Sim::SimStatusItem&>(w.app->root().statusItem());
    ASSERT_TRUE(item.trigger("About Tavrelin"));
    ASSERT_NE(w.app->aboutWindowController(), nullptr);
    ASSERT_NE(w.app->aboutWindowController()->window(), nullptr);
    EXPECT_TRUE(w.app->aboutWindowController()->window()->isVisible());
    EXPECT_EQ(w.app->root().desktop().workspace().ownActivationPolicy(), Platform::ActivationPolicy::regular);
}

TEST(AppDelegate, WhereNoUpdateServiceExistsTheStatusMenuOffersNoUpdateCheck) {
    struct Row {
        const char* name;
        Platform::DesktopWords words;
        std::vector<std::string> head; // the menu down to the first separator
    };
    const Row rows[] = {
        {"as first written",
         Platform::DesktopWords::original(),
         {"About Tavrelin", "Check for Updates…", "Send Feedback…", "-"}},
        {"on X11",
         Platform::DesktopWords::freedesktop({"PCManFM", ""}),
         {"About Tavrelin", "Send Feedback…", "-"}},
    };
    for (const auto& r : rows) {
        AppWorld w(setUpUser());
        // The words must be in place before the launch, so that the menu read below has been made
        // with them.
        w.sim->useWords(r.words);
        w.launch();
        const auto titles = w.menuTitles();
        // Guards the iterator arithmetic below, which would run past the end of a menu shorter
        // than the expected head.
        ASSERT_GE(titles.size(), r.head.size()) << r.name;
        EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + r.head.size()), r.head) << r.name;
    }
}

// A plain start while the app runs is what a menu or a launcher does: where no status area shows
// the item, that is the way in to Settings; where the item shows, the start opens nothing.
TEST(AppDelegate, APlainSecondStartOpensSettingsWhereNoStatusAreaShowsTheItem) {
    struct Row {
        const char* name;
        bool areaAtLaunch;
        bool areaAtSecondStart;
        bool opensSettings;
    };
    const Row rows[] = {
        {"a status area", true, true, false},
        {"no status area", false, false, true},
        {"the status area went away", true, false, true},
        {"a status area came later", false, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        AppWorld w(setUpUser());
        auto& item = static_cast<Platform::Sim::SimStatusItem&>(w.app->root().statusItem());
        item.setAvailable(r.areaAtLaunch);
        w.launch();
        ASSERT_TRUE(w.app->openWindows().empty());
        // What counts is the status area at the moment of the second start, not at launch. The
        // last two rows show it: an area that went away makes the start open Settings, and one
        // that came later keeps it shut.
        item.setAvailable(r.areaAtSecondStart);
        w.app->startedAgain();
        w.loop.runPending();
        auto* settings = w.app->settingsWindowController();
        const bool shown = settings && settings->window() && settings->window()->isVisible();
        EXPECT_EQ(shown, r.opensSettings);
        // In these rows no other window may have opened in place of Settings either, and there is
        // nothing to start again for.
        if (!shown) {
            EXPECT_TRUE(w.app->openWindows().empty());
            continue;
        }
        // Started again and again: the one window, in front.
        w.app->startedAgain();
        w.app->startedAgain();
        EXPECT_EQ(w.app->openWindows(), std::vector<QWidget*>{settings->window()});
    }
}

// The desktops whose last pages of Setup and Permissions say apart how to reach Tavrelin again.
struct StatusAreaDesktop {
    const char* name;
    Platform::DesktopWords words;
    bool statusArea;
    /// How the program is started at a terminal.
    const char* command = "tavrelin";

    /// Words and status area given to a world not yet launched.
    void apply(AppWorld& w) const {
        w.sim->useWords(words);
        static_cast<Platform::Sim::SimStatusItem&>(w.app->root().statusItem()).setAvailable(statusArea);
    }
};

// The two tests below pair these rows with their own texts by index, so a row added or moved here
// needs the same change in both lists.
const StatusAreaDesktop statusAreaDesktops[] = {
    {"as first written", Platform::DesktopWords::original(), true},
    {"on X11 with a status area", Platform::DesktopWords::freedesktop({"PCManFM", ""}), true},
    {"on X11 without one", Platform::DesktopWords::freedesktop({"PCManFM", ""}), false},
    // Installed into the home folder, whose programs the PATH finds only from the next login on.
    {"on X11 without one, off the PATH", Platform::DesktopWords::freedesktop({"PCManFM", ""}), false,
     "/home/ana/.local/bin/tavrelin"},
    {"simulated without one", Platform::DesktopWords::original(), false},
};

TEST(AppDelegate, SetupsLastStepSaysHowToReachSettingsOnThisDesktop) {
    // Said on each of statusAreaDesktops, in order.
    const char* says[] = {
        "click the Tavrelin icon in the menu bar",
        "click the Tavrelin icon in the panel's status area",
        "no status area to show the Tavrelin icon in, so to open Settings, start Tavrelin again with the "
        "command tavrelin.",
        "start Tavrelin again with the command /home/ana/.local/bin/tavrelin.",
        "no status area to show the Tavrelin icon in, so to open Settings, start Tavrelin again with the "
        "command tavrelin.",
    };
    // A desktop added without its sentence fails to compile, where the loop would otherwise read
    // past the end of the shorter list.
    static_assert(std::size(says) == std::size(statusAreaDesktops));
    for (size_t i = 0; i < std::size(statusAreaDesktops); ++i) {
        SCOPED_TRACE(statusAreaDesktops[i].name);
        AppWorld w({}, twoDisplays, statusAreaDesktops[i].command);
        statusAreaDesktops[i].apply(w);
        w.launch();
        ASSERT_TRUE(w.setupShown());
        auto& controller = *w.app->setupWindowController();
        auto& flow = controller.model().flow;
        flow.chooseMode(OperatingMode::strict);
        // Goes by the step reached and not by a count, so the test does not depend on how many
        // steps strict mode has.
        while (flow.step() != SetupStep::done)
            flow.advance();
        QCoreApplication::processEvents();
        // The cast gives null when the view shows any screen but the last step's, so this also
        // checks that the view has followed the flow.
        auto* done = dynamic_cast<SetupDoneStep*>(controller.view()->screen());
        ASSERT_NE(done, nullptr);
        const std::string footer = done->footer()->text().toStdString();
        EXPECT_NE(footer.find(says[i]), std::string::npos) << footer;
    }
}

// Where no status area shows the icon, the Permissions window's last page names the way that is left.
TEST(AppDelegate, ThePermissionsWindowsLastPageSaysHowToOpenItAgainOnThisDesktop) {
    // Said on each of statusAreaDesktops, in order.
    const char* says[] = {
        "from the Tavrelin menu in the menu bar",
        "from the Tavrelin menu in the panel's status area",
        "no status area to show the Tavrelin icon in, so to open this window again, run the command "
        "tavrelin --permissions.",
        "run the command /home/ana/.local/bin/tavrelin --permissions.",
        "no status area to show the Tavrelin icon in, so to open this window again, run the command "
        "tavrelin --permissions.",
    };
    static_assert(std::size(says) == std::size(statusAreaDesktops));
    for (size_t i = 0; i < std::size(statusAreaDesktops); ++i) {
        SCOPED_TRACE(statusAreaDesktops[i].name);
        // Setup is done but the onboarding is not, so the window is already open at the welcome
        // page when the command asks for the last one.
        AppWorld w({{Preferences::Keys::setupCompleted, Platform::PlistValue(true)}}, twoDisplays,
                   statusAreaDesktops[i].command);
        statusAreaDesktops[i].apply(w);
        w.launch();
        w.app->perform(AppCommand::permissions);
        w.loop.runPending();
        ASSERT_EQ(w.permissionsShown(), PermissionsPage::done);
        QStringList texts;
        // Asks whether a label would be seen within its window, which leaves out labels that are
        // hidden there. The filter matches on part of the text, and exactly one visible label may
        // hold the sentence: none means it is missing, two that it is said twice.
        for (const QLabel* label : w.app->permissionsWindowController()->window()->findChildren<QLabel*>())
            if (label->isVisibleTo(label->window())) texts << label->text();
        EXPECT_EQ(texts.filter(QString::fromUtf8(says[i])).size(), 1) << texts.join(" | ").toStdString();
    }
}

TEST(AppDelegate, TheAboutLinkOpensInTheBrowserOrAnAlertSaysItCouldNot) {
    // Position 1 is just behind the opening brace, so the key becomes the first of the scenario
    // object. With mailto as the only scheme handled, a web address has nothing to open it.
    const std::string noBrowser = std::string(twoDisplays).insert(1, R"("urlHandlers": ["mailto"],)");
    struct Row {
        const char* name;
        std::string scenario;
        std::vector<std::string> alerts;
    };
    const Row rows[] = {
        {"a browser", twoDisplays, {}},
        {"no browser", noBrowser, {"\u201Ctavrelin.org\u201D could not be opened."}},
    };
    for (const auto& r : rows) {
        AppWorld w(setUpUser(), r.scenario.c_str());
        w.launch();
        w.app->showAbout();
        QLabel* link = w.app->aboutWindowController()->hosting()->websiteLink();
        // Sends the label's own signal in place of a mouse click, which would need the position of
        // the link inside the text.
        emit link->linkActivated(QString::fromUtf8(AboutText::websiteURL));
        w.loop.runPending();
        auto& alerts = static_cast<Platform::Sim::ScriptedAlertPresenter&>(w.app->root().alertPresenter());
        std::vector<std::string> messages;
        for (const auto& a : alerts.shown())
            messages.push_back(a.message);
        EXPECT_EQ(messages, r.alerts) << r.name;
        if (!alerts.shown().empty()) {
            EXPECT_NE(alerts.shown().front().informativeText.find(AboutText::websiteURL), std::string::npos)
                << "the address, to type into a browser by hand";
        }
        const auto opened = w.sim->openedURLs();
        // The two outcomes exclude each other: with a browser one address is opened and no alert
        // shows; without one the alert shows and nothing is recorded as opened.
        EXPECT_EQ(opened.size(), r.alerts.empty() ? 1u : 0u) << r.name;
    }
}

TEST(AppDelegate, FinishingSetupStartsTheRealBarsAndDropsTheSamples) {
    AppWorld w({});
    w.launch();
    ASSERT_TRUE(w.setupShown());
    SetupFlow& flow = w.app->setupWindowController()->model().flow;
    flow.chooseMode(OperatingMode::normal);
    // The loop is bounded, so a flow that stops moving on fails at the assertion below instead of
    // hanging the test. The second loop is bounded for the same reason.
    for (int i = 0; i < 5 && flow.step() != SetupStep::appearance; ++i)
        flow.advance();
    ASSERT_EQ(flow.step(), SetupStep::appearance);
    w.loop.advance(1.0);
    // The appearance step shows the sample bars while the real ones stay stopped.
    ASSERT_NE(w.app->sampleBars().controller(), nullptr);
    EXPECT_TRUE(w.app->barController().isStopped());
    for (int i = 0; i < 6 && !flow.isFinished(); ++i)
        flow.advance(); // on to the end, then "Start Using Tavrelin"
    ASSERT_TRUE(flow.isFinished());
    // Closing Setup, dropping the samples and starting the real bars are spread over turns of the
    // loop, and the controller is let go only after its window has closed. Checked right after the
    // last step, some of this would not have happened yet.
    w.loop.advance(1.0);
    EXPECT_FALSE(w.setupShown());
    EXPECT_EQ(w.app->sampleBars().controller(), nullptr);
    EXPECT_FALSE(w.app->barController().isStopped());
    EXPECT_EQ(w.app->barController().bars().byDisplay().size(), 2u);
    EXPECT_TRUE(w.app->preferences().setupCompleted());
    EXPECT_TRUE(w.app->preferences().onboardingCompleted());
    EXPECT_EQ(w.app->setupWindowController(), nullptr); // released a turn after the close
}

TEST(AppDelegate, AskingForSetupWhileItIsOpenBringsTheSameWindowForward) {
    AppWorld w({});
    w.launch();
    SetupWindowController* first = w.app->setupWindowController();
    ASSERT_NE(first, nullptr);
    w.app->openSetup();
    // The address is compared, not just the window's visibility: a new controller would start
    // Setup over and lose the steps already taken.
    EXPECT_EQ(w.app->setupWindowController(), first);
}

// Another process may ask for a window again and again (each start with --settings does): a window
// that is open already is brought forward, and neither reloaded nor rebuilt.
TEST(AppDelegate, AskingAgainForAnOpenWindowOnlyBringsItForward) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict mode" : "normal mode");
        auto settings = setUpUser();
        if (strict) settings[Preferences::Keys::operatingMode] = Platform::PlistValue("strict");
        AppWorld w(settings);
        // Listing the shortcuts goes through the tool runner, so the number of its runs tells how
        // often Settings loaded its content.
        w.sim->toolRunner().setShortcuts({.present = true, .list = {{"Morning", "M-1"}}});
        w.launch();
        // In strict mode the permissions command leads to the Settings window at its permissions
        // pane, so both rounds watch the same controller, reached by different commands.
        const AppCommand asked = strict ? AppCommand::permissions : AppCommand::settings;
        w.app->perform(asked);
        w.app->perform(AppCommand::about);
        w.loop.runPending();
        SettingsWindowController* controller = w.app->settingsWindowController();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->window()->isVisible());
        const SettingsView* view = controller->hosting();
        const auto listings = w.sim->toolRunner().runs().size();
        // At least one listing must have happened on the first opening; if there were none, equal
        // counts at the end would prove nothing.
        ASSERT_GT(listings, 0u);
        // The two commands take turns, so each ask finds the other window asked for last. With the
        // one after the loop that makes 201 asks, and Settings is the last to be brought forward.
        for (int i = 0; i < 100; ++i) {
            w.app->perform(asked);
            w.app->perform(AppCommand::about);
        }
        w.app->perform(asked);
        w.loop.runPending();
        EXPECT_EQ(w.sim->toolRunner().runs().size(), listings) << "the shortcuts were listed again";
        EXPECT_EQ(controller->hosting(), view) << "the pane was built again";
        EXPECT_EQ(controller->selectedPane(), strict ? SettingsPane::permissions : SettingsPane::general);
        EXPECT_TRUE(controller->window()->isVisible());
        EXPECT_TRUE(w.app->aboutWindowController()->window()->isVisible());
    }
}

} // namespace AppDelegateTestFile

namespace AppDelegateWindowKeysTestFile {

using namespace AppDelegateTestFile;

// Each of our windows answers Ctrl+W by closing and Ctrl+Q by ending the app, whichever is in front.
TEST(AppDelegate, EveryWindowOfOursClosesOnCtrlWAndQuitsOnCtrlQ) {
    struct Row {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing and get the
        // app as their argument.
        QWidget* (*open)(AppDelegate&);
    };
    const Row rows[] = {
        {"Settings",
         [](AppDelegate& a) {
             a.openSettings();
             return a.settingsWindowController()->window();
         }},
        {"About",
         [](AppDelegate& a) {
             a.showAbout();
             return a.aboutWindowController()->window();
         }},
        {"Permissions",
         [](AppDelegate& a) {
             // Opened directly at a page, because with both permissions granted and the onboarding
             // done the launch leaves this window closed.
             a.openPermissions(PermissionsPage::accessibility);
             return a.permissionsWindowController()->window();
         }},
        {"Setup",
         [](AppDelegate& a) {
             a.openSetup();
             return a.setupWindowController()->window();
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A new world for each window, so the quit count starts at zero and no window from an
        // earlier row can take the keys.
        AppWorld w(setUpUser());
        w.launch();
        QWidget* window = r.open(*w.app);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        QApplication::setActiveWindow(window);
        // Quit comes first because Ctrl+W hides the window. The quit is only counted, so the same
        // window is still there to be closed by the second key.
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(w.quits, 1);
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(window->isVisible());
    }
}

} // namespace AppDelegateWindowKeysTestFile
