/*
 * Asks a simulated desktop for pictures of windows and displays, and for the list of what can be
 * captured, then checks when and with what each request is answered. Requests return at once and
 * their completions run from the ManualRunLoop, so a test asks, turns or advances the loop, and
 * only then looks. A refusal is also an answer, one with an empty image or no content, which
 * differs from a request that is never answered. How an app's captures behave comes from the
 * scenario or is set by pid while the test runs.
 */
#include <gtest/gtest.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimScreenCaptureTestFile {

using namespace Platform;
using Platform::Sim::SimCaptureBehaviour;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimScreenCapture;

namespace {

// Four apps, one window each, differing only in how their captures behave; a fifth window is
// minimized and so off screen.
const char* captureScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
  "permissions": {"screenRecording": true},
  "apps": [
    {"pid": 10, "bundleID": "com.example.plain", "windows": [
      {"id": 100, "frame": [10, 40, 800, 500], "title": "Plain"},
      {"id": 101, "frame": [20, 40, 300, 300], "title": "Hidden", "minimized": true}]},
    {"pid": 11, "capture": {"mode": "slow", "seconds": 2.5}, "windows": [{"id": 110, "frame": [30, 60, 400, 300]}]},
    {"pid": 12, "capture": "hanging", "windows": [{"id": 120, "frame": [40, 70, 400, 300]}]},
    {"pid": 13, "capture": "failing", "windows": [{"id": 130, "frame": [50, 80, 400, 300]}]}
  ]
})";

// The clock and the loop are declared before the desktop and so outlive it, also when a test
// destroys the desktop early.
struct CaptureWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;

    CaptureWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(captureScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
    }
    ScreenCapture& capture() { return desk->screenCapture(); }

    /// Captures a window; `delivered` tells whether the completion ran by the time asked.
    struct Result {
        // Kept apart from the image because an empty image alone could mean either a refusal or no
        // answer yet.
        bool delivered = false;
        ImageRef image;
    };
    // The completion shares ownership of the result, so an answer that comes late, or never,
    // cannot write to a result that is already gone.
    std::shared_ptr<Result> captureWindow(uint32_t id, int w, int h) {
        auto r = std::make_shared<Result>();
        capture().captureWindow(id, w, h, {}, [r](ImageRef img) {
            r->delivered = true;
            r->image = std::move(img);
        });
        return r;
    }
};

} // namespace

TEST(SimScreenCapture, CapturesAGeneratedPictureAtTheAskedPixelSize) {
    CaptureWorld world;
    // An odd size, unrelated to the window's 800 × 500, shows that the picture follows the request
    // and not the window.
    auto r = world.captureWindow(100, 173, 91);
    EXPECT_FALSE(r->delivered) << "answers arrive on a later turn, never inside the call";
    world.loop.runPending();
    ASSERT_TRUE(r->delivered);
    ASSERT_TRUE(r->image);
    EXPECT_EQ(r->image->pixelWidth, 173);
    EXPECT_EQ(r->image->pixelHeight, 91);
    // One value per pixel with no padding at the row ends: 173 × 91 = 15743. Being fatal, this
    // check also guards the front() below.
    ASSERT_EQ(r->image->argb.size(), 173u * 91u);
    // The corner stays clear of the drawn title: it shows the window's own fill.
    EXPECT_EQ(r->image->argb.front(), SimScreenCapture::fillColour(100));
    // The colour depends on the window id, so a test can tell whose picture it got.
    EXPECT_NE(SimScreenCapture::fillColour(100), SimScreenCapture::fillColour(101));
}

TEST(SimScreenCapture, RefusesEverythingWithoutScreenRecording) {
    CaptureWorld world;
    // Access is taken away on the running desktop, although the scenario granted it.
    world.desk->setScreenRecordingGranted(false);
    EXPECT_FALSE(world.capture().hasAccess());
    EXPECT_FALSE(world.capture().requestAccess()) << "asking shows a prompt; it grants nothing";

    auto r = world.captureWindow(100, 50, 50);
    // The flags tell a refusal from silence, since the content and the image stay empty in both
    // cases.
    bool contentAnswered = false;
    std::optional<ShareableContent> content;
    world.capture().shareableContent([&](std::optional<ShareableContent> c) {
        contentAnswered = true;
        content = std::move(c);
    });
    bool displayAnswered = false;
    ImageRef displayImage;
    world.capture().captureDisplay(1, {0, 0, 200, 125}, 200, 125, [&](ImageRef img) {
        displayAnswered = true;
        displayImage = img;
    });
    // One turn answers all three requests. The lambdas write to locals by reference, so they have
    // to run before the test returns.
    world.loop.runPending();
    EXPECT_TRUE(r->delivered);
    EXPECT_FALSE(r->image);
    EXPECT_TRUE(contentAnswered);
    EXPECT_FALSE(content);
    EXPECT_TRUE(displayAnswered);
    EXPECT_FALSE(displayImage);

    // Granting access again is enough: the same desktop pictures the same window without being
    // rebuilt.
    world.desk->setScreenRecordingGranted(true);
    auto again = world.captureWindow(100, 50, 50);
    world.loop.runPending();
    EXPECT_TRUE(again->image);
}

TEST(SimScreenCapture, ListsOnlyOnScreenWindowsWithTheirOwners) {
    CaptureWorld world;
    std::optional<ShareableContent> content;
    world.capture().shareableContent([&](std::optional<ShareableContent> c) { content = std::move(c); });
    world.loop.runPending();
    ASSERT_TRUE(content);
    std::vector<uint32_t> ids;
    for (const auto& w : content->windows)
        ids.push_back(w.windowID);
    // Windows 100 and 101 belong to the same app, so it is the minimized state and not the owner
    // that keeps 101 out.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 101u), 0) << "a minimized window is not listed";
    auto plain = std::find_if(content->windows.begin(), content->windows.end(),
                              [](const CapturableWindow& w) { return w.windowID == 100; });
    ASSERT_NE(plain, content->windows.end());
    EXPECT_EQ(plain->ownerBundleID, std::optional<std::string>("com.example.plain"));
    EXPECT_EQ(plain->title, std::optional<std::string>("Plain"));
    // The frame comes back just as the scenario gives it, y-down, with no flip.
    EXPECT_EQ(plain->frame, Rect(10, 40, 800, 500));
    ASSERT_EQ(content->displays.size(), 1u);
    EXPECT_EQ(content->displays[0].frame, Rect(0, 0, 1440, 900));

    // The list is a snapshot, so it has to be asked for again after the window is restored.
    world.desk->restoreWindow(101);
    world.capture().shareableContent([&](std::optional<ShareableContent> c) { content = std::move(c); });
    world.loop.runPending();
    EXPECT_TRUE(std::any_of(content->windows.begin(), content->windows.end(),
                            [](const CapturableWindow& w) { return w.windowID == 101; }));
}

TEST(SimScreenCapture, SlowAppsAnswerLateHangingNeverFailingWithoutAPicture) {
    CaptureWorld world;
    auto slow = world.captureWindow(110, 40, 30);
    auto hanging = world.captureWindow(120, 40, 30);
    auto failing = world.captureWindow(130, 40, 30);
    // A single turn is enough for the failing app, whose answer is an empty image. The slow one
    // needs virtual time to pass.
    world.loop.runPending();
    EXPECT_FALSE(slow->delivered);
    EXPECT_TRUE(failing->delivered);
    EXPECT_FALSE(failing->image);

    // The slow app takes 2.5 s. After 2.4 s nothing has come; another 0.2 s makes 2.6 s and the
    // picture is there.
    world.loop.advance(2.4);
    EXPECT_FALSE(slow->delivered);
    world.loop.advance(0.2);
    ASSERT_TRUE(slow->delivered);
    ASSERT_TRUE(slow->image);
    EXPECT_EQ(slow->image->pixelWidth, 40);

    // Ten minutes of virtual time, far beyond any delay in the scenario, still bring no answer.
    world.loop.advance(600);
    EXPECT_FALSE(hanging->delivered);

    // Behaviour changes on command: the hung app recovers.
    world.desk->setCaptureBehaviour(12, SimCaptureBehaviour{});
    // A default behaviour answers on the next turn. The check is made on a new request, not on the
    // one left hanging.
    auto recovered = world.captureWindow(120, 40, 30);
    world.loop.runPending();
    EXPECT_TRUE(recovered->image);
}

TEST(SimScreenCapture, CapturesADisplayCornerAndRefusesARectangleOutsideIt) {
    CaptureWorld world;
    struct Row {
        const char* name;
        uint32_t display;
        Rect source;
        bool pictured;
    };
    // The third row ends at 1300 + 200 = 1500, past the display's 1440, and is refused whole, not
    // cropped. The second shrinks 1440 × 900 to 200 × 125, a factor of 7.2 both ways.
    const Row rows[] = {
        {"top-left corner", 1, {0, 0, 200, 125}, true},
        {"whole display", 1, {0, 0, 1440, 900}, true},
        {"beyond the right edge", 1, {1300, 0, 200, 125}, false},
        {"unknown display", 9, {0, 0, 200, 125}, false},
        {"empty rectangle", 1, {0, 0, 0, 125}, false},
    };
    for (const auto& row : rows) {
        bool answered = false;
        ImageRef image;
        world.capture().captureDisplay(row.display, row.source, 200, 125, [&](ImageRef img) {
            answered = true;
            image = img;
        });
        world.loop.runPending();
        // Refused rows must be answered too, or a caller would wait for ever.
        EXPECT_TRUE(answered) << row.name;
        EXPECT_EQ(static_cast<bool>(image), row.pictured) << row.name;
        if (image) {
            EXPECT_EQ(image->pixelWidth * image->pixelHeight, 200 * 125) << row.name;
        }
    }
}

TEST(SimScreenCapture, AnswerAfterTheDesktopIsGoneIsDropped) {
    CaptureWorld world;
    bool delivered = false;
    // The delay keeps the answer outstanding while the desktop is destroyed. The loop lives on and
    // is advanced past the 1 s, so a leftover timer would show itself.
    world.desk->setCaptureBehaviour(10, {SimCaptureBehaviour::Mode::slow, 1.0});
    world.capture().captureWindow(100, 10, 10, {}, [&](ImageRef) { delivered = true; });
    world.desk.reset();
    world.loop.advance(2);
    EXPECT_FALSE(delivered);
}

TEST(SimScreenCapture, ScenarioRejectsAnUnknownCaptureMode) {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::string error;
    auto desk = SimDesktop::fromScenario(
        R"({"displays": [{"bounds": [0, 0, 800, 600]}], "apps": [{"pid": 5, "capture": "sleepy"}]})", loop,
        clock, &error);
    // An unknown mode fails the whole scenario: no desktop is returned, and the error gives the
    // path to the value.
    EXPECT_FALSE(desk);
    EXPECT_NE(error.find("apps[0].capture"), std::string::npos) << error;
}

} // namespace SimScreenCaptureTestFile
