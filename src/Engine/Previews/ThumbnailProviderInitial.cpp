/*
 * Picks one window or display area to photograph and takes a single picture of it, reporting only
 * whether a picture arrived. The planning step is a pure function of the content list; the capture
 * step chains two bounded waits, one for that list and one for the picture, and plans in between.
 * No provider object or cache is involved: what later steps need travels inside the closures. The
 * capture service and the run loop are held by plain pointer, so both must still exist when the
 * content arrives.
 */
#include <algorithm>
#include <cmath>

#include "Engine/Previews/PreviewLayout.h"
#include "Engine/Previews/ResumeOnce.h"
#include "Engine/Previews/ThumbnailProvider.h"

namespace {
constexpr double kInitialContentTimeout = 30.0;
constexpr double kInitialCaptureTimeout = 120.0;

// Without `own` no app is excluded. The size test also keeps zero out of the divisions in
// `initialCapturePlan`.
bool initialCaptureQualifies(const Platform::CapturableWindow& w, const std::optional<std::string>& own) {
    if (!w.isOnScreen || (w.layer != 0 && w.layer != -1)) return false;
    if (w.frame.width < 100 || w.frame.height < 100) return false;
    if (!w.ownerPID) return false;
    return !own || w.ownerBundleID != own;
}
} // namespace

std::optional<ThumbnailProvider::InitialCapturePlan>
ThumbnailProvider::initialCapturePlan(const Platform::ShareableContent& content,
                                      const std::optional<std::string>& ownBundleID, uint32_t mainDisplayID) {
    for (const auto& w : content.windows) {
        if (!initialCaptureQualifies(w, ownBundleID)) continue;
        // The tighter side decides and 1.0 forbids enlarging. With limits of 200 x 125, a 1600 x
        // 500 window gives min(0.125, 0.25, 1) = 0.125, so 200 x 62.5, rounded up to 200 x 63
        // pixels.
        const double factor = std::min({PreviewLayout::thumbnailMaxWidth / w.frame.width,
                                        PreviewLayout::thumbnailMaxHeight / w.frame.height, 1.0});
        InitialCapturePlan plan;
        plan.windowID = w.windowID;
        plan.pixelWidth = std::max(static_cast<int>(std::ceil(w.frame.width * factor)), 1);
        plan.pixelHeight = std::max(static_cast<int>(std::ceil(w.frame.height * factor)), 1);
        return plan;
    }
    if (content.displays.empty()) return std::nullopt;
    auto display =
        std::find_if(content.displays.begin(), content.displays.end(),
                     [&](const Platform::CapturableDisplay& d) { return d.displayID == mainDisplayID; });
    // The first display stands in when the main one is not listed; the empty check above makes
    // that dereference valid.
    if (display == content.displays.end()) display = content.displays.begin();
    InitialCapturePlan plan;
    plan.displayID = display->displayID;
    plan.sourceRect = Rect{0, 0, std::min(display->frame.width, PreviewLayout::thumbnailMaxWidth),
                           std::min(display->frame.height, PreviewLayout::thumbnailMaxHeight)};
    plan.pixelWidth = static_cast<int>(PreviewLayout::thumbnailMaxWidth);
    plan.pixelHeight = static_cast<int>(PreviewLayout::thumbnailMaxHeight);
    return plan;
}

void ThumbnailProvider::performInitialCapture(Platform::ScreenCapture& capture, Platform::RunLoop& loop,
                                              std::optional<std::string> ownBundleID, uint32_t mainDisplayID,
                                              std::function<void(bool captured)> done) {
    // Copied into the later closures, so `done` outlives this call; an empty `done` is tolerated.
    const auto finish = [done](bool captured) {
        if (done) done(captured);
    };
    if (!capture.hasAccess()) {
        finish(false);
        return;
    }
    Platform::ScreenCapture* service = &capture;
    Platform::RunLoop* mainLoop = &loop;
    withTimeout<Platform::ShareableContent>(
        loop, kInitialContentTimeout,
        [service](std::function<void(std::optional<Platform::ShareableContent>)> resume) {
            service->shareableContent(std::move(resume));
        },
        [service, mainLoop, ownBundleID, mainDisplayID,
         finish](std::optional<Platform::ShareableContent> content) {
            // Missing content and content with nothing to capture both end as an empty plan, hence
            // one failure path.
            const auto plan =
                content ? initialCapturePlan(*content, ownBundleID, mainDisplayID) : std::nullopt;
            if (!plan) {
                finish(false);
                return;
            }
            // This wait starts only once the content is in, so its 120 s come on top of the first
            // 30 s.
            withTimeout<Platform::ImageRef>(
                *mainLoop, kInitialCaptureTimeout,
                [service, plan = *plan](std::function<void(std::optional<Platform::ImageRef>)> resume) {
                    const auto answer = [resume](Platform::ImageRef image) {
                        resume(image ? std::optional<Platform::ImageRef>(std::move(image)) : std::nullopt);
                    };
                    // A plan carries exactly one of the two ids, so without a window id the
                    // display id is set.
                    if (plan.windowID)
                        service->captureWindow(*plan.windowID, plan.pixelWidth, plan.pixelHeight, {}, answer);
                    else
                        service->captureDisplay(*plan.displayID, plan.sourceRect, plan.pixelWidth,
                                                plan.pixelHeight, answer);
                },
                [finish](std::optional<Platform::ImageRef> image) { finish(image && *image); });
        });
}
