#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Base/Lifetime.h"
#include "Engine/Sensing/SnapshotChange.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"

/// The single pulse that decides when the bars are rebuilt. It takes full looks through the snapshot
/// maker it is given and calls its handler when the relevant part of a look changed or the look was
/// forced. Looks come from an adaptive one-shot timer (1 s while there was activity in the last 30 s,
/// else 3 s), from workspace and screen notifications, and from owners that force a poll. A cheap
/// signature lets timer ticks skip the full look, but never for 10 s or more.
class ChangeMonitor {
  public:
    using SnapshotMaker = std::function<WindowSnapshot()>;
    using Handler = std::function<void(const WindowSnapshot&, bool screensChanged)>;

    static constexpr double activeInterval = 1.0;
    static constexpr double activeTolerance = 0.2;
    static constexpr double idleInterval = 3.0;
    static constexpr double idleTolerance = 0.5;
    static constexpr double idleAfter = 30.0;
    static constexpr double longestSkip = 10.0;
    static constexpr double secondSpacePoll = 0.5;

    /// `appCenter` posts the screen-parameter change; `workspaceCenter` the app launch, termination,
    /// activation and Space change notifications.
    ChangeMonitor(Platform::RunLoop& loop, Platform::Clock& clock, Platform::NotificationCenter& appCenter,
                  Platform::NotificationCenter& workspaceCenter, SnapshotMaker makeSnapshot, Handler handler);
    ~ChangeMonitor();
    ChangeMonitor(const ChangeMonitor&) = delete;
    ChangeMonitor& operator=(const ChangeMonitor&) = delete;

    /// Set by the owner at any time. Without a signature every poll is a full look.
    std::function<int64_t()> quickSignature;
    /// The quick signature of what the last full look saw, when the snapshot maker can tell it:
    /// a look with no signature to compare against then asks for none before it, only this after.
    std::function<std::optional<int64_t>()> lookSignature;
    /// Takes each full look's snapshot once the handler is done with it, so that its storage can
    /// serve the next look.
    std::function<void(WindowSnapshot&&)> lookDone;
    /// Runs at the end of every poll, skipped or not.
    std::function<void()> afterPoll;
    /// Runs once each time `idleAfter` seconds have passed with neither activity nor a look that
    /// reached the handler: a burst of work is over, and what it left behind can be given back. Told
    /// at a timer tick, so it wakes nothing of its own.
    std::function<void()> onQuiet;

    /// Installs the observers and the first timer; no poll of its own. Starting twice keeps one set.
    void start();
    /// Removes the observers and the timer; the last look and the times are kept.
    void stop();
    bool isStarted() const { return started_; }

    /// One look. `force` runs the handler whatever the look shows; `screensChanged` is passed on.
    void poll(bool force, bool screensChanged);
    /// Records activity now; re-arms the pending timer at once when it was not the active interval.
    /// Tells whether it re-armed.
    bool noteActivity();
    /// Forgets the signature and polls unforced: a full look is certain, the handler runs only on change.
    void refresh();
    /// `noteActivity()`, and `refresh()` when that re-armed the timer.
    void wake();
    /// Records work done now that no look brought (a folder read, say): `onQuiet` is told again
    /// once `idleAfter` seconds pass without more. Neither polls nor changes the interval.
    void noteWork();

    std::optional<int64_t> lastSignature;
    double currentInterval() const { return currentInterval_; }

  private:
    void scheduleNext();
    void onScreensChanged();
    void onAppEvent();
    void onSpaceChanged();

    Platform::RunLoop& loop_;
    Platform::Clock& clock_;
    Platform::NotificationCenter& appCenter_;
    Platform::NotificationCenter& workspaceCenter_;
    SnapshotMaker makeSnapshot_;
    Handler handler_;

    std::optional<SnapshotChange::Relevant> lastRelevant_;
    Platform::ScopedCancellable timer_;
    bool started_ = false;
    std::vector<Platform::ObserverToken> observers_;
    double lastFullLook_ = 0;
    double lastActivity_;
    double lastHandled_ = 0;
    bool quietTold_ = false;
    double currentInterval_ = activeInterval;
    // Delayed calls hold this weakly and do nothing once the monitor is gone.
    Platform::Lifetime<ChangeMonitor> life_{this};
};
