/*
 * Checks how SetupModel joins the setup flow, the stored preferences, the bars and the system
 * services. In most tests a Fixture supplies a FakeSystem answered by hand and RecordingBars that
 * log each action, so a change can be followed from a model call to the stored key and on to the
 * bar action. Later tests use platformServices on a simulated desktop instead, to cover the real
 * capture, login item and permission requests. Permissions are polled when the model is created,
 * on a step change and through poll, but they are read only on the permissions step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Settings/Preferences.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SetupModelTestFile {

using namespace SetupTestSupport;
using V = Platform::PlistValue;

namespace {

const SnapPosition bottomMiddle{BarEdge::bottom, BarSpot::middle};
const SnapPosition leftStart{BarEdge::left, BarSpot::start};
const SnapPosition topEnd{BarEdge::top, BarSpot::end};

/// Permission checks and a capture that the test answers by hand.
struct FakeSystem {
    bool accessibility = false;
    bool screen = false;
    // Shared by both permission checks, so one poll on the permissions step adds 2.
    int checks = 0;
    // Completions are kept here, not called. A test calls one with true or false to end that
    // capture, and until then the capture counts as running.
    std::vector<std::function<void(bool)>> captures;
    SetupModel::Services services() {
        SetupModel::Services s;
        // Reads the flag through this at each call, so a test can change a permission after the
        // model is built. The FakeSystem must therefore stay in place for as long as the services
        // are used.
        s.checkAccessibility = [this] {
            ++checks;
            return accessibility;
        };
        s.checkScreenRecording = [this] {
            ++checks;
            return screen;
        };
        s.loginStatus = [] { return Platform::LoginItemStatus::notRegistered; };
        s.setLogin = [](bool) { return std::nullopt; };
        s.initialCapture = [this](std::function<void(bool)> done) { captures.push_back(std::move(done)); };
        return s;
    }
};

// The member order matters. Members are built from top to bottom, so prefs finds defaults ready,
// and they are destroyed in reverse, so the model goes before the preferences, bars and system it
// was given.
struct Fixture {
    std::shared_ptr<KeyCountingDefaults> defaults;
    Preferences prefs;
    RecordingBars bars;
    FakeSystem system;
    std::unique_ptr<SetupModel> model;

    explicit Fixture(V::Dictionary stored = {}, std::vector<SetupDisplay> displays = {})
        : defaults(makeDefaults(std::move(stored))), prefs(defaults) {
        // The displays must be listed before the model is made, because its constructor already
        // reads them.
        bars.list = std::move(displays);
        model = std::make_unique<SetupModel>(prefs, bars.actions(), system.services());
    }
    /// Normal mode, on the permissions step.
    void toPermissions() {
        // The mode has to come first: without one, advance stays on the mode step.
        model->flow.chooseMode(OperatingMode::normal);
        model->flow.advance();
    }
};

// The ids are fixed at 1 and 2, so tests can aim at the second display with
// SetupPositionTarget::of(2).
std::vector<SetupDisplay> twoDisplays(SnapPosition a, SnapPosition b) {
    return {{1, "Built-in", a}, {2, "Studio", b}};
}

} // namespace

TEST(SetupModel, CreatingReadsSettingsWritesNothingAndMovesNoBar) {
    Fixture f({{"hidingMode", V(std::string("autoHide"))},
               {"glassEffect", V(false)},
               {"iconSize", V(55.0)},
               {"showBarOnDockDisplay", V(false)},
               {"betaUpdates", V(true)}},
              twoDisplays(leftStart, leftStart));
    const SetupModel& m = *f.model;
    EXPECT_EQ(m.hidingMode(), HidingMode::autoHide);
    EXPECT_FALSE(m.glassEffect());
    // Reading snaps the value as well: 55 / 4 is 13.75, which rounds to 14 steps of 4, or 56. The
    // store keeps 55, as the total of 0 writes below shows.
    EXPECT_EQ(m.iconSize(), 56);
    EXPECT_FALSE(m.showBarOnMain());
    EXPECT_TRUE(m.betaUpdates());
    // Taken from the displays, which both report leftStart; with no displays the model starts at
    // bottomMiddle.
    EXPECT_EQ(m.position(), leftStart);
    EXPECT_EQ(m.displays().size(), 2u);
    EXPECT_EQ(f.defaults->total(), 0);
    EXPECT_TRUE(f.bars.takeActions().empty());
    EXPECT_EQ(f.system.checks, 0); // the final poll reads nothing off the permissions step
    // A stored text that names no hiding mode is read as off.
    EXPECT_EQ(Fixture({{"hidingMode", V(std::string("sometimes"))}}).model->hidingMode(), HidingMode::off);
}

TEST(SetupModel, EachChoiceIsStoredThenPushedToTheBars) {
    struct Row {
        const char* name;
        std::function<void(SetupModel&)> change;
        const char* key;
        // An empty V stands for a key that is not stored, as in the row where the main display
        // setting stays unchanged.
        V stored;
        int writes;
        std::vector<std::string> actions;
    };
    // NaN compares unequal to every number, the current 48 included. That row therefore expects
    // applyLook although it stores 48, while setting 48 itself expects no action.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"main display off",
         [](SetupModel& m) { m.setShowBarOnMain(false); },
         "showBarOnDockDisplay",
         V(false),
         1,
         {"showBarOnMainChanged"}},
        {"main display unchanged",
         [](SetupModel& m) { m.setShowBarOnMain(true); },
         "showBarOnDockDisplay",
         V(),
         0,
         {}},
        {"solid", [](SetupModel& m) { m.setGlassEffect(false); }, "glassEffect", V(false), 1, {"applyLook"}},
        {"glass again is written, bars left alone",
         [](SetupModel& m) { m.setGlassEffect(true); },
         "glassEffect",
         V(true),
         1,
         {}},
        {"hide when covered",
         [](SetupModel& m) { m.setHidingMode(HidingMode::hideWhenCovered); },
         "hidingMode",
         V(std::string("hideWhenCovered")),
         1,
         {"applyLook"}},
        {"fade",
         [](SetupModel& m) { m.setFadeUntilHovered(true); },
         "fadeUntilHovered",
         V(true),
         1,
         {"applyLook"}},
        {"icon 34 stores 36",
         [](SetupModel& m) { m.setIconSize(34); },
         "iconSize",
         V(36.0),
         1,
         {"applyLook"}},
        {"icon 48 unchanged", [](SetupModel& m) { m.setIconSize(48); }, "iconSize", V(48.0), 1, {}},
        {"icon NaN stores 48 and restyles",
         [nan](SetupModel& m) { m.setIconSize(nan); },
         "iconSize",
         V(48.0),
         1,
         {"applyLook"}},
        {"beta", [](SetupModel& m) { m.setBetaUpdates(true); }, "betaUpdates", V(true), 1, {}},
    };
    for (const auto& r : rows) {
        // A new fixture for each row, so every change starts from the unset defaults: bar on the
        // main display, glass on and icon size 48. The rows marked as unchanged depend on these.
        Fixture f;
        r.change(*f.model);
        EXPECT_EQ(f.defaults->object(r.key), r.stored) << r.name;
        EXPECT_EQ(f.defaults->writes[r.key], r.writes) << r.name;
        // The total must equal the count for the one key, which proves that no other key was
        // written on the side.
        EXPECT_EQ(f.defaults->total(), r.writes) << r.name;
        EXPECT_EQ(f.bars.takeActions(), r.actions) << r.name;
    }
}

// Sizes go to the nearest multiple of 4, with halves rounded up, and are held within 32 to 64. So
// 34 (8.5 steps) gives 36, 33.9 gives 32, and 66 would give 68 but is limited to 64. Infinity is
// not limited to 64: like NaN it gives 48.
TEST(SetupModel, IconSizeSnapping) {
    const std::pair<double, double> rows[] = {
        {34, 36}, {30, 32}, {66, 64}, {33.9, 32}, {70, 64},
        {20, 32}, {38, 40}, {62, 64}, {44, 44},   {std::numeric_limits<double>::infinity(), 48}};
    for (const auto& [in, out] : rows)
        EXPECT_EQ(IconSizeRange::snap(in), out) << in;
    EXPECT_EQ(IconSizeRange::snap(std::nan("")), 48);
    Fixture f;
    f.model->setIconSize(34);
    EXPECT_EQ(f.model->iconSize(), 34); // the slider keeps its own value
}

TEST(SetupModel, PositionsForAllDisplaysOrOne) {
    // The displays start at different positions, so with all displays as the target there is no
    // single selected position to show.
    Fixture f({}, twoDisplays(bottomMiddle, leftStart));
    SetupModel& m = *f.model;
    EXPECT_EQ(m.selectedPosition(), std::nullopt);
    EXPECT_EQ(m.positionSummary(), "Different for each display");
    // With the target on all displays, one setPosition action covers both, and the model's own
    // display list is updated at once.
    m.choosePosition(topEnd);
    EXPECT_EQ(f.bars.takeActions(), std::vector<std::string>{"setPosition"});
    EXPECT_EQ(m.selectedPosition(), topEnd);
    EXPECT_EQ(m.positionSummary(), "Top, Right");
    EXPECT_EQ(m.displays()[1].position, topEnd);

    // With one display as the target only that entry changes, and the action carries its id.
    m.setTarget(SetupPositionTarget::of(2));
    m.choosePosition(leftStart);
    EXPECT_EQ(f.bars.takeActions(), std::vector<std::string>{"setDisplayPosition 2"});
    EXPECT_EQ(m.displays()[0].position, topEnd);
    EXPECT_EQ(m.selectedPosition(), leftStart);
    m.setTarget(SetupPositionTarget::all());
    // Display 1 is at topEnd and display 2 at leftStart, so the selection is empty again. The
    // general position is still topEnd, because a choice for one display does not alter it.
    EXPECT_EQ(m.selectedPosition(), std::nullopt);
    EXPECT_EQ(m.position(), topEnd);

    // The chosen display is unplugged: the menu falls back to all displays.
    m.setTarget(SetupPositionTarget::of(2));
    // Removes the display from the bars' list only. The model works from the list it read earlier
    // until reloadDisplays is called.
    f.bars.list.pop_back();
    m.choosePosition(bottomMiddle); // the stale list still names display 2 …
    m.reloadDisplays();
    EXPECT_EQ(m.target(), SetupPositionTarget::all());
    m.setTarget(SetupPositionTarget::of(2));
    // Empties the log, which still holds the choice made while the list was stale. Otherwise the
    // final check would see that action.
    f.bars.takeActions();
    m.choosePosition(topEnd); // … now it does not: nothing moves
    EXPECT_TRUE(f.bars.takeActions().empty());
}

TEST(SetupModel, NoDisplaysUsesItsOwnPosition) {
    // With no displays there is nothing to read a position from, so the model keeps one of its
    // own, which starts at bottomMiddle and follows choosePosition.
    Fixture f;
    EXPECT_EQ(f.model->selectedPosition(), bottomMiddle);
    f.model->choosePosition(leftStart);
    EXPECT_EQ(f.model->selectedPosition(), leftStart);
    EXPECT_EQ(f.model->positionSummary(), "Left, Top");
}

TEST(SetupModel, SampleBarsShowOnlyOnTheAppearanceStep) {
    Fixture f;
    f.model->flow.chooseMode(OperatingMode::strict);
    // Strict skips permissions, so this single step lands on appearance.
    f.model->flow.advance();
    EXPECT_TRUE(f.bars.samplesVisible);
    f.model->flow.advance();
    EXPECT_FALSE(f.bars.samplesVisible);
    f.model->flow.goBack();
    EXPECT_TRUE(f.bars.samplesVisible);
    f.model->flow.goBack();
    EXPECT_FALSE(f.bars.samplesVisible);
    // Exactly one entry for each time appearance is entered or left. Creating the model and
    // choosing the mode must not add a "samples off".
    EXPECT_EQ(f.bars.takeActions(),
              (std::vector<std::string>{"samples on", "samples off", "samples on", "samples off"}));
}

TEST(SetupModel, PollsPermissionsOnlyOnThePermissionsStepInNormalMode) {
    Fixture f;
    f.system.accessibility = true;
    // No mode is chosen yet and the step is mode, so this poll must not ask the system anything.
    f.model->poll();
    f.model->flow.chooseMode(OperatingMode::strict);
    f.model->flow.advance(); // strict skips to appearance
    f.model->poll();
    EXPECT_EQ(f.system.checks, 0);
    // Back from appearance to mode, so that toPermissions can start from there in normal mode.
    f.model->flow.goBack();
    f.toPermissions();
    ASSERT_EQ(f.model->flow.step(), SetupStep::permissions);
    // One accessibility check and one screen recording check, both from the single poll on
    // entering the step.
    EXPECT_EQ(f.system.checks, 2); // the step change polled
    EXPECT_TRUE(f.model->flow.accessibilityGranted());
    int announced = 0;
    auto tokens = f.model->observeAll([&] { ++announced; });
    f.model->poll();
    EXPECT_EQ(announced, 0); // nothing changed, nothing announced
    f.system.screen = true;
    // The new grant also starts the initial capture, yet observers must hear of this poll only
    // once.
    f.model->poll();
    EXPECT_TRUE(f.model->screenRecordingGranted());
    EXPECT_EQ(announced, 1);
}

TEST(SetupModel, ResumedSetupPollsAtOnce) {
    // Built by hand and not through Fixture, because accessibility has to be true before the model
    // exists: the constructor itself polls when it resumes on permissions.
    FakeSystem system;
    system.accessibility = true;
    auto defaults = makeDefaults(
        {{"setupResumeStep", V(std::string("permissions"))}, {"operatingMode", V(std::string("normal"))}});
    Preferences prefs(defaults);
    RecordingBars bars;
    SetupModel model(prefs, bars.actions(), system.services());
    EXPECT_EQ(model.flow.step(), SetupStep::permissions);
    EXPECT_TRUE(model.flow.accessibilityGranted());
    EXPECT_TRUE(model.flow.canContinue());
}

TEST(SetupModel, InitialCaptureOnceAndStoredOnlyWhenItSucceeded) {
    Fixture f;
    f.toPermissions();
    f.system.screen = true;
    // The first poll sees the grant and starts the capture. The next two find it still running and
    // must not start another.
    f.model->poll();
    f.model->poll();
    f.model->poll();
    ASSERT_EQ(f.system.captures.size(), 1u);
    EXPECT_TRUE(f.model->initialCaptureRunning());
    // The capture failed (no picture): the key stays unset and the next poll tries again.
    f.system.captures[0](false);
    EXPECT_FALSE(f.prefs.screenRecordingInitialCaptureDone());
    EXPECT_TRUE(f.defaults->object("screenRecordingInitialCaptureDone").isAbsent());
    f.model->poll();
    ASSERT_EQ(f.system.captures.size(), 2u);
    // Success stores the key, and from then on a poll starts no further capture, so the count
    // stays at 2.
    f.system.captures[1](true);
    EXPECT_TRUE(f.prefs.screenRecordingInitialCaptureDone());
    f.model->poll();
    EXPECT_EQ(f.system.captures.size(), 2u);
}

TEST(SetupModel, CaptureCompletingAfterTheModelIsGoneStoresNothing) {
    Fixture f;
    f.toPermissions();
    f.system.screen = true;
    f.model->poll();
    ASSERT_EQ(f.system.captures.size(), 1u);
    // The completion is held by the FakeSystem and so outlives the model. Calling it afterwards
    // must neither reach the destroyed model nor store the key, even though it reports success.
    f.model.reset();
    f.system.captures[0](true);
    EXPECT_TRUE(f.defaults->object("screenRecordingInitialCaptureDone").isAbsent());
}

TEST(SetupModel, RealInitialCaptureOnTheSimulatedDesktop) {
    SetupWorld::World w;
    w.desk->setScreenRecordingGranted(true);
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    RecordingBars bars;
    auto services =
        SetupModel::platformServices(*w.desk, w.loop, defaults, std::string("com.tavrelin.app"), w.mode);
    // Replaces just this one service, so accessibility counts as granted while screen recording
    // and the capture still come from the simulated desktop.
    services.checkAccessibility = [] { return true; };
    SetupModel model(prefs, bars.actions(), services);
    model.flow.chooseMode(OperatingMode::normal);
    model.flow.advance();
    EXPECT_TRUE(model.initialCaptureRunning());
    // The capture finishes only as simulated time passes, which is why it is still running before
    // this call and done after it.
    w.advance(1.0);
    EXPECT_FALSE(model.initialCaptureRunning());
    EXPECT_TRUE(prefs.screenRecordingInitialCaptureDone());
    EXPECT_EQ(w.desk->screenCapture().captureCount(), 1);
}

TEST(SetupModel, LoginItemOnTheSimulatedDesktop) {
    SetupWorld::World w;
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    RecordingBars bars;
    SetupModel model(prefs, bars.actions(),
                     SetupModel::platformServices(*w.desk, w.loop, defaults, std::nullopt, w.mode));
    EXPECT_FALSE(model.openAtLogin());
    model.setOpenAtLogin(true);
    EXPECT_TRUE(w.desk->loginItems().isRegistered());
    EXPECT_EQ(model.loginStatus(), Platform::LoginItemStatus::enabled);
    EXPECT_EQ(model.loginError(), std::nullopt);

    w.desk->loginItems().setFailure(std::string("The operation was refused."));
    // The refused change leaves the item registered. The model puts the system's message behind
    // its own sentence and keeps showing the item as on.
    model.setOpenAtLogin(false);
    EXPECT_EQ(model.loginError(),
              std::optional<std::string>(
                  "The login item setting could not be changed: The operation was refused."));
    EXPECT_TRUE(model.openAtLogin()); // the status read back, not the one asked for
    w.desk->loginItems().setFailure(std::nullopt);
    // A change that succeeds must also clear the error left by the failed one.
    model.setOpenAtLogin(false);
    EXPECT_EQ(model.loginError(), std::nullopt);
    EXPECT_FALSE(model.openAtLogin());

    // An item waiting for approval still counts as open at login. The status is changed on the
    // desktop, behind the model's back, so the model has to read it again.
    w.desk->loginItems().setReportedStatus(Platform::LoginItemStatus::requiresApproval);
    model.refreshLoginStatus();
    EXPECT_TRUE(model.openAtLogin());
}

TEST(SetupModel, ScreenRecordingRequestPromptsFirstThenShowsTheWayByHand) {
    SetupWorld::World w;
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    RecordingBars bars;
    SetupModel model(prefs, bars.actions(),
                     SetupModel::platformServices(*w.desk, w.loop, defaults, std::nullopt, w.mode));
    // The first request only prompts and stores that it was made. No settings pane is opened yet.
    model.requestScreenRecording();
    EXPECT_EQ(w.desk->screenRecordingPrompts(), 1);
    EXPECT_TRUE(w.desk->openedSettingsPanes().empty());
    EXPECT_EQ(model.unopenedPane(), std::nullopt);
    EXPECT_EQ(defaults->object("screenRecordingRequestedBefore"), V(true));
    // The second request prompts again and also opens the pane. The model names that pane in
    // unopenedPane even though the desktop has recorded the call to open it.
    model.requestScreenRecording();
    EXPECT_EQ(w.desk->screenRecordingPrompts(), 2);
    EXPECT_EQ(w.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::screenRecording});
    EXPECT_EQ(model.unopenedPane(), Platform::SettingsPane::screenRecording);
    // Accessibility names its pane on the very first request, and it replaces the screen recording
    // pane named before.
    model.requestAccessibility();
    EXPECT_EQ(model.unopenedPane(), Platform::SettingsPane::accessibility);
}

TEST(SetupModel, StrictModeNeverReadsAccessibilityAsGranted) {
    SetupWorld::World w;
    w.desk->setAccessibilityTrusted(true);
    auto defaults = makeDefaults({{"operatingMode", V(std::string("strict"))}});
    // Ties the world's mode to this store. The same services object is used throughout, so the
    // later answers change only because the check looks up the mode at each call.
    w.readModeFrom(defaults);
    auto services = SetupModel::platformServices(*w.desk, w.loop, defaults, std::nullopt, w.mode);
    // The desktop does trust the program here; strict mode alone turns the answer to false.
    EXPECT_FALSE(services.checkAccessibility());
    defaults->set("operatingMode", V(std::string("normal")));
    EXPECT_TRUE(services.checkAccessibility());
    // Removes the stored mode. Only strict hides the grant, so without a mode the desktop's own
    // answer comes through.
    defaults->set("operatingMode", V());
    EXPECT_TRUE(services.checkAccessibility());
}

} // namespace SetupModelTestFile
