#pragma once
#include <functional>
#include <vector>

#include "Base/Lifetime.h"
#include "Setup/SetupBarActions.h"

class BarController;
class SampleBars;
namespace Platform {
class Screens;
}

/// What setup asks of the bars, served by the real bars and the sample bars: the positions per
/// display, restyling both, and showing the samples on the appearance step. (Stopping the real
/// bars while setup is open is `BarLifecycle`'s.) Main thread.
class SetupBars {
  public:
    SetupBars(BarController& real, SampleBars& samples, Platform::Screens& screens);
    SetupBars(const SetupBars&) = delete;
    SetupBars& operator=(const SetupBars&) = delete;

    /// The closures for a setup model; each does nothing once this object is gone.
    SetupBarActions actions();

    /// The screens with a display number, in screen order, names made unique, with the real bars'
    /// positions.
    std::vector<SetupDisplay> displays() const;

    /// A position changed (the Settings window reloads its display rows).
    std::function<void()> onDisplaysChanged;
    /// A setting changed (the Settings window reloads its values).
    std::function<void()> onPreferencesChanged;

  private:
    void setPosition(const SnapPosition& p);
    void setDisplayPosition(uint32_t id, const SnapPosition& p);
    void showBarOnMainChanged();
    void applyLook();
    void setSampleBarsVisible(bool visible);

    BarController& real_;
    SampleBars& samples_;
    Platform::Screens& screens_;
    Platform::Lifetime<SetupBars> life_{this};
};
