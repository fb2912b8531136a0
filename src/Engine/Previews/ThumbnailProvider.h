#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Engine/Previews/PreviewCard.h"
#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/ScreenCapture.h"

class ResumeOnceBase;

/// Window pictures for the preview cards: captured at exactly the card's pixel
/// size, every step bounded by a time-out, kept in a memory cache of at most 10
/// MiB (least recently used out), and answered again from the cache while
/// younger than 5 s. A capture epoch voids every capture still running when the
/// previews close; the cache is dropped 30 s after that unless a preview opens
/// again. Main thread only; pictures arrive through the completion on the main
/// loop.
class ThumbnailProvider {
  public:
    struct Target {
        uint32_t windowID = 0;
        Size pointSize; // the size the picture is shown at
        bool operator==(const Target&) const = default;
    };
    /// Called once per picture delivered, on the main loop.
    using Completion = std::function<void(uint32_t windowID, Platform::ImageRef image)>;

    static constexpr double freshFor = 5.0;
    static constexpr double stepTimeout = 1.0;
    static constexpr double releaseDelay = 30.0;
    static constexpr int64_t byteLimit = 10 * 1024 * 1024;
    /// Requests the capture service has not answered yet, timed out or not. A
    /// hung app's windows take one place each and are not asked again until they
    /// answer, so hovering it again and again cannot pile up requests.
    static constexpr int maxRequestsInFlight = 12;

    ThumbnailProvider(Platform::ScreenCapture& capture, Platform::RunLoop& loop, Platform::Clock& clock);
    ~ThumbnailProvider();
    ThumbnailProvider(const ThumbnailProvider&) = delete;
    ThumbnailProvider& operator=(const ThumbnailProvider&) = delete;

    /// Fresh cached pictures are answered at once, inside this call; the others
    /// are captured. Without Screen Recording access, or without targets, nothing
    /// happens at all.
    void refresh(const std::vector<Target>& targets, double scale, Completion completion);
    /// The cached picture of any age (it becomes the most recently used), or
    /// null.
    Platform::ImageRef cachedImage(uint32_t windowID);
    /// Drops every picture whose window is not in `keeping`.
    void prune(const std::set<uint32_t>& keeping);
    /// Voids the captures in flight and drops the cache in 30 s unless cancelled.
    void previewsClosed();
    void cancelPendingRelease();
    /// Inserts or replaces a picture and evicts the least recently used down to
    /// the limit (a single picture over the limit stays alone).
    void store(Platform::ImageRef image, uint32_t windowID);

    int64_t totalBytes() const;
    /// 4 bytes per pixel, or per point when the picture has no pixels.
    static int64_t byteCost(const Platform::Image& image);
    /// The windows a preview asks pictures of: of its first six cards, those neither minimized nor
    /// empty, fitted into 200 x 125 pt and never enlarged.
    static std::vector<Target> targets(const std::vector<PreviewCard>& cards);

    std::size_t count() const { return cache_.size(); }
    bool isReleasePending() const { return release_.isActive(); }
    int64_t epoch() const { return epoch_; }
    int requestsInFlight() const;

    /// What the one-time capture after Screen Recording was granted takes:
    /// another app's window, fitted into 200 x 125 points, else the top left of
    /// the main display.
    struct InitialCapturePlan {
        std::optional<uint32_t> windowID;
        std::optional<uint32_t> displayID;
        Rect sourceRect; // display capture only: points of the display, y down
        int pixelWidth = 0;
        int pixelHeight = 0;
        bool operator==(const InitialCapturePlan&) const = default;
    };
    static std::optional<InitialCapturePlan> initialCapturePlan(const Platform::ShareableContent& content,
                                                                const std::optional<std::string>& ownBundleID,
                                                                uint32_t mainDisplayID);
    /// One real capture, so the system registers the app as capturing; the
    /// picture is thrown away. `done(true)` only when a picture arrived; no
    /// access, no content within 30 s, nothing to capture or no picture within
    /// 120 s answer false. May be started from the main loop only.
    static void performInitialCapture(Platform::ScreenCapture& capture, Platform::RunLoop& loop,
                                      std::optional<std::string> ownBundleID, uint32_t mainDisplayID,
                                      std::function<void(bool captured)> done);

  private:
    struct Entry {
        Platform::ImageRef image;
        int64_t bytes = 0;
        int64_t stamp = 0;
        double capturedAt = 0;
    };
    struct Requests; // the service's unanswered requests
    struct RequestTicket;
    /// Keeps `waiter` to be cancelled when the previews close.
    void remember(std::weak_ptr<ResumeOnceBase> waiter);
    void captureBatch(const std::vector<Target>& missing, double scale, Completion completion);
    void captureOne(const Target& target, double scale, int64_t epoch, const Completion& completion);

    Platform::ScreenCapture& capture_;
    Platform::RunLoop& loop_;
    Platform::Clock& clock_;
    std::map<uint32_t, Entry> cache_;
    int64_t useCounter_ = 0;
    Platform::ScopedCancellable release_;
    int64_t epoch_ = 0;
    std::shared_ptr<Requests> requests_;
    std::vector<std::weak_ptr<ResumeOnceBase>> waiting_;
    Platform::Lifetime<ThumbnailProvider> self_{this};
};
