/*
 * Drives the permissions model without a window, on simulated time, and checks how grants, page
 * moves, requests and restarts depend on each other. A test changes the simulated desktop, calls
 * poll so the model notices, then advances the clock to see whether a delayed page move happens.
 * The model does not poll by itself here, so a changed grant needs that call before its effect can
 * be expected. Relaunch and quit are replaced by counters in the fixture, which lets the restart
 * path run without ending the test program.
 */
#include <gtest/gtest.h>

#include "Platform/Support/MemoryDefaults.h"
#include "Setup/SetupWorld.h"
#include "UI/Permissions/PermissionsModel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PermissionsModelTestFile {

using SetupWorld::World;

namespace {

/// The model over the simulated desktop, with a relauncher and a quit the test watches.
struct Fixture {
    // The world is declared first and the model last. Members are destroyed in reverse order, so
    // the model goes while the loop and workspace it was given still exist.
    World w;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("");
    bool relaunchWorks = true;
    int relaunches = 0;
    int terminations = 0;
    std::unique_ptr<PermissionsModel> model;

    Fixture() {
        // The lambdas keep this, so a fixture must stay where it was built. The null argument
        // stands for no relauncher; the counting one is put in before the services are handed to
        // the model.
        auto s = PermissionsModel::platformServices(
            *w.desk, defaults, nullptr, [this] { ++terminations; }, w.mode);
        s.relaunch = [this] {
            ++relaunches;
            return relaunchWorks;
        };
        model = std::make_unique<PermissionsModel>(w.loop, w.desk->workspace(), s);
    }
};

} // namespace

TEST(PermissionsModel, GrantOnTheDesktopAdvancesOneSecondAfterThePollThatSeesIt) {
    Fixture f;
    PermissionsModel& m = *f.model;
    EXPECT_FALSE(m.accessibilityGranted());
    m.goNext();
    ASSERT_EQ(m.page(), PermissionsPage::accessibility);
    f.w.desk->setAccessibilityTrusted(true);
    // Five seconds is far longer than the one second delay, so a model that watched the desktop by
    // itself would already have moved.
    f.w.advance(5.0);
    EXPECT_EQ(m.page(), PermissionsPage::accessibility); // nobody polled yet
    m.poll();
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_TRUE(m.advancePending());
    f.w.advance(0.9);
    EXPECT_EQ(m.page(), PermissionsPage::accessibility);
    f.w.advance(0.1);
    EXPECT_EQ(m.page(), PermissionsPage::screenRecording);
}

TEST(PermissionsModel, AdvanceIsDroppedOrReplaced) {
    struct Row {
        const char* name;
        // Runs 0.5 s after the poll that saw the grant, while the advance is still pending.
        std::function<void(Fixture&)> within; // what happens inside the second
        PermissionsPage after;
    };
    // Each row names the page where the model must still be long after the second has passed. For
    // Continue that is screenRecording: if the pending advance survived the button, it would fire
    // at 1.0 s and move one page too far.
    const Row rows[] = {
        {"Continue pressed: moves once", [](Fixture& f) { f.model->goNext(); },
         PermissionsPage::screenRecording},
        {"revoked again: stays",
         [](Fixture& f) {
             f.w.desk->setAccessibilityTrusted(false);
             f.model->poll();
         },
         PermissionsPage::accessibility},
        {"window reopened at the welcome page", [](Fixture& f) { f.model->open(PermissionsPage::welcome); },
         PermissionsPage::welcome},
        {"declined previews", [](Fixture& f) { f.model->continueWithoutPreviews(); }, PermissionsPage::done},
    };
    // A fresh fixture for each row keeps a leftover advance or grant from reaching the next one.
    for (const auto& r : rows) {
        Fixture f;
        f.model->open(PermissionsPage::accessibility);
        f.w.desk->setAccessibilityTrusted(true);
        f.model->poll();
        f.w.advance(0.5);
        r.within(f);
        // With the 0.5 s before it this makes 3.5 s, well past the moment when a surviving advance
        // would fire.
        f.w.advance(3.0);
        EXPECT_EQ(f.model->page(), r.after) << r.name;
    }
    // Lost and granted again: a fresh second from the new grant.
    Fixture f;
    f.model->open(PermissionsPage::accessibility);
    f.w.desk->setAccessibilityTrusted(true);
    f.model->poll();
    f.w.advance(0.6);
    f.w.desk->setAccessibilityTrusted(false);
    f.model->poll();
    f.w.desk->setAccessibilityTrusted(true);
    f.model->poll();
    // The first grant was seen at 0 s and the second at 0.6 s, so the clock now stands at 1.2 s.
    // An advance left from the first grant would have fired at 1.0 s; the new one is due at 1.6 s,
    // which the next 0.4 s reaches.
    f.w.advance(0.6);
    EXPECT_EQ(f.model->page(), PermissionsPage::accessibility);
    f.w.advance(0.4);
    EXPECT_EQ(f.model->page(), PermissionsPage::screenRecording);
}

TEST(PermissionsModel, GrantSeenElsewhereNeverAdvancesLater) {
    Fixture f;
    f.w.desk->setAccessibilityTrusted(true);
    // The grant is first seen on another page, so it starts no advance. Arriving at the
    // accessibility page later does not start one either, and the person can read it and press
    // Continue.
    f.model->poll(); // on the welcome page
    f.model->goNext();
    f.w.advance(2.0);
    EXPECT_EQ(f.model->page(), PermissionsPage::accessibility);
}

TEST(PermissionsModel, StrictModeReadsAccessibilityAsMissing) {
    Fixture f;
    f.defaults->set("operatingMode", Platform::PlistValue(std::string("strict")));
    // The world takes over the stored mode before the desktop grants trust. In strict mode that
    // trust does not count as a grant, so no advance is started in the 2 s that follow.
    f.w.readModeFrom(f.defaults);
    f.w.desk->setAccessibilityTrusted(true);
    f.model->open(PermissionsPage::accessibility);
    f.w.advance(2.0);
    EXPECT_FALSE(f.model->accessibilityGranted());
    EXPECT_EQ(f.model->page(), PermissionsPage::accessibility);
}

TEST(PermissionsModel, RestartOfferAfterReturningWithoutTheGrant) {
    Fixture f;
    PermissionsModel& m = *f.model;
    m.open(PermissionsPage::screenRecording);
    f.w.activateOwnApp();
    EXPECT_FALSE(m.showRestart()); // never went to the settings
    // Asking for the permission is what makes the next return to this app count. A first request
    // shows the system prompt and opens no settings page, yet it is enough for the restart offer.
    m.grantScreenRecording();
    EXPECT_EQ(f.w.desk->screenRecordingPrompts(), 1);
    EXPECT_TRUE(f.w.desk->openedSettingsPanes().empty());
    f.w.activateOwnApp();
    EXPECT_TRUE(m.showRestart());
    // Activating another app is not this app coming back.
    m.showRestart = false;
    f.w.desk->activateApp(SetupWorld::notesPID);
    f.w.settle();
    EXPECT_FALSE(m.showRestart());
    f.w.activateOwnApp();
    EXPECT_TRUE(m.showRestart());
    f.w.desk->setScreenRecordingGranted(true);
    m.poll();
    EXPECT_FALSE(m.showRestart());
    EXPECT_TRUE(m.screenRecordingGranted());
}

TEST(PermissionsModel, ScreenRecordingRequestRule) {
    Fixture f;
    PermissionsModel& m = *f.model;
    m.grantScreenRecording();
    EXPECT_EQ(f.w.desk->screenRecordingPrompts(), 1);
    EXPECT_TRUE(f.w.desk->openedSettingsPanes().empty());
    EXPECT_EQ(f.defaults->object("screenRecordingRequestedBefore"), Platform::PlistValue(true));
    // The stored mark tells the model that it has asked before. A second request prompts again and
    // also tries the settings page, in case the prompt no longer appears.
    m.grantScreenRecording();
    EXPECT_EQ(f.w.desk->screenRecordingPrompts(), 2);
    EXPECT_EQ(f.w.desk->openedSettingsPanes().size(), 1u);
    // This desktop has no settings page: the page shows the way by hand.
    EXPECT_EQ(m.unopenedPane(), Platform::SettingsPane::screenRecording);

    // With the permission already held there is nothing to ask for: the settings page is opened
    // directly and no mark is stored.
    Fixture granted;
    granted.w.desk->setScreenRecordingGranted(true);
    granted.model->grantScreenRecording();
    EXPECT_EQ(granted.w.desk->screenRecordingPrompts(), 0);
    EXPECT_EQ(granted.w.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::screenRecording});
    EXPECT_TRUE(granted.defaults->object("screenRecordingRequestedBefore").isAbsent());
}

TEST(PermissionsModel, ContinueWithoutPreviewsDeclinesOnceAndLandsOnDone) {
    Fixture f;
    int declined = 0;
    f.model->onDeclineScreenRecording = [&] { ++declined; };
    f.model->open(PermissionsPage::accessibility);
    f.w.desk->setAccessibilityTrusted(true);
    f.model->poll();
    f.model->continueWithoutPreviews();
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(f.model->advancePending());
    EXPECT_EQ(f.model->page(), PermissionsPage::done);
    int announced = 0;
    // Observing starts after the model has reached done, so the count covers nothing but the
    // goNext below.
    auto tokens = f.model->observeAll([&] { ++announced; });
    f.model->goNext();
    EXPECT_EQ(f.model->page(), PermissionsPage::done);
    EXPECT_EQ(announced, 0); // nothing after done: no page set, no poll
}

TEST(PermissionsModel, RestartQuitsOnlyWhenTheNewStartWasArranged) {
    Fixture f;
    f.relaunchWorks = false;
    f.model->restart();
    EXPECT_EQ(f.relaunches, 1);
    EXPECT_EQ(f.terminations, 0);
    EXPECT_TRUE(f.model->restartFailed());
    // A later success must also clear the failure shown by the earlier attempt.
    f.relaunchWorks = true;
    f.model->restart();
    EXPECT_EQ(f.terminations, 1);
    EXPECT_FALSE(f.model->restartFailed());
    // Without any relauncher the default services report the failure too.
    World w;
    auto defaults = std::make_shared<Platform::MemoryDefaults>("");
    int quits = 0;
    PermissionsModel bare(w.loop, w.desk->workspace(),
                          PermissionsModel::platformServices(
                              *w.desk, defaults, nullptr, [&] { ++quits; }, w.mode));
    bare.restart();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(bare.restartFailed());
}

TEST(PermissionsModel, ActivationObserverEndsWithTheModel) {
    Fixture f;
    auto& center = f.w.desk->workspace().notificationCenter();
    const auto before = center.observerCount(Platform::Workspace::didActivateApplication);
    f.model.reset();
    // The model holds one observer for this notification. Others may be registered too, so the
    // count is compared with the earlier one instead of with zero.
    EXPECT_EQ(center.observerCount(Platform::Workspace::didActivateApplication), before - 1);
    f.w.activateOwnApp(); // nothing left to call
}

} // namespace PermissionsModelTestFile
