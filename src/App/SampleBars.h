#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "Model/SnapPosition.h"
#include "UI/Bar/Coordinator/BarController.h"

class Preferences;
namespace Platform {
class Defaults;
class DefaultsProvider;
} // namespace Platform

/// The example bars the setup flow shows while the user picks a look: made-up apps on every display,
/// over stores of their own in the "com.tavrelin.app.samplebars" suite, so nothing the user set is
/// touched. The controller and its stores are made on the first `show` and dropped with this object.
class SampleBars {
  public:
    static constexpr const char* suiteName = "com.tavrelin.app.samplebars";

    SampleBars(BarController::Services services, Preferences& preferences,
               Platform::DefaultsProvider& provider);
    ~SampleBars();
    SampleBars(const SampleBars&) = delete;
    SampleBars& operator=(const SampleBars&) = delete;

    /// Shows the sample bars at `position`, and at their own position on the displays of `perDisplay`.
    void show(SnapPosition position, const std::map<uint32_t, SnapPosition>& perDisplay = {});
    /// Moves the shown sample bars: every display to `position`, or one display to its own.
    void moveTo(SnapPosition position);
    void moveTo(uint32_t displayID, SnapPosition position);
    /// Stops and drops the sample bars (and their stores).
    void hide();

    BarController* controller();
    const std::shared_ptr<Platform::Defaults>& defaults() const { return defaults_; }
    SnapPosition position() const { return position_; }

  private:
    struct State;

    BarController::Services services_;
    Preferences& preferences_;
    std::shared_ptr<Platform::Defaults> defaults_;
    SnapPosition position_{BarEdge::bottom, BarSpot::middle};
    std::unique_ptr<State> state_;
};
