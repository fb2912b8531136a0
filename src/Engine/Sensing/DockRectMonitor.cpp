/*
 * Every cause for a look goes through `scheduleLook()`, which keeps a single pending call to
 * `look()`. That reads the Dock's frame on the serial queue and posts the result back, where
 * `handle()` flips it to y-up coordinates and feeds it to the settler. The settler's outcome
 * either publishes a placement, arms a retry or ends the round. A generation counter, raised by
 * `stop()`, separates results of the current run from those of an earlier one.
 */
#include "Engine/Sensing/DockRectMonitor.h"

#include <cmath>

#include "Engine/Sensing/DockAXReader.h"
#include "Platform/Defaults.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"

namespace {
constexpr double dockRectTimerInterval = 30;
constexpr double dockRectTimerTolerance = 3;
constexpr double dockRectNotificationDelay = 0.3;
constexpr double dockRectConfirmDelay = 0.4;
constexpr double dockRectPointerRetry = 1.0;
// A magnifying Dock grows under the pointer; near it, a read is not trusted.
constexpr double dockRectPointerMargin = 8;
} // namespace

DockRectMonitor::DockRectMonitor(Platform::RunLoop& loop, Platform::SerialQueue& queue,
                                 std::function<bool()> isWanted, Sources sources)
    : loop_(loop), queue_(queue), isWanted_(std::move(isWanted)), sources_(std::move(sources)) {}

std::unique_ptr<DockRectMonitor>
DockRectMonitor::live(Platform::RunLoop& loop, Platform::Workspace& workspace,
                      Platform::Accessibility& accessibility, Platform::Screens& screens,
                      DockDefaults dockDefaults, std::function<Point()> pointer,
                      std::function<bool()> isWanted, std::function<bool()> mayRead) {
    auto reader = DockAXReader::create(loop, accessibility);
    Sources s;
    s.dockPID = [&workspace]() -> std::optional<int32_t> {
        for (const auto& app : workspace.runningApplications())
            if (app.bundleID == "com.apple.dock" && !app.isTerminated) return app.pid;
        return std::nullopt;
    };
    // Without a permission check nothing is ever read, and each look counts as an unreadable Dock.
    s.mayRead = mayRead ? std::move(mayRead) : [] { return false; };
    s.primaryScreenHeight = [&screens]() -> std::optional<double> {
        const auto list = screens.screens();
        if (list.empty()) return std::nullopt;
        return list.front().frame.height;
    };
    s.pointer = std::move(pointer);
    s.magnificationOn = [dockDefaults] {
        const auto domain = dockDefaults ? dockDefaults() : nullptr;
        return domain && domain->boolValue("magnification");
    };
    s.orientation = [dockDefaults]() -> std::string {
        if (const auto domain = dockDefaults ? dockDefaults() : nullptr) {
            const Platform::PlistValue value = domain->object("orientation");
            if (const std::string* text = value.asString()) return *text;
        }
        return "bottom";
    };
    // This closure and the teardown share ownership of the reader, so copies carried by queued
    // work keep it alive even after the monitor is gone.
    s.readListFrame = [reader](int32_t pid) { return reader->readListFrame(pid); };
    s.teardown = [reader] { reader->teardown(); };
    s.triggers = {{&workspace.notificationCenter(), Platform::Workspace::didLaunchApplication},
                  {&workspace.notificationCenter(), Platform::Workspace::didTerminateApplication},
                  {&screens.notificationCenter(), Platform::Screens::didChangeScreenParameters},
                  // The Dock announces its preference changes system-wide: on the desktop's center.
                  {&workspace.notificationCenter(), dockPrefsChanged}};
    auto monitor =
        std::make_unique<DockRectMonitor>(loop, loop.queue(queueName), std::move(isWanted), std::move(s));
    // Hooked up last because it needs the monitor's weak reference; the reader can outlive the
    // monitor, so a strong one would not do.
    reader->onEvent = [weak = monitor->life_.weak()] {
        if (auto* self = weak.get()) self->dockEvent();
    };
    return monitor;
}

void DockRectMonitor::start() {
    if (running_) return;
    running_ = true;
    const auto weak = life_.weak();
    for (const auto& t : sources_.triggers) {
        if (!t.center) continue;
        observers_.push_back(t.center->observe(t.name, nullptr, [weak](const auto&) {
            if (auto* self = weak.get()) self->scheduleLook(dockRectNotificationDelay);
        }));
    }
    timer_ = loop_.timer(dockRectTimerInterval, dockRectTimerTolerance, true, [weak] {
        if (auto* self = weak.get()) self->scheduleLook(0);
    });
    scheduleLook(0);
}

void DockRectMonitor::stop() {
    if (!running_) return;
    running_ = false;
    observers_.clear();
    timer_.cancel();
    pendingLook_.cancel();
    // A read still under way carries the old number and its result is dropped. That result will
    // not clear `inFlight_` either, so it is cleared here; otherwise a restarted monitor would
    // wait for it forever.
    ++generation_;
    inFlight_ = false;
    lookAgain_ = false;
    // A later start has to settle from nothing, without the rectangle accepted in this run.
    settler_ = DockRectSettler{};
    // The queue is serial: the teardown runs after any read still in progress.
    queue_.async([teardown = sources_.teardown] {
        if (teardown) teardown();
    });
    if (placement_) {
        placement_.reset();
        if (onChange) onChange(std::nullopt);
    }
}

void DockRectMonitor::scheduleLook(double after) {
    if (!running_) return;
    // Replacing the pending look folds a burst into one: events at 0, 0.1 and 0.2 s, each asking
    // for a 0.3 s delay, lead to a single look at 0.5 s.
    pendingLook_ = loop_.postAfter(after, [weak = life_.weak()] {
        if (auto* self = weak.get()) self->look();
    });
}

void DockRectMonitor::look() {
    if (!running_) return;
    pendingLook_.cancel(); // it has fired; drop the handle
    if (inFlight_) {
        // One read runs at a time. However many looks arrive meanwhile, they leave one flag and
        // cause one further look.
        lookAgain_ = true;
        return;
    }
    const auto pid = sources_.dockPID ? sources_.dockPID() : std::nullopt;
    if (!pid) {
        // A missing Dock process goes through the settler like any other reading, so the settler
        // decides when the placement is withdrawn.
        handle(std::nullopt);
        return;
    }
    inFlight_ = true;
    const uint64_t generation = generation_;
    const auto weak = life_.weak();
    // The queue work carries what it needs and touches no monitor state.
    queue_.async([weak, &loop = loop_, mayRead = sources_.mayRead, read = sources_.readListFrame, pid = *pid,
                  generation] {
        if (weak.expired()) return;
        std::optional<Rect> raw;
        // Permission is asked at the moment of reading; a refusal yields none, just as a failed
        // read does.
        if (mayRead && mayRead() && read) raw = read(pid);
        loop.post([weak, generation, raw] {
            auto* self = weak.get();
            if (!self) return;
            DockRectMonitor& m = *self;
            if (m.generation_ != generation) return; // overtaken by a stop()
            m.inFlight_ = false;
            m.handle(raw);
            if (m.lookAgain_) {
                m.lookAgain_ = false;
                // This replaces any retry that `handle()` has just armed, since a change was
                // reported while the read was running.
                m.scheduleLook(dockRectNotificationDelay);
            }
        });
    });
}

void DockRectMonitor::handle(const std::optional<Rect>& raw) {
    std::optional<Rect> read;
    const auto height = sources_.primaryScreenHeight ? sources_.primaryScreenHeight() : std::nullopt;
    // Flips y-down to y-up and rounds to whole units. On a primary screen 1080 high, a frame with
    // its top at 1000 and a height of 70 ends at 1070, so its y becomes 10. Without a screen
    // height the reading counts as none.
    if (raw && height)
        read = Rect{std::round(raw->x), std::round(*height - (raw->y + raw->height)), std::round(raw->width),
                    std::round(raw->height)};

    bool pointerOnDock = false;
    if (sources_.magnificationOn && sources_.magnificationOn()) {
        // The accepted rectangle is preferred because the new reading may itself show the
        // magnified Dock.
        const std::optional<Rect> reference = settler_.accepted ? settler_.accepted : read;
        if (reference && sources_.pointer) {
            // With a margin of 8, a Dock from x 400 to 1000 counts as touched from 392 to 1008.
            const Rect grown{reference->x - dockRectPointerMargin, reference->y - dockRectPointerMargin,
                             reference->width + 2 * dockRectPointerMargin,
                             reference->height + 2 * dockRectPointerMargin};
            const Point p = sources_.pointer();
            // Closed on all sides: a pointer on the grown border still counts as on the Dock.
            pointerOnDock =
                p.x >= grown.minX() && p.x <= grown.maxX() && p.y >= grown.minY() && p.y <= grown.maxY();
        }
    }

    const auto outcome = settler_.feed(read, pointerOnDock);
    switch (outcome.kind) {
    case DockRectSettler::Outcome::Kind::accepted:
        // Absence can be accepted too: an outcome without a rectangle clears the placement, and
        // listeners are told in both cases.
        if (outcome.rect) {
            const std::string o = sources_.orientation ? sources_.orientation() : std::string("bottom");
            const BarEdge edge = o == "left"    ? BarEdge::left
                                 : o == "right" ? BarEdge::right
                                                : BarEdge::bottom;
            placement_ = DockPlacement{*outcome.rect, edge};
        } else {
            placement_.reset();
        }
        if (onChange) onChange(placement_);
        break;
    case DockRectSettler::Outcome::Kind::pending:
        // The reading still needs confirming, so another look follows soon instead of waiting for
        // the 30 s timer.
        scheduleLook(dockRectConfirmDelay);
        break;
    case DockRectSettler::Outcome::Kind::waitingForPointer:
        scheduleLook(dockRectPointerRetry);
        break;
    case DockRectSettler::Outcome::Kind::unchanged:
        // No retry is armed here; the next look comes from the timer, a trigger or a Dock event.
        break;
    }
}
