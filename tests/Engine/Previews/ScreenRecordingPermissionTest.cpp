/*
 * Checks that a request without access prompts each time but opens the settings only from the
 * second request on, while a request with access opens them without a prompt, using a simulated
 * desktop and an in-memory store for the remembered flag.
 */
#include <gtest/gtest.h>

#include "Engine/Previews/ScreenRecordingPermission.h"
#include "Engine/SimOneDisplay.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/Preferences.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ScreenRecordingPermissionTestFile {

TEST(ScreenRecordingPermission, FirstRequestOnlyPromptsLaterOnesOpenTheSettings) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    Platform::Sim::SimDesktop desk(loop, clock, oneDisplayWorld());
    auto defaults = std::make_shared<Platform::MemoryDefaults>();
    Preferences preferences(defaults);
    int opened = 0;
    // Both calls below share these preferences; the flag stored by the first is what makes the
    // second open the settings.
    const auto request = [&] {
        return ScreenRecordingPermission::request(desk.screenCapture(), preferences, [&] { ++opened; });
    };
    using Actions = ScreenRecordingPermission::RequestActions;
    EXPECT_EQ(request(), (Actions{true, false}));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(defaults->object(Preferences::Keys::screenRecordingRequestedBefore).asBool(), true);
    EXPECT_EQ(request(), (Actions{true, true}));
    EXPECT_EQ(opened, 1);

    // With an empty store no earlier request is remembered, so here the settings can open only
    // because access is granted.
    auto fresh = std::make_shared<Platform::MemoryDefaults>();
    Preferences freshPreferences(fresh);
    desk.setScreenRecordingGranted(true);
    EXPECT_EQ(ScreenRecordingPermission::request(desk.screenCapture(), freshPreferences, [&] { ++opened; }),
              (Actions{false, true}));
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(fresh->object(Preferences::Keys::screenRecordingRequestedBefore).isAbsent())
        << "granted: nothing stored";
}

} // namespace ScreenRecordingPermissionTestFile
