/*
 * Drives the Setup window and its position picker through clicks, key presses and model calls on a
 * simulated desktop, then checks texts, visibility, stored settings and bar positions. The window
 * tests build a Fixture, move its flow to a step and call flushDeletes before fetching that step's
 * widgets, because a step change replaces the screen. Polling runs on simulated time, so a grant
 * reaches the view after advance, an app activation or a direct poll. One test replaces the
 * recording bars with the real bar coordinator to follow a position from the picker to the bars.
 * The closing tests run the same steps under two sets of desktop words and compare the texts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include "App/BarLifecycle.h"
#include "App/SampleBars.h"
#include "App/SetupBars.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "Settings/Preferences.h"
#include "Setup/SetupPositionPicker.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupText.h"
#include "Setup/SetupWindowWorld.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Settings/LoginItemText.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SetupWindowControllerTestFile {

using SetupTestSupport::RecordingBars;

namespace {

using SetupTestSupport::flushDeletes;

/// A Setup window over the small simulated desktop, with bar actions that only record.
struct Fixture : SetupTestSupport::SetupWindowWorld {
    using SetupWindowWorld::SetupWindowWorld;
    // Leaves the window on the permissions step, which only the normal flow has. It goes through
    // the real Continue button, and the flush afterwards lets callers cast view().screen() to the
    // new step's type.
    void toPermissions() {
        model().flow.chooseMode(OperatingMode::normal);
        view().continueButton()->click();
        flushDeletes();
    }
};

} // namespace

TEST(SetupWindowController, WindowIsTheFixedWelcomeWindow) {
    Fixture f;
    QWidget* window = f.controller->window();
    EXPECT_EQ(window->windowTitle(), "Welcome to Tavrelin");
    EXPECT_EQ(window->size(), QSize(640, 520));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(f.controller->isVisible());
    f.controller->showWindow();
    window->showMinimized();
    EXPECT_TRUE(f.controller->isVisible()); // minimized is still open: no second window
    int closed = 0;
    // Counts the calls, so the check below shows that one close reports exactly once.
    f.controller->onClose = [&] { ++closed; };
    f.controller->close();
    EXPECT_FALSE(f.controller->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST(SetupWindowController, GrantOnTheDesktopEnablesContinueWithinThePollInterval) {
    Fixture f;
    f.controller->startPolling();
    // The second call must not add a timer. With two timers the two simulated seconds below would
    // give 4 checks instead of 2.
    f.controller->startPolling();
    f.toPermissions();
    ASSERT_EQ(f.model().flow.step(), SetupStep::permissions);
    EXPECT_FALSE(f.view().continueButton()->isEnabled());
    EXPECT_EQ(f.view().hint()->text(), "Allow Accessibility to continue, or go Back and choose Strict Mode.");
    // Reset here so that checks made while starting and while changing step are left out of the
    // count.
    f.checks = 0;
    f.w.advance(2.0);
    EXPECT_EQ(f.checks, 2); // one timer
    f.w.desk->setAccessibilityTrusted(true);
    // One second is one poll interval, as the 2 checks in 2 seconds show, so the grant must have
    // been seen by now.
    f.w.advance(1.0);
    // Accessibility alone unlocks Continue. Screen Recording is still missing at this point and
    // changes only the hint.
    EXPECT_TRUE(f.view().continueButton()->isEnabled());
    EXPECT_EQ(f.view().hint()->text(),
              "After allowing Screen Recording, choose Quit & Reopen. Setup continues here.");
    auto* content = dynamic_cast<SetupPermissionsContent*>(f.view().screen());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->accessibilityCard()->allowedLabel()->isVisibleTo(content));
    EXPECT_FALSE(content->accessibilityCard()->missingColumns()->isVisibleTo(content));
    // With both permissions granted there is nothing left to ask for, so the hint becomes empty.
    f.w.desk->setScreenRecordingGranted(true);
    f.w.advance(1.0);
    EXPECT_EQ(f.view().hint()->text(), "");
    EXPECT_TRUE(content->screenRecordingCard()->note()->isVisibleTo(content));
}

TEST(SetupWindowController, ComingBackToTheAppPollsAtOnceUntilTheWindowCloses) {
    Fixture f;
    f.toPermissions();
    f.w.desk->setAccessibilityTrusted(true);
    // Activation is the only thing that can trigger a check here, since time does not advance
    // between the grant and the expectation.
    f.w.activateOwnApp();
    EXPECT_TRUE(f.view().continueButton()->isEnabled()); // no timer was started
    f.controller->close();
    f.w.desk->setAccessibilityTrusted(false);
    f.checks = 0;
    // Both ways to a check are tried after closing: an activation and three seconds of time. Zero
    // checks means the closed window no longer listens to either.
    f.w.activateOwnApp();
    f.w.advance(3.0);
    EXPECT_EQ(f.checks, 0);
}

TEST(SetupWindowController, ScreenChangesReloadTheDisplays) {
    Fixture f({{1, "Built-in", {}}, {2, "Studio", {}}});
    // Targets the display that is about to vanish, to see what becomes of a choice that no longer
    // exists.
    f.model().setTarget(SetupPositionTarget::of(2));
    // The bars' list is separate from the simulated desktop. Shortening it changes what the model
    // will read, while plugging in a display below supplies the notice that makes it read again.
    f.bars.list.pop_back();
    Platform::Sim::SimDisplay side;
    side.name = "Projector";
    side.bounds = Rect{1440, 0, 800, 600};
    f.w.desk->plugDisplay(side);
    f.w.settle();
    // The desktop gained a screen while the list went from 2 to 1, so a count of 1 shows that the
    // model asked the bars again and did not count screens.
    EXPECT_EQ(f.model().displays().size(), 1u);
    // A target whose display is gone falls back to all displays.
    EXPECT_EQ(f.model().target(), SetupPositionTarget::all());
}

TEST(SetupWindowController, FrameFollowsTheFlow) {
    Fixture f;
    f.controller->showWindow();
    SetupView& v = f.view();
    EXPECT_FALSE(v.backButton()->isVisibleTo(&v));
    // No mode has been chosen yet, and Continue stays disabled until one is.
    EXPECT_FALSE(v.continueButton()->isEnabled());
    auto* mode = dynamic_cast<SetupModeStep*>(v.screen());
    ASSERT_NE(mode, nullptr);
    EXPECT_FALSE(mode->strictNote()->isVisibleTo(mode));
    // A click on the blank between the card's symbol and its mark counts.
    SetupModeCard* strictCard = mode->card(OperatingMode::strict);
    QTest::mouseClick(strictCard, Qt::LeftButton, {}, QPoint(strictCard->width() / 2, 24));
    EXPECT_TRUE(mode->card(OperatingMode::strict)->isSelected());
    EXPECT_TRUE(mode->strictNote()->isVisibleTo(mode));
    // The total follows the chosen mode: 4 steps for strict and 5 for normal, which adds
    // permissions.
    EXPECT_EQ(v.indicator()->accessibleName(), "Mode, step 1 of 4");
    QTest::mouseClick(mode->card(OperatingMode::normal), Qt::LeftButton, {},
                      mode->card(OperatingMode::normal)->rect().center());
    EXPECT_TRUE(mode->card(OperatingMode::normal)->isSelected());
    EXPECT_FALSE(mode->card(OperatingMode::strict)->isSelected());
    EXPECT_FALSE(mode->strictNote()->isVisibleTo(mode));
    // The choice is stored at the click, before Continue is pressed.
    EXPECT_EQ(*f.defaults->object("operatingMode").asString(), "normal");
    EXPECT_TRUE(v.continueButton()->isEnabled());
    EXPECT_EQ(v.indicator()->accessibleName(), "Mode, step 1 of 5");

    // Strict after all; Return walks to the end and finishes.
    f.model().flow.chooseMode(OperatingMode::strict);
    // Three presses cover the strict flow: mode to appearance, appearance to startup, startup to
    // done. Each is flushed so that the next key meets a finished step.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&v, &enter);
        flushDeletes();
    }
    ASSERT_EQ(f.model().flow.step(), SetupStep::done);
    EXPECT_TRUE(v.backButton()->isVisibleTo(&v));
    EXPECT_EQ(v.continueButton()->text(), "Start Using Tavrelin");
    auto* done = dynamic_cast<SetupDoneStep*>(v.screen());
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->modeRow()->subtitleLabel()->text(), "Strict Mode");
    EXPECT_EQ(done->positionRow()->subtitleLabel()->text(), "Bottom, Middle");
    int finished = 0;
    // This handler only counts, so the completed flag checked below must have been stored by Setup
    // itself and not by whoever listens for the finish.
    f.model().flow.onFinish = [&] { ++finished; };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&v, &enter);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(f.prefs.setupCompleted());
}

TEST(SetupWindowController, StepIndicatorItems) {
    using S = SetupStep;
    using St = SetupStepIndicator::State;
    const std::vector<S> normal{S::mode, S::permissions, S::appearance, S::startup, S::done};
    const std::vector<S> strict{S::mode, S::appearance, S::startup, S::done};
    // Steps before the current one are finished and those after it are later. Numbers start at 1
    // and follow the list passed in.
    EXPECT_EQ(SetupStepIndicator::items(S::startup, normal),
              (std::vector<SetupStepIndicator::Item>{{1, St::finished, "Mode"},
                                                     {2, St::finished, "Permissions"},
                                                     {3, St::finished, "Appearance"},
                                                     {4, St::current, "Startup"},
                                                     {5, St::later, "Done"}}));
    EXPECT_EQ(SetupStepIndicator::accessibilityLabel(S::startup, normal), "Startup, step 4 of 5");
    // The number is the place in the given flow: appearance is 2 in the strict list but 3 in the
    // normal one.
    EXPECT_EQ(SetupStepIndicator::items(S::appearance, strict)[1],
              (SetupStepIndicator::Item{2, St::current, "Appearance"}));
    // Permissions is not in the strict list. A step that cannot be found is announced as step 1
    // and does not fail.
    EXPECT_EQ(SetupStepIndicator::accessibilityLabel(S::permissions, strict), "Permissions, step 1 of 4");
}

TEST(SetupWindowController, StartupStepSwitchesTheLoginItem) {
    Fixture f;
    f.controller->showWindow();
    f.model().flow.chooseMode(OperatingMode::strict);
    f.model().flow.advance();
    // Set before the flow enters startup, so the row already shows this status when the step is
    // first built.
    f.w.desk->loginItems().setReportedStatus(Platform::LoginItemStatus::notRegistered);
    f.model().flow.advance();
    flushDeletes();
    auto* startup = dynamic_cast<SetupStartupStep*>(f.view().screen());
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->loginRow()->subtitleLabel()->text(), "Off.");
    EXPECT_FALSE(startup->errorRow()->isVisibleTo(startup));
    startup->loginSwitch()->click();
    EXPECT_TRUE(f.w.desk->loginItems().isRegistered());
    EXPECT_EQ(startup->loginRow()->subtitleLabel()->text(),
              "On. Tavrelin opens automatically when you log in.");
    EXPECT_TRUE(startup->loginSwitch()->isChecked());

    // From here the simulated login items refuse changes. The next click tries to switch the item
    // off, and the refusal's text must reach the error row.
    f.w.desk->loginItems().setFailure(std::string("Refused."));
    startup->loginSwitch()->click();
    EXPECT_TRUE(startup->errorRow()->isVisibleTo(startup));
    EXPECT_EQ(startup->errorRow()->titleLabel()->text(),
              "The login item setting could not be changed: Refused.");
    EXPECT_TRUE(startup->loginSwitch()->isChecked()); // the status read back

    EXPECT_FALSE(startup->betaGroup()->isVisibleTo(startup));
    // The blank after the title counts too.
    SetupDisclosure* experimental = startup->experimental();
    // Clicks 4 pixels from the right edge, well past the title, to show that the whole width of
    // the row works as the button.
    QTest::mouseClick(experimental, Qt::LeftButton, {},
                      QPoint(experimental->width() - 4, experimental->height() / 2));
    EXPECT_TRUE(startup->betaGroup()->isVisibleTo(startup));
    EXPECT_EQ(startup->experimental()->accessibleDescription(), "Expanded");
    startup->betaSwitch()->click();
    EXPECT_EQ(f.defaults->object("betaUpdates"), Platform::PlistValue(true));
}

TEST(SetupWindowController, StartupStepShowsEachLoginStatus) {
    // Checks the wording directly, without a window. Two of the four statuses must tell the user
    // what to do next instead of a plain on or off.
    const std::pair<Platform::LoginItemStatus, const char*> rows[] = {
        {Platform::LoginItemStatus::notRegistered, "Off."},
        {Platform::LoginItemStatus::enabled, "On. Tavrelin opens automatically when you log in."},
        {Platform::LoginItemStatus::requiresApproval,
         "Approval required. Open System Settings, choose General, then Login Items, and allow Tavrelin."},
        {Platform::LoginItemStatus::notFound,
         "macOS cannot find the app. Please move Tavrelin to the Applications folder."},
    };
    for (const auto& [status, text] : rows)
        EXPECT_EQ(loginItemStatusText(status, Platform::DesktopWords::original()), text);
}

// The whole road with the real coordinator: real bars stop, sample bars come and follow the look,
// the picker moves the real bars' stored positions, and closing brings the real bars back.
TEST(SetupWindowController, AppearanceStepDrivesSampleBarsWhileTheRealBarsStop) {
    using namespace BarControllerWorld;
    World w;
    // A pinned app gives the test something to lose: its entries are compared at the end to show
    // that the stop and restart keep them.
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", BarKey{mainUUID, "first"});
    BarLifecycle lifecycle(*w.controller);
    lifecycle.launched(true);
    w.settle();
    // The real bars must be up first, or finding none during Setup would prove nothing.
    ASSERT_FALSE(w.bars(mainDisplay).empty());
    const auto pinnedBefore = w.pinned.entries(BarKey{mainUUID, "first"});
    Platform::MemoryDefaultsProvider provider;
    SampleBars samples(w.services(), w.preferences, provider);
    SetupBars setupBars(*w.controller, samples, w.desk->screens());
    int settingsReloads = 0;
    setupBars.onDisplaysChanged = [&] { ++settingsReloads; };

    // Stops the real bars before the Setup model and window exist, so the sample bars later have
    // the desktop to themselves.
    lifecycle.setupWillOpen();
    EXPECT_TRUE(w.controller->isStopped());
    auto model = std::make_unique<SetupModel>(
        w.preferences, setupBars.actions(),
        SetupModel::platformServices(*w.desk, w.loop, w.defaults, std::nullopt, w.mode));
    SetupWindowController controller(std::move(model), w.loop, w.desk->workspace(), w.desk->screens());
    // As the app does when the Setup window closes.
    controller.onClose = [&] {
        // The samples go before the real bars are started again, so the two sets are not up
        // together.
        samples.hide();
        lifecycle.setupDidClose();
    };
    controller.startPolling();
    EXPECT_EQ(controller.model().displays().size(), 2u);

    // Strict mode makes the single Continue click below land on the appearance step.
    controller.model().flow.chooseMode(OperatingMode::strict);
    controller.view()->continueButton()->click();
    flushDeletes();
    w.settle();
    BarController* sample = samples.controller();
    ASSERT_NE(sample, nullptr);
    // Each of the two displays gets one sample bar of its own.
    ASSERT_EQ(sample->bars().on(mainDisplay).size(), 1u);
    ASSERT_EQ(sample->bars().on(sideDisplay).size(), 1u);
    EXPECT_TRUE(w.bars(mainDisplay).empty()); // the real bars are down meanwhile
    EXPECT_TRUE(sample->bars().on(mainDisplay).front()->panel->glassOn());

    auto* appearance = dynamic_cast<SetupAppearanceStep*>(controller.view()->screen());
    ASSERT_NE(appearance, nullptr);
    appearance->solidButton()->click();
    w.settle();
    // The click has to arrive in two places: the stored preference, and the sample bar that is
    // already on screen.
    EXPECT_FALSE(w.preferences.glassEffect());
    EXPECT_FALSE(sample->bars().on(mainDisplay).front()->panel->glassOn());

    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    QTest::mouseClick(appearance->picker(), Qt::LeftButton, {},
                      SetupPositionPicker::centre(topEnd).toPoint());
    w.advance(1.0);
    // The coordinator is still stopped, yet its placement takes the new position. That is how a
    // choice made in Setup outlasts the sample bars.
    EXPECT_TRUE(w.controller->placement().hasSavedPosition(mainDisplay));
    EXPECT_EQ(w.controller->placement().position(mainDisplay), topEnd);
    // No single display was targeted, so the one click moves both.
    EXPECT_EQ(w.controller->placement().position(sideDisplay), topEnd);
    EXPECT_EQ(sample->bars().on(sideDisplay).front()->position, topEnd);
    EXPECT_EQ(appearance->picker()->selection(), topEnd);
    // Only a lower bound, because the test does not fix how many notices one change sends.
    EXPECT_GE(settingsReloads, 1);

    // Leaving the step removes the samples; closing setup brings the real bars back, moved.
    controller.view()->continueButton()->click();
    flushDeletes();
    EXPECT_EQ(samples.controller(), nullptr);
    // Closing runs the onClose handler above, whose setupDidClose call starts the real bars again.
    controller.close();
    w.advance(1.0);
    EXPECT_FALSE(w.controller->isStopped());
    ASSERT_FALSE(w.bars(mainDisplay).empty());
    // The restarted bar takes both choices made on the samples: the stored position and, below,
    // the solid look.
    EXPECT_EQ(w.bars(mainDisplay).front()->position, topEnd);
    EXPECT_FALSE(w.bars(mainDisplay).front()->panel->glassOn());
    EXPECT_EQ(w.pinned.entries(BarKey{mainUUID, "first"}), pinnedBefore);
}

TEST(SetupPositionPicker, ButtonsSitOnTheMiniatureEdges) {
    // The centres are fixed fractions of the 210 by 130 picker. Along the top and bottom, start is
    // 0.22 × 210 = 46.2, middle 105 and end 0.78 × 210 = 163.8, at heights 0.12 × 130 = 15.6 and
    // 0.88 × 130 = 114.4. The side columns sit at 0.07 × 210 = 14.7 and 0.93 × 210 = 195.3.
    const std::pair<SnapPosition, QPointF> rows[] = {
        {{BarEdge::bottom, BarSpot::start}, {46.2, 114.4}},
        {{BarEdge::bottom, BarSpot::middle}, {105, 114.4}},
        {{BarEdge::top, BarSpot::end}, {163.8, 15.6}},
        {{BarEdge::left, BarSpot::start}, {14.7, 28.6}},
        {{BarEdge::left, BarSpot::middle}, {14.7, 65}},
        {{BarEdge::right, BarSpot::end}, {195.3, 101.4}},
    };
    for (const auto& [p, c] : rows) {
        EXPECT_NEAR(SetupPositionPicker::centre(p).x(), c.x(), 1e-9);
        EXPECT_NEAR(SetupPositionPicker::centre(p).y(), c.y(), 1e-9);
        EXPECT_EQ(SetupPositionPicker::buttonAt(c), p);
        // A point 12.5 pixels off in both directions still hits. The closest centres in this
        // table, left start at 28.6 and left middle at 65, are 36.4 apart, so such a reach does
        // not run into the neighbour.
        EXPECT_EQ(SetupPositionPicker::buttonAt(c + QPointF(12.5, -12.5)), p); // the padding counts
    }
    // The four corners and the middle of the miniature belong to no button, and the lookup answers
    // nullopt there instead of the nearest one.
    for (const QPointF corner :
         {QPointF(2, 2), QPointF(208, 2), QPointF(2, 128), QPointF(208, 128), QPointF(105, 65)})
        EXPECT_EQ(SetupPositionPicker::buttonAt(corner), std::nullopt);
}

TEST(SetupPositionPicker, ClicksReportThePositionMarkedOrNot) {
    SetupPositionPicker picker;
    // The request is ignored because the picker has a fixed size. The static centre() coordinates
    // rely on that.
    picker.resize(400, 300);
    EXPECT_EQ(picker.size(), QSize(210, 130));
    std::vector<SnapPosition> picked;
    picker.onSelect = [&](const SnapPosition& p) { picked.push_back(p); };
    const SnapPosition leftTop{BarEdge::left, BarSpot::start};
    QTest::mouseClick(&picker, Qt::LeftButton, {}, SetupPositionPicker::centre(leftTop).toPoint());
    picker.setSelection(leftTop);
    // The position is marked by now. Clicking it again must still be reported, which is why it
    // appears twice in the result.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, SetupPositionPicker::centre(leftTop).toPoint());
    // The middle of the picker holds no button, so this click must add nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(105, 65));
    EXPECT_EQ(picked, (std::vector<SnapPosition>{leftTop, leftTop}));
    // Marked: the accent fill is drawn at the marked button only.
    const QImage image = picker.grab().toImage();
    const QPoint marked = SetupPositionPicker::centre(leftTop).toPoint();
    const QPoint other = SetupPositionPicker::centre({BarEdge::right, BarSpot::end}).toPoint();
    EXPECT_NE(image.pixelColor(marked), image.pixelColor(other));
    // With the mark gone the two pixels match, which shows that the difference above came from the
    // fill and not from where the buttons are.
    picker.setSelection(std::nullopt);
    const QImage none = picker.grab().toImage();
    EXPECT_EQ(none.pixelColor(marked), none.pixelColor(other));
}

TEST(SetupPositionPicker, EachButtonIsNamedForAssistiveToolsAndTheMarkedOneIsSelected) {
    SetupPositionPicker picker;
    std::vector<SnapPosition> picked;
    picker.onSelect = [&](const SnapPosition& p) { picked.push_back(p); };
    const SnapPosition topEnd{BarEdge::top, BarSpot::end}, leftMiddle{BarEdge::left, BarSpot::middle};
    picker.setSelection(topEnd);
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_NE(whole, nullptr);
    // Four edges with three spots each make 12 buttons, each exposed as a child of its own.
    EXPECT_EQ(whole->childCount(), 12);
    // Reads the state afresh on each call, so one helper serves before and after the selection
    // changes.
    const auto selected = [&](const SnapPosition& p) {
        return bool(QAccessible::queryAccessibleInterface(picker.button(p))->state().selected);
    };
    for (const auto& p : SnapPosition::all()) {
        const std::string name = SetupText::positionName(p);
        SCOPED_TRACE(name);
        QAbstractButton* b = picker.button(p);
        ASSERT_NE(b, nullptr);
        // Ties the real button widgets to the static geometry: the point that centre() names must
        // lie inside the matching button.
        EXPECT_TRUE(b->geometry().contains(SetupPositionPicker::centre(p).toPoint()));
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), name);
        EXPECT_EQ(b->toolTip().toStdString(), name);
        // A position is chosen, never toggled: a second mark would choose nothing.
        EXPECT_FALSE(a->state().checkable);
        EXPECT_TRUE(a->state().selectable);
        EXPECT_EQ(selected(p), p == topEnd);
    }
    // The spoken name depends on the edge: the end spot reads as Right along the top.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker.button(topEnd))->text(QAccessible::Name),
              "Top, Right");
    // A press by an assistive tool reports the position; the mark moves only with the owner's selection.
    QAccessibleInterface* left = QAccessible::queryAccessibleInterface(picker.button(leftMiddle));
    ASSERT_NE(left->actionInterface(), nullptr);
    // Goes through the accessibility action interface, a different way in from the mouse clicks of
    // the test before.
    left->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picked, std::vector<SnapPosition>{leftMiddle});
    EXPECT_FALSE(selected(leftMiddle));
    EXPECT_TRUE(selected(topEnd));
    picker.setSelection(leftMiddle);
    EXPECT_TRUE(selected(leftMiddle));
    EXPECT_FALSE(selected(topEnd));
    picker.setSelection(std::nullopt);
    for (const auto& p : SnapPosition::all())
        EXPECT_FALSE(selected(p));
}

TEST(SetupWindowController, PermissionCardsListWhatIsMissingAndExpandOneAtATime) {
    Fixture f;
    f.controller->showWindow();
    f.toPermissions();
    auto* content = dynamic_cast<SetupPermissionsContent*>(f.view().screen());
    ASSERT_NE(content, nullptr);
    SetupPermissionCard* ax = content->accessibilityCard();
    SetupPermissionCard* sr = content->screenRecordingCard();
    // The lists are what the user goes without, split into two columns: three entries in the first
    // and two in the second.
    EXPECT_EQ(ax->missingTexts().first.size(), 3);
    EXPECT_EQ(ax->missingTexts().second.size(), 2);
    EXPECT_EQ(sr->missingTexts(),
              (std::pair<QStringList, QStringList>{{"Window previews"}, {"Window titles"}}));
    EXPECT_FALSE(ax->allowedLabel()->isVisibleTo(content));
    EXPECT_TRUE(ax->settingsButton()->isVisibleTo(content));

    EXPECT_FALSE(ax->details()->isVisibleTo(content));
    SetupDisclosure* more = ax->disclosure();
    QTest::mouseClick(more, Qt::LeftButton, {}, QPoint(more->width() - 4, more->height() / 2));
    EXPECT_TRUE(ax->details()->isVisibleTo(content));
    EXPECT_EQ(ax->details()->findChildren<QLabel*>().size(), 3);
    EXPECT_EQ(more->accessibleDescription(), "Expanded");
    // Opening one card's details leaves the other card folded, so each keeps its own state.
    EXPECT_FALSE(sr->details()->isVisibleTo(content));

    // Granted: "Allowed" beside the button that stays; no columns.
    f.w.desk->setAccessibilityTrusted(true);
    // No timer runs in this test, so the grant is brought in by a direct poll.
    f.model().poll();
    EXPECT_TRUE(ax->allowedLabel()->isVisibleTo(content));
    EXPECT_TRUE(ax->settingsButton()->isVisibleTo(content));
    EXPECT_FALSE(ax->missingColumns()->isVisibleTo(content));
    EXPECT_TRUE(ax->details()->isVisibleTo(content)); // the user's expansion stays

    // Asking for the settings page on this desktop shows the way by hand.
    sr->settingsButton()->click();
    // The first click makes the system request and the second asks for the settings page, so just
    // one pane is recorded for two clicks.
    sr->settingsButton()->click();
    EXPECT_EQ(f.w.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::screenRecording});
    // The written instructions are found by their text among all labels, and the matching label
    // must also be visible, since findChildren returns hidden ones too.
    const auto labels = sr->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
        return l->text().contains("Privacy & Security, then Screen Recording") && l->isVisibleTo(content);
    }));
}

TEST(SetupWindowController, ScrollingAreaEndsWithItsStep) {
    Fixture f;
    f.controller->showWindow();
    // Walks through several steps in one window, so a page that kept the height of an earlier step
    // would show up as too tall.
    for (SetupStep step : {SetupStep::mode, SetupStep::appearance, SetupStep::done}) {
        f.model().flow.step = step;
        // Layout changes can post further events, so several rounds run before the heights are
        // read.
        for (int i = 0; i < 5; ++i) {
            flushDeletes();
            QCoreApplication::processEvents();
        }
        SetupScreen* screen = f.view().screen();
        QWidget* page = screen->parentWidget();
        // The page is no taller than its step plus the margins, or the viewport when that is taller.
        const int viewport = page->parentWidget()->height();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the height,
        // then 24 for the margin. A step whose bottom is 499 allows a page of 524, or the
        // viewport's height if that is larger.
        EXPECT_LE(page->height(), std::max(viewport, screen->geometry().bottom() + 1 + 24)) << title(step);
    }
}

/// Every text of every step, shown or folded away.
QStringList setupTexts(Fixture& f) {
    QStringList texts;
    f.controller->showWindow();
    // The normal mode is chosen so that the permissions step belongs to the flow while its texts
    // are collected.
    f.model().flow.chooseMode(OperatingMode::normal);
    for (SetupStep step : allSetupSteps) {
        f.model().flow.step = step;
        // Removes the previous step's widgets first, or their labels would be collected again
        // under the next step.
        flushDeletes();
        QWidget* window = f.controller->window();
        // findChildren also returns hidden widgets, which is how folded sections and unshown notes
        // are covered without opening them.
        for (auto* l : window->findChildren<QLabel*>())
            texts << l->text();
        for (auto* b : window->findChildren<QAbstractButton*>())
            texts << b->text();
    }
    return texts;
}

TEST(SetupWindowController, OnX11EveryStepSpeaksOfThisDesktopAndPromisesOnlyWhatHolds) {
    Fixture x11({}, Platform::DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12"}));
    const QStringList texts = setupTexts(x11);
    // The comparison is case-sensitive, so words that may begin a sentence are listed in both
    // spellings.
    for (const char* word : {"macOS", "Finder", "menu bar", "System Settings", "Privacy & Security", "Dock",
                             "Liquid Glass", "New Window", "updates", "Updates", "beta", "Beta"})
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains(word)) << word << " in: " << t.toStdString();
    // Absence alone would also hold for an empty window, so some texts that must be present are
    // checked as well.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.contains("the panel's status area"); }));
    EXPECT_TRUE(texts.contains("Startup"));
    EXPECT_TRUE(texts.contains("Show How\u2026"));

    // The same walk with the texts as first written finds them, so the walk sees every step.
    Fixture original;
    // If the walk missed a step, the forbidden words could be absent for the wrong reason. Finding
    // the texts from several steps here rules that out.
    const QStringList first = setupTexts(original);
    EXPECT_TRUE(first.contains("Startup and Updates"));
    EXPECT_TRUE(first.contains("Open System Settings\u2026"));
    EXPECT_TRUE(first.contains("Tavrelin automatically checks for updates and asks before installing them."));
    // The escape is a non-breaking hyphen. contains() on a string list compares whole strings, so
    // an ordinary hyphen would not match.
    EXPECT_TRUE(first.contains("New Window command in the right\u2011click menu"));
    EXPECT_TRUE(
        first.contains("Turn this off if you prefer to use only the macOS Dock on the main display."));
}

TEST(SetupWindowController, BetaVersionsAndTheScreenRecordingHintFollowTheDesktopsWords) {
    struct Row {
        const char* name;
        Platform::DesktopWords words;
        bool offersBeta;
        const char* hint;
    };
    const Row rows[] = {
        {"as first written", Platform::DesktopWords::original(), true,
         "After allowing Screen Recording, choose Quit & Reopen. Setup continues here."},
        {"on X11", Platform::DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12"}), false,
         "After allowing Screen Recording, restart Tavrelin. Setup continues here."},
    };
    // A new window for each row, because the words are handed over when the fixture is built.
    for (const auto& r : rows) {
        Fixture f({}, r.words);
        f.controller->startPolling();
        f.toPermissions();
        // Only Accessibility is granted, which leaves the hint to speak of Screen Recording, the
        // text that differs between the rows.
        f.w.desk->setAccessibilityTrusted(true);
        f.w.advance(1.0);
        EXPECT_EQ(f.view().hint()->text(), r.hint) << r.name;

        f.model().flow.step = SetupStep::startup;
        flushDeletes();
        auto* startup = dynamic_cast<SetupStartupStep*>(f.view().screen());
        ASSERT_NE(startup, nullptr) << r.name;
        QStringList texts;
        for (auto* l : startup->findChildren<QLabel*>())
            texts << l->text();
        // Without a beta offer the experimental section is not built at all and experimental() is
        // null, so callers must check it before use.
        EXPECT_EQ(startup->experimental() != nullptr, r.offersBeta) << r.name;
        EXPECT_EQ(texts.contains("Get beta versions"), r.offersBeta) << r.name;
        // The login item is offered under both sets of words, so leaving out the beta part must
        // not take this row with it.
        EXPECT_TRUE(texts.contains("Open Tavrelin at login")) << r.name;
    }
}

} // namespace SetupWindowControllerTestFile
