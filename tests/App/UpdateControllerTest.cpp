/*
 * Checks which values count as an update key and how UpdateController acts when it has no updater.
 * The menu command then brings the app forward and explains itself in an alert, while questions
 * about channels are answered from the defaults store. Store, alert presenter and activation
 * callback are all passed in, so the tests can set or record each of them.
 */
#include <gtest/gtest.h>

#include "App/UpdateController.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Support/MemoryDefaults.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace UpdateControllerTestFile {

using Platform::PlistValue;

TEST(UpdateSupport, OnlyTextWithSomethingBesidesBlanksIsAKey) {
    EXPECT_TRUE(UpdateSupport::isConfigured(PlistValue("abc=")));
    // Blanks around the text do no harm; a value fails only when nothing else is left, or when it
    // is not text at all, like the number 5 below.
    EXPECT_TRUE(UpdateSupport::isConfigured(PlistValue("  k \n")));
    EXPECT_FALSE(UpdateSupport::isConfigured(PlistValue(" \n\t\r ")));
    EXPECT_FALSE(UpdateSupport::isConfigured(PlistValue("")));
    EXPECT_FALSE(UpdateSupport::isConfigured(PlistValue()));
    EXPECT_FALSE(UpdateSupport::isConfigured(PlistValue(int64_t{5})));
}

TEST(UpdateController, WithoutAnUpdaterTheCommandExplainsAfterBringingTheAppForward) {
    auto defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Platform::Sim::ScriptedAlertPresenter alerts;
    std::vector<std::string> events;
    alerts.onShow = [&](const Platform::AlertSpec&) { events.push_back("alert"); };
    UpdateController updates(defaults, alerts, [&] { events.push_back("activate"); });
    // A blank key and a second start leave it as it is.
    updates.start(PlistValue(PlistValue::Dictionary{{UpdateSupport::publicKeyEntry, " \n"}}));
    // This key would be usable, but the first start() has already settled the matter, so
    // hasSigningKey() stays false.
    updates.start(PlistValue(PlistValue::Dictionary{{UpdateSupport::publicKeyEntry, "key"}}));
    EXPECT_FALSE(updates.hasSigningKey());
    EXPECT_FALSE(updates.hasUpdater());
    // The command stays enabled without an updater, since choosing it is how the user gets the
    // explanation.
    EXPECT_TRUE(updates.validateMenuItem());
    // The answer is queued first, because checkForUpdates() shows the alert during the call.
    alerts.answerNext("OK");
    updates.checkForUpdates();
    // Both callbacks write to one list, so this checks their order as well as that each ran once.
    EXPECT_EQ(events, (std::vector<std::string>{"activate", "alert"}));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].message, "Updates are not configured");
    EXPECT_EQ(alerts.shown()[0].informativeText,
              "This copy of Tavrelin does not include an update signing key, so "
              "it cannot check for or install updates.");
    EXPECT_EQ(alerts.shown()[0].buttons, (std::vector<std::string>{"OK"}));
}

TEST(UpdateController, BetaChannelFollowsTheSettingAtEachQuestion) {
    auto defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Platform::Sim::ScriptedAlertPresenter alerts;
    int activations = 0;
    UpdateController updates(defaults, alerts, [&] { ++activations; });
    EXPECT_TRUE(updates.allowedChannels().empty());
    // Nothing is restarted or announced after the change: the setting is read again at each call.
    defaults->set("betaUpdates", true);
    EXPECT_EQ(updates.allowedChannels(), (std::set<std::string>{"beta"}));
    defaults->set("betaUpdates", "yes"); // not a Boolean: off
    EXPECT_TRUE(updates.allowedChannels().empty());
    EXPECT_TRUE(updates.supportsGentleScheduledUpdateReminders());
    updates.willShowUpdate(false);
    EXPECT_EQ(activations, 0);
    updates.willShowUpdate(true);
    EXPECT_EQ(activations, 1);
}

} // namespace UpdateControllerTestFile
