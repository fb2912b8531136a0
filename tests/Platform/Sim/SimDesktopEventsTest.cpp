/*
 * Checks what the simulated desktop tells its listeners when the clock is set, when a scripted
 * timeline plays and when the workspace is asked to open or reveal things. EventsWorld loads one
 * scenario and appends the name of each notification it hears to a single list, so tests can
 * compare the order across several centres. Nothing moves by itself: a test advances the loop or
 * runs what is pending, and then reads the list.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimDesktopEventsTestFile {

using namespace Platform;
using Platform::Sim::SimDesktop;

namespace {

// The timeline events are one second apart, so a test that advances the loop by 1 plays exactly
// one of them. The Dock starts at the bottom with size 64 and moves left, hidden, at 3 s.
const char* eventsScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "menuBarHeight": 24}],
  "dock": {"pid": 50, "orientation": "bottom", "size": 64, "magnification": true},
  "apps": [{"pid": 10, "bundleID": "com.example.mail", "bundlePath": "/Applications/Mail.app"}],
  "installed": [{"bundleID": "com.example.notes", "bundlePath": "/Applications/Notes.app"}],
  "urlHandlers": ["https"],
  "timeline": [{"at": 1, "event": "wake"},
               {"at": 2, "event": "timeZone", "zone": "Asia/Tokyo"},
               {"at": 3, "event": "dockPreferences", "autohide": true, "orientation": "left"}]
})";

// The members are declared in the order they depend on each other: the loop refers to the clock
// and the desktop is given both, so destruction in reverse order takes the desktop down first. The
// observers capture this, so an EventsWorld must stay where it was built.
struct EventsWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::vector<std::string> heard;
    std::vector<ObserverToken> tokens;

    EventsWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(eventsScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
        for (const char* name :
             {SystemEvent::clockChanged, SystemEvent::dayChanged, SystemEvent::timeZoneChanged,
              Workspace::didWake, Screens::didChangeScreenParameters})
            tokens.push_back(desk->systemEvents().observe(
                name, nullptr, [this, name](const Notification&) { heard.push_back(name); }));
        tokens.push_back(desk->distributedNotifications().observe(
            "com.apple.dock.prefchanged", nullptr, [this](const Notification&) { heard.push_back("dock"); }));
    }
    double visibleHeight() { return desk->screens().screens().at(0).visibleFrame.height; }
};

/// Keeps the process's time zone as it was, whatever a test sets.
struct KeepTimeZone {
    // Empty means that TZ was not set at all, which the destructor restores by unsetting it; a set
    // but empty TZ is kept as an empty string.
    std::optional<std::string> saved;
    KeepTimeZone() {
        if (const char* tz = std::getenv("TZ")) saved = tz;
    }
    ~KeepTimeZone() {
        if (saved)
            ::setenv("TZ", saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
};

} // namespace

TEST(SimDesktop, SettingTheWallClockPostsClockAndDayChanges) {
    // Declared before the world, so the zone is put back after the world is gone. UTC is set
    // because a change of day depends on the local zone.
    KeepTimeZone keep;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EventsWorld w;
    const double midnight = 1798761600.0; // 2027-01-01 00:00 UTC
    // This is 01:00 on 1 January. The later setNow gives 00:01 on 2 January, so that one crosses a
    // day and posts both names. Expecting the clock change alone here relies on the virtual clock
    // starting on 1 January too.
    w.clock.setNow(midnight + 3600);
    EXPECT_TRUE(w.heard.empty()) << "delivered on the next turn";
    w.loop.runPending();
    EXPECT_EQ(w.heard, std::vector<std::string>{SystemEvent::clockChanged}) << "the same day";
    w.heard.clear();
    w.clock.setNow(midnight + 86400 + 60);
    w.loop.runPending();
    EXPECT_EQ(w.heard, (std::vector<std::string>{SystemEvent::clockChanged, SystemEvent::dayChanged}));
    w.heard.clear();
    // A whole day passes and midnight is crossed, yet not even dayChanged is heard: these notices
    // follow from setting the clock, not from advancing it.
    w.clock.advance(86400);
    w.loop.runPending();
    EXPECT_TRUE(w.heard.empty()) << "time passing is no clock change";
}

TEST(SimDesktop, TimelinePlaysWakeTimeZoneAndDockPreferences) {
    KeepTimeZone keep;
    EventsWorld w;
    ASSERT_EQ(w.desk->foreignDefaults("com.apple.dock")->object("magnification"), PlistValue(true));
    // This is the height left while the Dock still takes its 64: 900 - 24 - 64 = 812. Once the
    // Dock hides, 876 is expected.
    const double reserved = w.visibleHeight();
    w.desk->start();
    w.loop.advance(1);
    EXPECT_EQ(w.heard, std::vector<std::string>{Workspace::didWake});
    w.loop.advance(1);
    EXPECT_EQ(w.heard.back(), SystemEvent::timeZoneChanged);
    // The event changes TZ for the whole process, which is why this test holds a KeepTimeZone.
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Tokyo");
    w.heard.clear();
    w.loop.advance(1);
    EXPECT_EQ(w.heard, (std::vector<std::string>{Screens::didChangeScreenParameters, "dock"}));
    const auto dock = w.desk->foreignDefaults("com.apple.dock");
    EXPECT_EQ(dock->object("autohide"), PlistValue(true));
    EXPECT_EQ(dock->object("orientation"), PlistValue(std::string("left")));
    EXPECT_EQ(w.visibleHeight(), reserved + 64) << "an auto-hiding Dock reserves no space";
}

TEST(SimDesktop, WorkspaceAnswersPathsIconsHandlersAndOurPolicy) {
    EventsWorld w;
    Workspace& ws = w.desk->workspace();
    EXPECT_EQ(ws.appPath("com.example.mail"), std::optional<std::string>("/Applications/Mail.app"));
    EXPECT_EQ(ws.appPath("com.example.notes"), std::optional<std::string>("/Applications/Notes.app"));
    EXPECT_EQ(ws.appPath("com.example.none"), std::nullopt);
    EXPECT_EQ(ws.appIcon(999), nullptr);
    EXPECT_EQ(ws.ownAppIcon(), ws.ownAppIcon()) << "one picture, the same object each time";

    EXPECT_TRUE(ws.hasHandler("https"));
    EXPECT_FALSE(ws.hasHandler("mailto"));
    // Empty until the callback runs, so comparing with false below also proves that the callback
    // was called.
    std::optional<bool> opened;
    std::string error;
    ws.open({"mailto:someone@example.com"}, std::nullopt, [&](bool ok, const std::string& e) {
        opened = ok;
        error = e;
    });
    w.loop.runPending();
    EXPECT_EQ(opened, false) << "no mail app is a failure, not a success";
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(w.desk->openedURLs().empty());
    // The file path needs no entry among the URL handlers. opened still holds false from the first
    // call, so true can only come from this one.
    ws.open({"https://example.com", "/home/u/notes.txt"}, std::nullopt,
            [&](bool ok, const std::string&) { opened = ok; });
    w.loop.runPending();
    EXPECT_EQ(opened, true);
    EXPECT_EQ(w.desk->openedURLs().size(), 2u);

    EXPECT_TRUE(ws.revealInFileManager({"/home/u/a.txt", "/home/u/b.txt"}));
    // One call is kept as one group, so two files revealed together are a single entry with two
    // paths.
    EXPECT_EQ(w.desk->revealedPaths(),
              (std::vector<std::vector<std::string>>{{"/home/u/a.txt", "/home/u/b.txt"}}));

    EXPECT_EQ(ws.ownActivationPolicy(), ActivationPolicy::accessory);
    ws.setOwnActivationPolicy(ActivationPolicy::regular);
    EXPECT_EQ(ws.runningApplication(ws.ownProcessID())->activationPolicy, ActivationPolicy::regular)
        << "our windows now belong to a regular app of the desktop";
}

} // namespace SimDesktopEventsTestFile
