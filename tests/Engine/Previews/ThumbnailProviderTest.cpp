/*
 * Follows window thumbnails from choosing cards to freeing memory, on a clock that moves only when
 * a test advances it. Cards become targets in points; refresh answers from the cache while a
 * picture is fresh and otherwise asks the capture service, whose answer arrives later on the loop,
 * is stored and is handed to the completion. A timeout, the request limit, closing the previews
 * and the byte limit decide whether a picture is requested, delivered or kept. Most tests run on a
 * simulated desktop, one on a service that holds every request. The last two cover the initial
 * capture, which needs no provider.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Engine/Previews/ThumbnailProvider.h"
#include "Engine/SimOneDisplay.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ThumbnailProviderTestFile {

namespace {
using Platform::Sim::SimCaptureBehaviour;

// The provider is built from the desktop, the loop and the clock. Being declared after them, it is
// destroyed before them.
struct ThumbWorld {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    std::unique_ptr<ThumbnailProvider> provider;
    std::map<uint32_t, Platform::ImageRef> got;
    int deliveries = 0;
    int32_t mail = 0, stuck = 0;
    uint32_t letter = 0, draft = 0, stuckWindow = 0;

    ThumbWorld() {
        auto world = oneDisplayWorld();
        // Must be set before the desktop is built from this world; without access refresh does
        // nothing.
        world.screenRecordingGranted = true;
        desk = std::make_unique<Platform::Sim::SimDesktop>(loop, clock, world);
        mail = desk->launchApp(app("com.example.mail", "Mail"));
        letter = desk->openWindow(window(mail, "Letter", {100, 100, 800, 500}));
        draft = desk->openWindow(window(mail, "Draft", {200, 200, 640, 480}));
        // Capture behaviour is set per process, so this window gets its own app: it can hang or
        // lag while Mail keeps answering.
        stuck = desk->launchApp(app("com.example.stuck", "Stuck"));
        stuckWindow = desk->openWindow(window(stuck, "Busy", {300, 300, 400, 400}));
        provider = std::make_unique<ThumbnailProvider>(desk->screenCapture(), loop, clock);
    }
    static Platform::Sim::SimApp app(const char* bundle, const char* name) {
        Platform::Sim::SimApp a;
        a.bundleID = bundle;
        a.name = name;
        return a;
    }
    static Platform::Sim::SimWindow window(int32_t pid, const char* title, Rect frame) {
        Platform::Sim::SimWindow w;
        w.pid = pid;
        w.title = title;
        w.frame = frame;
        return w;
    }
    // Keeps the last picture for each window but counts every delivery, so a repeated answer shows
    // in the count even though the map looks the same.
    ThumbnailProvider::Completion sink() {
        return [this](uint32_t id, Platform::ImageRef image) {
            got[id] = std::move(image);
            ++deliveries;
        };
    }
    void refresh(std::vector<ThumbnailProvider::Target> targets, double scale = 2) {
        provider->refresh(targets, scale, sink());
    }
    int captures() { return desk->screenCapture().captureCount(); }
};
const Size kCard{200, 125};
// Reads the first pixel, so the picture must have at least one.
uint32_t thumbCorner(const Platform::Image& img) {
    return img.argb.front();
}
} // namespace

// A card is scaled by the tighter of two factors and never enlarged: 400 by 100 is halved to 200
// by 50, and 100 by 500 is quartered to 25 by 125. Minimized cards and sizes that are not positive
// give no target at all.
TEST(ThumbnailProvider, TargetsSkipEmptyCardsBeforeScaling) {
    struct Row {
        const char* name;
        PreviewCard card;
        std::optional<Size> want;
    };
    const Row rows[] = {
        {"large window fitted", {1, 9, "a", {1600, 1000}, false}, Size{200, 125}},
        {"wide window fitted by its width", {6, 9, "f", {400, 100}, false}, Size{200, 50}},
        {"tall window fitted by its height", {7, 9, "g", {100, 500}, false}, Size{25, 125}},
        {"small window kept", {2, 9, "b", {100, 50}, false}, Size{100, 50}},
        {"minimized skipped", {3, 9, "c", {800, 600}, true}, std::nullopt},
        {"zero height skipped", {4, 9, "d", {800, 0}, false}, std::nullopt},
        {"negative width skipped", {5, 9, "e", {-10, 300}, false}, std::nullopt},
    };
    for (const auto& r : rows) {
        const auto targets = ThumbnailProvider::targets({r.card});
        if (!r.want) {
            EXPECT_TRUE(targets.empty()) << r.name;
            continue;
        }
        // Stops the test here if the list is empty, since the next lines read its first element.
        ASSERT_EQ(targets.size(), 1u) << r.name;
        EXPECT_EQ(targets[0].windowID, r.card.windowID) << r.name;
        EXPECT_NEAR(targets[0].pointSize.width, r.want->width, 1e-9) << r.name;
        EXPECT_NEAR(targets[0].pointSize.height, r.want->height, 1e-9) << r.name;
    }
    std::vector<PreviewCard> many;
    for (uint32_t i = 1; i <= 8; ++i)
        many.push_back({i, 9, "w", {400, 300}, false});
    EXPECT_EQ(ThumbnailProvider::targets(many).size(), 6u);
    // Only the first six cards are looked at: a minimized one among them leaves five pictures.
    many[0].isMinimized = true;
    // A skipped card is not replaced from further down: window 1 drops out and window 7 does not
    // move up, leaving 2 to 6.
    const auto five = ThumbnailProvider::targets(many);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five.front().windowID, 2u);
    EXPECT_EQ(five.back().windowID, 6u);
}

TEST(ThumbnailProvider, CapturesFromTheSimulatedDesktopAtTheCardsPixelSize) {
    ThumbWorld w;
    // At the default scale of 2 the first card needs 400 by 250 pixels. The second comes to 0.4 of
    // a pixel each way and has to be raised to 1.
    w.refresh({{w.letter, kCard}, {w.draft, {0.2, 0.2}}});
    EXPECT_TRUE(w.got.empty()) << "captures answer later, on the main loop";
    w.loop.runPending();
    ASSERT_EQ(w.got.size(), 2u);
    const auto& pic = *w.got[w.letter];
    EXPECT_EQ(pic.pixelWidth, 400);
    EXPECT_EQ(pic.pixelHeight, 250);
    EXPECT_EQ(pic.pointSize, kCard);
    // The fill colour depends on the window ID, so this shows that the picture belongs to the
    // window asked for.
    EXPECT_EQ(thumbCorner(pic), Platform::Sim::SimScreenCapture::fillColour(w.letter));
    EXPECT_EQ(w.got[w.draft]->pixelWidth, 1) << "a tiny card still gets one pixel";
    // Four bytes a pixel: 400,000 for the letter and 4 for the single pixel of the draft.
    EXPECT_EQ(w.provider->totalBytes(), 400 * 250 * 4 + 4);
    EXPECT_EQ(w.provider->cachedImage(w.letter), w.got[w.letter]);
}

TEST(ThumbnailProvider, FreshPicturesAnswerAtOnceStaleOnesAreCapturedAgain) {
    ThumbWorld w;
    w.refresh({{w.letter, kCard}});
    w.loop.runPending();
    const auto first = w.got[w.letter];
    const int captures = w.captures();
    w.loop.advance(4.9);
    // Emptied so that a picture found afterwards must come from the next refresh. Reading an
    // absent id through the map's index operator adds a null picture, so a missing answer fails
    // the comparison instead of crashing.
    w.got.clear();
    w.refresh({{w.letter, kCard}});
    EXPECT_EQ(w.got[w.letter], first) << "answered inside refresh";
    EXPECT_EQ(w.captures(), captures);
    // The limit itself counts as stale: at 4.9 s the picture was still served from the cache, at
    // exactly 5.0 s it is captured again.
    w.loop.advance(0.1); // now 5.0 s old
    w.got.clear();
    w.refresh({{w.letter, kCard}});
    EXPECT_TRUE(w.got.empty());
    EXPECT_EQ(w.provider->cachedImage(w.letter), first) << "the old picture serves until the new one lands";
    w.loop.runPending();
    ASSERT_TRUE(w.got[w.letter]);
    EXPECT_NE(w.got[w.letter], first);
    EXPECT_EQ(w.captures(), captures + 1);
}

TEST(ThumbnailProvider, HangingOrSlowAppIsAnsweredByTimeOut) {
    ThumbWorld w;
    ASSERT_TRUE(w.desk->setCaptureBehaviour(w.stuck, {SimCaptureBehaviour::Mode::hanging, 0}));
    w.refresh({{w.stuckWindow, kCard}, {w.letter, kCard}});
    w.loop.advance(1.0);
    // A timed-out window gets no callback at all, not even one with a null picture.
    EXPECT_EQ(w.got.count(w.stuckWindow), 0u);
    EXPECT_EQ(w.got.count(w.letter), 1u) << "one hung window does not hold up the others";
    EXPECT_EQ(w.provider->requestsInFlight(), 0);

    // The picture is ready after 2 s, past the timeout. At 1 s the request still occupies a slot;
    // by 2.5 s the late answer has freed it without being delivered or cached.
    ASSERT_TRUE(w.desk->setCaptureBehaviour(w.stuck, {SimCaptureBehaviour::Mode::slow, 2.0}));
    w.refresh({{w.stuckWindow, kCard}});
    w.loop.advance(1.0);
    EXPECT_EQ(w.provider->requestsInFlight(), 1) << "timed out, but the service still works on it";
    w.loop.advance(1.5); // the late picture arrives and is dropped
    EXPECT_EQ(w.got.count(w.stuckWindow), 0u);
    EXPECT_EQ(w.provider->cachedImage(w.stuckWindow), nullptr);
    EXPECT_EQ(w.provider->requestsInFlight(), 0);
}

TEST(ThumbnailProvider, ClosingThePreviewsDropsCapturesInFlight) {
    ThumbWorld w;
    ASSERT_TRUE(w.desk->setCaptureBehaviour(w.mail, {SimCaptureBehaviour::Mode::slow, 0.5}));
    w.refresh({{w.letter, kCard}});
    w.loop.advance(0.2);
    // Closes at 0.2 s, before the picture that is due at 0.5 s. The loop then runs to 0.7 s, so
    // the answer has had time to arrive and be refused.
    w.provider->previewsClosed();
    w.loop.advance(0.5);
    EXPECT_EQ(w.deliveries, 0) << "a picture of the old epoch is neither delivered";
    EXPECT_EQ(w.provider->count(), 0u) << "nor stored";
}

TEST(ThumbnailProvider, ReleasesTheCacheThirtySecondsAfterTheLastPreview) {
    ThumbWorld w;
    w.refresh({{w.letter, kCard}});
    w.loop.runPending();
    w.provider->previewsClosed();
    w.loop.advance(20);
    w.provider->previewsClosed(); // restarts the 30 s
    // The second close at 20 s moves the release from 30 s to 50 s: at 49.9 s the picture is still
    // there, at 50.1 s it is gone.
    w.loop.advance(29.9);
    EXPECT_EQ(w.provider->count(), 1u);
    w.loop.advance(0.2);
    EXPECT_EQ(w.provider->count(), 0u);

    w.refresh({{w.letter, kCard}});
    w.loop.runPending();
    w.provider->previewsClosed();
    w.provider->refresh({}, 2, w.sink()); // no targets: the release stays
    EXPECT_TRUE(w.provider->isReleasePending());
    w.desk->setScreenRecordingGranted(false);
    w.refresh({{w.letter, kCard}}); // no access: nothing at all happens
    EXPECT_TRUE(w.provider->isReleasePending());
    w.desk->setScreenRecordingGranted(true);
    // With access and a real target the release is called off, so the picture outlives the 31 s
    // that follow. No time has passed since it was captured, so the cache can answer this refresh.
    w.refresh({{w.letter, kCard}});
    EXPECT_FALSE(w.provider->isReleasePending());
    w.loop.advance(31);
    EXPECT_EQ(w.provider->count(), 1u);
}

TEST(ThumbnailProvider, EvictsLeastRecentlyUsedDownToTenMebibytes) {
    ThumbWorld w;
    // 1024 × 256 pixels at 4 bytes each are exactly 1 MiB, so the argument is the size of the
    // picture in MiB.
    const auto picture = [](int mib) { return Platform::Image::filled(1024, 256 * mib, {1, 1}, 0); };
    w.provider->store(picture(1), 1);
    w.provider->store(picture(1), 2);
    w.provider->store(picture(1), 3);
    // A plain lookup counts as use and changes the order of eviction, which is now 2, 3, 1.
    w.provider->cachedImage(1); // 1 is now the most recently used
    // Brings the total to 12 MiB. Dropping 2 and then 3 leaves 10, and exactly 10 is within the
    // limit, so 1 stays.
    w.provider->store(picture(9), 4);
    EXPECT_EQ(w.provider->totalBytes(), 10 * 1024 * 1024);
    EXPECT_NE(w.provider->cachedImage(1), nullptr);
    EXPECT_EQ(w.provider->cachedImage(2), nullptr);
    EXPECT_EQ(w.provider->cachedImage(3), nullptr);
    // The newest picture is not evicted even though it exceeds the limit by itself; everything
    // older goes.
    w.provider->store(picture(11), 5);
    EXPECT_EQ(w.provider->count(), 1u) << "a picture over the limit stays alone";
    // Pruning with an empty list of windows empties the cache, including the oversized picture.
    w.provider->prune({});
    EXPECT_EQ(w.provider->count(), 0u);
    // An image without pixels is charged by its point size: 10.5 × 2 × 4 = 84 bytes.
    EXPECT_EQ(ThumbnailProvider::byteCost(*Platform::Image::filled(0, 0, {10.5, 2}, 0)), 84);
}

namespace {
/// A capture service that holds every request and answers none, like a hung
/// system service.
struct HoldingCapture final : Platform::ScreenCapture {
    Platform::ShareableContent content;
    std::vector<ImageCompletion> held;
    bool hasAccess() const override { return true; }
    bool requestAccess() override { return true; }
    // The window list is answered at once, so the pictures are the only requests that can pile up.
    void shareableContent(ContentCompletion completion) override { completion(content); }
    void captureWindow(uint32_t, int, int, Platform::WindowCaptureOptions, ImageCompletion c) override {
        // Keeping the completion alive is what keeps the request in flight; it is stored and never
        // called.
        held.push_back(std::move(c));
    }
    void captureDisplay(uint32_t, Rect, int, int, ImageCompletion c) override {
        held.push_back(std::move(c));
    }
};
} // namespace

TEST(ThumbnailProvider, HungServiceCannotPileUpRequests) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop(clock);
    HoldingCapture service;
    // Every window asked for below must be listed in the content, and twenty are enough to go past
    // the request limit.
    for (uint32_t id = 1; id <= 20; ++id) {
        Platform::CapturableWindow w;
        w.windowID = id;
        w.frame = {0, 0, 100, 100};
        service.content.windows.push_back(w);
    }
    ThumbnailProvider provider(service, loop, clock);
    int delivered = 0;
    // The full second after each refresh lets its requests time out, while the service still holds
    // their completions.
    const auto hover = [&](uint32_t from, uint32_t to) {
        std::vector<ThumbnailProvider::Target> targets;
        for (uint32_t id = from; id <= to; ++id)
            targets.push_back({id, kCard});
        provider.refresh(targets, 2, [&](uint32_t, Platform::ImageRef) { ++delivered; });
        loop.advance(1.0);
    };
    hover(1, 6);
    hover(1, 6); // the same hung windows are not asked again
    EXPECT_EQ(service.held.size(), 6u);
    // Fourteen more windows are asked for, but requests stop at the limit: those that timed out
    // still take up their slots.
    hover(7, 20);
    EXPECT_EQ(provider.requestsInFlight(), ThumbnailProvider::maxRequestsInFlight);
    EXPECT_EQ(service.held.size(), size_t(ThumbnailProvider::maxRequestsInFlight));
    EXPECT_EQ(delivered, 0);
    // Destroys the completions without calling them. That alone must give the slots back, or a
    // service that drops requests would block captures for good.
    service.held.clear(); // the service gives up on them
    EXPECT_EQ(provider.requestsInFlight(), 0);
    hover(13, 14);
    // Both windows reach the service now that slots are free; the list was emptied, so it holds
    // these two alone.
    EXPECT_EQ(service.held.size(), 2u);
}

TEST(ThumbnailProvider, InitialCapturePicksAnotherAppsWindowElseTheMainDisplaysCorner) {
    // The defaults describe a window that qualifies by layer and owner, so each row spells out
    // only what differs.
    const auto win = [](uint32_t id, Rect frame, int layer = 0,
                        std::optional<std::string> bundle = "com.other") {
        Platform::CapturableWindow w;
        w.windowID = id;
        w.frame = frame;
        w.layer = layer;
        w.ownerPID = 5;
        w.ownerBundleID = std::move(bundle);
        return w;
    };
    // The main display, 1, is listed second, so choosing it shows that the ID decides and not the
    // position.
    const std::vector<Platform::CapturableDisplay> displays = {{2, {0, 0, 1920, 1080}},
                                                               {1, {0, 0, 150, 100}}};
    struct Row {
        const char* name;
        std::vector<Platform::CapturableWindow> windows;
        std::optional<ThumbnailProvider::InitialCapturePlan> want;
    };
    using Plan = ThumbnailProvider::InitialCapturePlan;
    // A width of 99 is too narrow while 100 is accepted, and layer 3 is skipped while -1 is not.
    // Pixel sizes round up: 100 by 400 scales to 31.25 by 125 and becomes 32 by 125. For a display
    // the captured corner is cut to what exists, here 150 by 100, but the picture keeps its 200 by
    // 125.
    const Row rows[] = {
        {"large window shrinks", {win(7, {0, 0, 1600, 1000})}, Plan{7, std::nullopt, {}, 200, 125}},
        {"small window is never enlarged", {win(7, {0, 0, 150, 120})}, Plan{7, std::nullopt, {}, 150, 120}},
        {"tall window", {win(7, {0, 0, 100, 400})}, Plan{7, std::nullopt, {}, 32, 125}},
        {"narrow, floating and own windows are skipped",
         {win(3, {0, 0, 99, 500}), win(4, {0, 0, 500, 500}, 3),
          win(5, {0, 0, 500, 500}, 0, "com.tavrelin.app"), win(6, {0, 0, 500, 500}, -1)},
         Plan{6, std::nullopt, {}, 125, 125}},
        {"nothing qualifies: the main display's corner",
         {win(5, {0, 0, 500, 500}, 0, "com.tavrelin.app")},
         Plan{std::nullopt, 1, {0, 0, 150, 100}, 200, 125}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ThumbnailProvider::initialCapturePlan({r.windows, displays}, "com.tavrelin.app", 1), r.want)
            << r.name;
    EXPECT_EQ(ThumbnailProvider::initialCapturePlan({{}, displays}, std::nullopt, 9)->displayID, 2u)
        << "main display not listed: the first one";
    // With neither windows nor displays there is nothing to capture, so no plan is made.
    EXPECT_EQ(ThumbnailProvider::initialCapturePlan({{}, {}}, std::nullopt, 1), std::nullopt);
}

TEST(ThumbnailProvider, InitialCaptureReportsFailureAsFailure) {
    ThumbWorld w;
    // Collects every report in order, so a second report for the same capture would show as an
    // extra entry.
    std::vector<bool> results;
    const auto run = [&] {
        ThumbnailProvider::performInitialCapture(w.desk->screenCapture(), w.loop, "com.tavrelin.app", 1,
                                                 [&](bool ok) { results.push_back(ok); });
    };
    run();
    w.loop.runPending();
    EXPECT_EQ(results, (std::vector<bool>{true}));

    // Removes Mail's windows, leaving the slow app's window as the one candidate; otherwise a
    // quick picture would be taken instead.
    w.desk->quitApp(w.mail);
    ASSERT_TRUE(w.desk->setCaptureBehaviour(w.stuck, {SimCaptureBehaviour::Mode::slow, 200}));
    run();
    // Nothing is reported at 119 s. The failure comes by 120.5 s, long before the picture that
    // would take 200 s.
    w.loop.advance(119);
    EXPECT_EQ(results.size(), 1u);
    w.loop.advance(1.5);
    EXPECT_EQ(results, (std::vector<bool>{true, false})) << "no picture within 120 s";

    w.desk->setScreenRecordingGranted(false);
    run();
    // The loop is not run after the last call: a refusal for lack of access is reported before the
    // call returns.
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
}

} // namespace ThumbnailProviderTestFile
