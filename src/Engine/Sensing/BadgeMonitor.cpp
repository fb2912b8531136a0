/*
 * Reads badge labels on a serial queue and delivers changed ones on the main thread. `update`
 * starts, refreshes or stops the monitor; the timer, Dock events and new pids all lead to `tick`,
 * which copies its inputs, queues the read and match, and posts the result back. `inFlight_` keeps
 * reads from overlapping, and `generation_` makes results from before a `stop` void. `live` reads
 * the Dock on a timer and on events, while `fromSource` relies on pushes alone.
 */
#include "Engine/Sensing/BadgeMonitor.h"

#include "Engine/Sensing/BundleIDCache.h"
#include "Engine/Sensing/DockAXReader.h"
#include "Platform/BadgeSource.h"
#include "Platform/Workspace.h"

#include <utility>

namespace {
constexpr double tickInterval = 2.0;
constexpr double tickTolerance = 0.5;
constexpr double eventCoalescing = 0.3;
} // namespace

std::optional<std::string> BundleIDCache::lookup(const std::string& url) {
    const std::string key = BadgeMatcher::standardizedPath(url);
    if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
    auto answer = resolver_ ? resolver_(key) : std::nullopt;
    // The cache is emptied as a whole when full, which bounds its size without tracking age.
    // Failed lookups are stored too, so an unknown path isn't resolved again until then.
    if (ids_.size() >= maxEntries) ids_.clear();
    ids_.emplace(key, answer);
    return answer;
}

BadgeMonitor::BadgeMonitor(
    Platform::RunLoop& loop, std::function<bool()> isWanted,
    std::function<std::vector<BadgeTarget>()> targets, std::function<std::optional<int32_t>()> dockPID,
    std::function<std::vector<DockItem>(int32_t pid)> read, std::function<void()> stopReading,
    std::function<bool()> mayRead, Platform::SerialQueue& queue,
    std::function<std::optional<std::string>(const std::string& path)> bundleIDResolver)
    : loop_(loop), isWanted_(std::move(isWanted)), targets_(std::move(targets)), dockPID_(std::move(dockPID)),
      read_(std::move(read)), stopReading_(std::move(stopReading)),
      mayRead_(mayRead ? std::move(mayRead) : [] { return false; }), queue_(queue),
      bundleIDs_(std::make_shared<BundleIDCache>(std::move(bundleIDResolver))),
      dockEvents_(loop, eventCoalescing, [this] {
          // Checked again here because the monitor may have stopped during the 0.3 s between the
          // event and this call.
          if (running_) tick();
      }) {}

BadgeMonitor::~BadgeMonitor() = default;

std::unique_ptr<BadgeMonitor> BadgeMonitor::live(Platform::RunLoop& loop, Platform::Workspace& workspace,
                                                 Platform::Accessibility& accessibility,
                                                 std::function<bool()> isWanted,
                                                 std::function<std::vector<BadgeTarget>()> targets,
                                                 std::function<bool()> mayRead) {
    auto reader = DockAXReader::create(loop, accessibility);
    auto dockPID = [&workspace]() -> std::optional<int32_t> {
        for (const auto& app : workspace.runningApplications())
            if (app.bundleID == dockBundleID && !app.isTerminated) return app.pid;
        return std::nullopt;
    };
    // Bundle identifiers of Dock item locations, from the apps the workspace knows at that path.
    auto resolver = [&workspace](const std::string& path) -> std::optional<std::string> {
        for (const auto& app : workspace.runningApplications())
            if (app.bundlePath && BadgeMatcher::standardizedPath(*app.bundlePath) == path)
                return app.bundleID;
        return std::nullopt;
    };
    // Both lambdas share ownership of the reader, so it lives as long as the monitor or a queued
    // read or teardown still holds one of them.
    auto monitor = std::make_unique<BadgeMonitor>(
        loop, std::move(isWanted), std::move(targets), dockPID,
        [reader](int32_t pid) { return reader->read(pid); }, [reader] { reader->teardown(); },
        std::move(mayRead), loop.queue(queueName), resolver);
    // Held weakly because queued work can keep the reader alive after the monitor is gone.
    reader->onEvent = [weak = monitor->life_.weak()] {
        if (auto* self = weak.get()) self->dockEvent();
    };
    return monitor;
}

std::unique_ptr<BadgeMonitor> BadgeMonitor::fromSource(Platform::RunLoop& loop, Platform::BadgeSource& source,
                                                       std::function<bool()> isWanted,
                                                       std::function<std::vector<BadgeTarget>()> targets,
                                                       std::function<bool()> mayRead) {
    // The apps' own badges stand where the Dock's items would: same matching, same labels.
    auto read = [&source](int32_t) {
        std::vector<DockItem> items;
        for (const auto& b : source.badges())
            items.push_back(DockItem{b.title, b.appURL, b.label});
        return items;
    };
    // The constant pid 0 is a placeholder that `read` ignores; with no pid, `tick` would return
    // before reading. No bundle identifier resolver is passed, so matching here rests on location
    // and name.
    auto monitor = std::make_unique<BadgeMonitor>(
        loop, std::move(isWanted), std::move(targets), [] { return std::optional<int32_t>(0); }, read, [] {},
        std::move(mayRead), loop.queue(queueName));
    // Must be set before the first `update`, which decides by it whether to arm the timer.
    monitor->pushed_ = true;
    monitor->sourceToken_ = source.observe([weak = monitor->life_.weak()] {
        if (auto* self = weak.get()) self->dockEvent();
    });
    return monitor;
}

void BadgeMonitor::update() {
    if (!isWanted_()) {
        stop();
        return;
    }
    std::set<int32_t> pids;
    for (const auto& t : targets_())
        pids.insert(t.pid);
    if (running_) {
        // Only the set of pids is compared, so a reordered bar or a second target for the same pid
        // costs no read.
        if (pids != polledPIDs_) {
            polledPIDs_ = std::move(pids);
            tick();
        }
        return;
    }
    running_ = true;
    if (!pushed_)
        timer_ = loop_.timer(tickInterval, tickTolerance, true, [weak = life_.weak()] {
            if (auto* self = weak.get()) self->tick();
        });
    // Recorded before the first read, so the next `update` with the same apps doesn't trigger
    // another one.
    polledPIDs_ = std::move(pids);
    tick();
}

void BadgeMonitor::tick() {
    // Asked on each tick as well, so the timer stops itself when badges become unwanted without a
    // call to `update`.
    if (!isWanted_()) {
        stop();
        return;
    }
    if (inFlight_) {
        // Reads never overlap. Without a timer to catch up, what came meanwhile is read right after.
        if (pushed_) readAgain_ = true;
        return;
    }
    const auto pid = dockPID_();
    if (!pid) return; // no Dock: the badges last delivered stay
    // Fetched here on the main thread and moved into the queue work, which then matches against a
    // fixed snapshot.
    auto targets = targets_();
    inFlight_ = true;
    // Example: a read starts at generation 3, `stop` raises it to 4, and a restart begins a new
    // read. The old result still carries 3 and is dropped, so it neither delivers labels nor
    // clears the new read's `inFlight_`.
    const uint64_t generation = generation_;
    const auto weak = life_.weak();
    // The queue work touches no monitor state: it carries what it needs, so a monitor destroyed
    // meanwhile on the main thread is never reached from the queue.
    queue_.async([weak, &loop = loop_, read = read_, mayRead = mayRead_, cache = bundleIDs_,
                  targets = std::move(targets), pid = *pid, generation] {
        if (weak.expired()) return;
        // Permission is asked at the time of the read. A refusal gives no items, hence an empty
        // map, which clears the badges shown so far.
        const std::vector<DockItem> items = mayRead() ? read(pid) : std::vector<DockItem>{};
        auto map = BadgeMatcher::match(targets, items,
                                       [&cache](const std::string& url) { return cache->lookup(url); });
        loop.post([weak, generation, map = std::move(map)]() mutable {
            auto* self = weak.get();
            if (!self || self->generation_ != generation) return; // overtaken by a stop()
            // Cleared before delivery, so an `onChange` handler that calls `update` can start the
            // next read at once.
            self->inFlight_ = false;
            self->deliver(Badges(map.begin(), map.end()));
            // `onChange` may have destroyed the monitor, so the weak reference is checked again
            // before any member is touched. The flag is reset as it is read, so several pushes
            // during one read cost a single further read.
            if (weak.get() && std::exchange(self->readAgain_, false)) self->tick();
        });
    });
}

void BadgeMonitor::deliver(Badges map) {
    if (map == badges_) return;
    badges_ = std::move(map);
    if (onChange) onChange(badges_);
}

void BadgeMonitor::dockEvent() {
    if (running_) dockEvents_.request();
}

void BadgeMonitor::stop() {
    // Repeated calls while idle end here; otherwise each `update` with badges unwanted would queue
    // another teardown.
    if (!running_ && badges_.empty() && !inFlight_) return;
    running_ = false;
    readAgain_ = false;
    timer_.cancel();
    // A read already on the queue can't be recalled, so its result is made void instead. That also
    // allows `inFlight_` to be cleared now, and a restart needn't wait for the old read.
    ++generation_;
    inFlight_ = false;
    polledPIDs_.clear();
    // The queue is serial: the teardown runs after any read still in progress.
    queue_.async([stopReading = stopReading_] {
        if (stopReading) stopReading();
    });
    // Comes last, so the handler sees a fully stopped monitor and may start it again. An already
    // empty map is not reported.
    if (!badges_.empty()) {
        badges_.clear();
        if (onChange) onChange(badges_);
    }
}
