#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Engine/Actions/GlobalHotKey.h"
#include "Engine/Bar/BarHideStep.h"
#include "Model/BarPanelLayout.h"
#include "Model/HidingMode.h"
#include "Platform/RunLoop.h"
#include "Platform/Screens.h"
#include "UI/Bar/Parts/BarVisibility.h"

class Bar;
class BarFrames;
class BarLooks;
class BarSet;
class PointerWatcher;
class Preferences;
struct BarServices;

/// How the bars get out of the way: auto-hide and hide-when-covered (each bar slides to a strip at
/// its edge and back), fading until hovered, the pointer watcher both run on, and the shortcut that
/// hides every bar. Nothing runs while neither hiding nor fading is on. It keeps each bar's hiding
/// state until the coordinator says the bar closed. Main thread only.
class BarHiding final : public BarVisibility {
  public:
    /// Every argument outlives this part.
    BarHiding(const BarServices& services, const Preferences& preferences, BarSet& bars, BarFrames& frames,
              BarLooks& looks);
    ~BarHiding();
    BarHiding(const BarHiding&) = delete;
    BarHiding& operator=(const BarHiding&) = delete;

    /// The shortcut toggles every bar from now on.
    void start();
    /// The shortcut is off; the pointer is no longer watched.
    void stop();

    // The settings.
    /// Follows the hiding mode and fading as stored: starts or stops watching the pointer, and
    /// re-places every bar the user is not dragging.
    void applyBehavior();
    /// Registers the stored shortcut; false when it is unusable or refused.
    bool applyShortcut();
    /// While paused (the shortcut is being recorded) the bars' own shortcut is off.
    void setShortcutPaused(bool paused) { shortcutPaused_ = paused; }

    // Every bar hidden by the shortcut.
    void setAllBarsHidden(bool hidden);
    bool barsHidden() const override { return allBarsHidden_; }

    // What placing a bar asks.
    /// The bar stands hidden at its edge.
    bool isHidden(const Bar& bar) const override;
    /// The panel frame and content offset the bar takes now, hidden or shown.
    BarPanelLayout desiredLayout(const Bar& bar, const Platform::ScreenInfo& screen) const override;

    // Reasons to look at the pointer again.
    /// Soon, once: a pop-up opened or closed, or a slide ended.
    void requestPointerEvaluation() override;
    /// After each look at the windows: the front app's windows may now cover a bar, or no longer.
    void windowsChanged();

    void barSettled(const Bar& bar) override;
    /// The bar left the set: its hiding state goes with it.
    void barClosed(const Bar& bar);

  private:
    friend struct BarControllerProbe;
    friend struct BarHidingProbe;

    /// What the hiding keeps of one bar.
    struct BarState {
        BarHideMachine machine;
        bool faded = false;
    };

    /// What one evaluation of the pointer reads once for every bar.
    void pointerTick();
    /// Moves one bar's hiding machine and fade on; the time its machine wants to be asked again.
    std::optional<double> tickBar(Bar& bar, const Platform::ScreenInfo& screen,
                                  const BarHideStep::Tick& tick);
    void scheduleDeadline(std::optional<double> deadline, double now);
    bool isSharedEdge(const Bar& bar, const Platform::ScreenInfo& screen) const;
    bool isCovered(const Bar& bar, const Platform::ScreenInfo& screen) const;
    /// Re-reads the front app's windows; whether they changed.
    bool refreshFrontWindows();
    /// Frames (y down) of the frontmost app's on-screen windows of layer 0.
    std::vector<Rect> frontAppWindowFrames() const;
    void setFaded(Bar& bar, bool faded);
    std::unique_ptr<PointerWatcher> makePointerWatcher();
    bool watcherRunning() const;

    /// The bar's state; a bar the hiding has not met yet shows and is not faded.
    const BarState& state(const Bar& bar) const;

    const BarServices& services_;
    const Preferences& preferences_;
    BarSet& bars_;
    BarFrames& frames_;
    BarLooks& looks_;
    std::map<const Bar*, BarState> states_;
    /// The bars' own router, when the owner hands in none.
    std::unique_ptr<GlobalHotKey::Router> ownRouter_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    bool shortcutPaused_ = false;
    bool allBarsHidden_ = false;
    std::unique_ptr<PointerWatcher> watcher_; // made on first use
    Platform::ScopedCancellable deadlineTimer_;
    bool evaluationQueued_ = false;
    std::vector<Rect> frontWindowFrames_;
    Platform::Lifetime<BarHiding> life_{this};
};
