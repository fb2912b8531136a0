/*
 * Supplies window pictures for the preview cards from a small cache, capturing what is absent or
 * too old. A refresh answers fresh entries at once; for the rest it asks which windows can be
 * captured, then captures each one found, with a time limit on both steps. Closing the previews
 * raises an epoch number that makes answers still on their way worthless, and empties the cache
 * after a delay unless a refresh comes first. The count of requests held by the service is shared
 * and locked, as it may change on any thread, while the cache has no lock.
 */
#include "Engine/Previews/ThumbnailProvider.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Engine/Previews/ResumeOnce.h"

/// The requests the capture service holds. A request ends when the service
/// answers it or lets go of its completion, whichever thread that happens on; a
/// hung service keeps it.
struct ThumbnailProvider::Requests {
    mutable std::mutex lock;
    int count = 0;
    std::multiset<uint32_t> windows; // 0 stands for content queries

    bool tryStart(uint32_t id, bool oncePerWindow) {
        std::lock_guard<std::mutex> guard(lock);
        // Test and entry happen under one lock, so two threads cannot both take the last place.
        // Content queries pass false and may overlap up to the limit.
        if (count >= maxRequestsInFlight || (oncePerWindow && windows.count(id))) return false;
        ++count;
        windows.insert(id);
        return true;
    }
    void finish(uint32_t id) {
        std::lock_guard<std::mutex> guard(lock);
        --count;
        // Erasing through the iterator removes one entry; erasing by value would drop every
        // content query's 0 at once.
        if (auto it = windows.find(id); it != windows.end()) windows.erase(it);
    }
    int inFlight() const {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
};

/// Travels inside the completion handed to the service; ends the request when
/// the last copy of that completion is gone.
struct ThumbnailProvider::RequestTicket {
    RequestTicket(std::shared_ptr<Requests> r, uint32_t i) : requests(std::move(r)), id(i) {}
    // A copied ticket would end its request twice, so completions share one through a shared_ptr.
    RequestTicket(const RequestTicket&) = delete;
    RequestTicket& operator=(const RequestTicket&) = delete;
    ~RequestTicket() { requests->finish(id); }
    std::shared_ptr<Requests> requests;
    uint32_t id;
};

namespace {
int thumbnailPixels(double points, double scale) {
    const double px = std::ceil(points * scale);
    // 62.5 points at scale 1.5 give 93.75 and so 94 pixels. Zero, negative and NaN products give
    // 1, and the cap is applied before the cast so that a huge value cannot overflow int.
    return px >= 1 ? static_cast<int>(std::min(px, 16384.0)) : 1;
}

/// The captured pixels, reported at the size the card shows them.
Platform::ImageRef thumbnailAtPoints(const Platform::ImageRef& captured, Size points) {
    // Works on a copy, leaving the captured image's own size alone; captured must not be null.
    auto copy = std::make_shared<Platform::Image>(*captured);
    copy->pointSize = points;
    return copy;
}
} // namespace

// The request record is shared, because tickets held by the service may outlive the provider.
ThumbnailProvider::ThumbnailProvider(Platform::ScreenCapture& capture, Platform::RunLoop& loop,
                                     Platform::Clock& clock)
    : capture_(capture), loop_(loop), clock_(clock), requests_(std::make_shared<Requests>()) {}

ThumbnailProvider::~ThumbnailProvider() {
    release_.cancel();
}

int ThumbnailProvider::requestsInFlight() const {
    return requests_->inFlight();
}

void ThumbnailProvider::refresh(const std::vector<Target>& targets, double scale, Completion completion) {
    // Without access even cached pictures are not delivered, and a pending release stays in force.
    if (targets.empty() || !capture_.hasAccess()) return;
    // The previews are in use again, so the cache must not be emptied under them.
    cancelPendingRelease();
    std::vector<Target> missing;
    for (const auto& target : targets) {
        auto it = cache_.find(target.windowID);
        // An entry that is too old is captured again but stays in the cache, where cachedImage can
        // still return it meanwhile.
        if (it != cache_.end() && clock_.uptime() - it->second.capturedAt < freshFor) {
            it->second.stamp = ++useCounter_;
            if (completion) completion(target.windowID, it->second.image);
        } else {
            missing.push_back(target);
        }
    }
    if (!missing.empty()) captureBatch(missing, scale, std::move(completion));
}

void ThumbnailProvider::captureBatch(const std::vector<Target>& missing, double scale,
                                     Completion completion) {
    // At the limit the batch is dropped without calling completion; a later refresh has to ask
    // again.
    if (!requests_->tryStart(0, false)) return;
    auto ticket = std::make_shared<RequestTicket>(requests_, 0);
    // Remembered now and compared when the answer arrives, to tell whether the previews were
    // closed in between.
    const int64_t epoch = epoch_;
    const auto weak = self_.weak();
    Platform::ScreenCapture* service = &capture_;
    auto waiter = withTimeout<Platform::ShareableContent>(
        loop_, stepTimeout,
        [service, ticket](std::function<void(std::optional<Platform::ShareableContent>)> resume) {
            // The service's completion carries the ticket, so a time-out answers the waiter but
            // the place stays taken until the service lets its completion go.
            service->shareableContent([ticket, resume](std::optional<Platform::ShareableContent> content) {
                resume(std::move(content));
            });
        },
        [weak, missing, scale, epoch, completion](std::optional<Platform::ShareableContent> content) {
            auto* self = weak.get();
            // No content means the query failed or timed out; the windows then get no picture from
            // this batch.
            if (!self || !content) return;
            ThumbnailProvider* provider = self;
            for (const auto& target : missing) {
                if (provider->epoch_ != epoch) return;
                const bool onScreen = std::any_of(
                    content->windows.begin(), content->windows.end(),
                    [&](const Platform::CapturableWindow& w) { return w.windowID == target.windowID; });
                // Minimized, on another desktop or gone: no picture, silently.
                if (onScreen) provider->captureOne(target, scale, epoch, completion);
            }
        });
    remember(waiter);
}

void ThumbnailProvider::remember(std::weak_ptr<ResumeOnceBase> waiter) {
    // Answered or abandoned waiters are swept out here, so the list does not grow with every
    // capture.
    std::erase_if(waiting_, [](const auto& w) { return w.expired(); });
    waiting_.push_back(std::move(waiter));
}

void ThumbnailProvider::captureOne(const Target& target, double scale, int64_t epoch,
                                   const Completion& completion) {
    // A window whose earlier capture is still held by the service is skipped, as is any window
    // once the limit is reached.
    if (!requests_->tryStart(target.windowID, true)) return;
    auto ticket = std::make_shared<RequestTicket>(requests_, target.windowID);
    const int w = thumbnailPixels(target.pointSize.width, scale);
    const int h = thumbnailPixels(target.pointSize.height, scale);
    const auto weak = self_.weak();
    Platform::ScreenCapture* service = &capture_;
    const uint32_t id = target.windowID;
    auto waiter = withTimeout<Platform::ImageRef>(
        loop_, stepTimeout,
        [service, ticket, id, w, h](std::function<void(std::optional<Platform::ImageRef>)> resume) {
            Platform::WindowCaptureOptions options;
            options.ignoresShadow = true;
            service->captureWindow(id, w, h, options, [ticket, resume](Platform::ImageRef image) {
                // A null image is passed on as no value, the same answer a time-out gives.
                resume(image ? std::optional<Platform::ImageRef>(std::move(image)) : std::nullopt);
            });
        },
        [weak, target, epoch, completion](std::optional<Platform::ImageRef> image) {
            auto* self = weak.get();
            if (!self || !image || !*image) return;
            ThumbnailProvider* provider = self;
            // The previews closed while this capture ran: it belongs to nobody any
            // more.
            if (provider->epoch_ != epoch) return;
            auto picture = thumbnailAtPoints(*image, target.pointSize);
            // Stored before completion runs, so a caller that asks cachedImage from there already
            // finds the new picture.
            provider->store(picture, target.windowID);
            if (completion) completion(target.windowID, picture);
        });
    remember(waiter);
}

Platform::ImageRef ThumbnailProvider::cachedImage(uint32_t windowID) {
    auto it = cache_.find(windowID);
    if (it == cache_.end()) return nullptr;
    // Reading counts as use and protects the entry from eviction, but its age is not checked or
    // renewed.
    it->second.stamp = ++useCounter_;
    return it->second.image;
}

void ThumbnailProvider::prune(const std::set<uint32_t>& keeping) {
    std::erase_if(cache_, [&](const auto& entry) { return !keeping.count(entry.first); });
}

void ThumbnailProvider::previewsClosed() {
    // Raised even though the waiters are cancelled too: the epoch is what callbacks compare before
    // they go on or store a picture.
    ++epoch_;
    // Their answers would be dropped anyway; letting go now frees the callers'
    // completions.
    for (auto& w : waiting_)
        if (auto waiter = w.lock()) waiter->cancel();
    waiting_.clear();
    cancelPendingRelease();
    const auto weak = self_.weak();
    // The delay lets previews that reopen soon find their pictures; refresh cancels it.
    release_ = loop_.postAfter(releaseDelay, [weak] {
        if (auto* self = weak.get()) self->cache_.clear();
    });
}

void ThumbnailProvider::cancelPendingRelease() {
    release_.cancel();
}

void ThumbnailProvider::store(Platform::ImageRef image, uint32_t windowID) {
    if (!image) return;
    const int64_t bytes = byteCost(*image);
    // Replaces any earlier picture of the window and takes the highest stamp, which makes it the
    // last candidate for eviction.
    cache_[windowID] = Entry{std::move(image), bytes, ++useCounter_, clock_.uptime()};
    // Drops the least recently used entries until the total fits. One picture larger than the
    // whole limit is still kept, since the loop stops at a single entry.
    while (totalBytes() > byteLimit && cache_.size() >= 2) {
        auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
            return a.second.stamp < b.second.stamp;
        });
        if (oldest->first == windowID) break;
        cache_.erase(oldest);
    }
}

int64_t ThumbnailProvider::totalBytes() const {
    int64_t sum = 0;
    for (const auto& [id, entry] : cache_)
        sum += entry.bytes;
    return sum;
}

int64_t ThumbnailProvider::byteCost(const Platform::Image& image) {
    // Four bytes per pixel: 400 x 250 costs 400,000. An image without pixel dimensions is costed
    // by its point size.
    if (image.pixelWidth > 0 && image.pixelHeight > 0)
        return static_cast<int64_t>(image.pixelWidth) * static_cast<int64_t>(image.pixelHeight) * 4;
    return static_cast<int64_t>(image.pointSize.width * image.pointSize.height * 4);
}

std::vector<ThumbnailProvider::Target> ThumbnailProvider::targets(const std::vector<PreviewCard>& cards) {
    std::vector<Target> result;
    // The first six cards are taken before any are skipped, so a minimized card among them uses up
    // a place and the seventh does not move up.
    const std::size_t count = std::min<std::size_t>(cards.size(), 6);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& card = cards[i];
        if (card.isMinimized) continue;
        // Skip empty cards before dividing by their size.
        if (!(card.size.width > 0) || !(card.size.height > 0)) continue;
        // A 1000 x 500 window gives 0.25 by height and 0.2 by width, so it becomes 200 x 100; the
        // 1.0 keeps small windows from being enlarged.
        const double f = std::min({125.0 / card.size.height, 200.0 / card.size.width, 1.0});
        const Size scaled{card.size.width * f, card.size.height * f};
        if (!(scaled.width > 0) || !(scaled.height > 0)) continue;
        result.push_back({card.windowID, scaled});
    }
    return result;
}
