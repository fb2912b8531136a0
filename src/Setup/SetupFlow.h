#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "Base/Observable.h"
#include "Model/OperatingMode.h"
#include "Setup/SetupStep.h"

class Preferences;

/// The step machine of the Setup window: which step is shown, which mode was chosen, whether the
/// user may go on, and the progress kept so that a setup interrupted by the restart that Screen
/// Recording needs resumes on the permissions step. Draws nothing. Main thread only.
class SetupFlow {
  public:
    explicit SetupFlow(Preferences& preferences);
    SetupFlow(const SetupFlow&) = delete;
    SetupFlow& operator=(const SetupFlow&) = delete;

    Observable<SetupStep> step{SetupStep::mode};
    Observable<std::optional<OperatingMode>> mode;
    Observable<bool> isFinished{false};
    /// Accessibility as last polled by the setup model; gates Continue on the permissions step.
    Observable<bool> accessibilityGranted{false};

    std::function<void()> onModeChanged;
    std::function<void()> onFinish;
    std::function<void(SetupStep)> onStepChanged;

    /// The steps shown and walked: the permissions step only for the normal mode.
    std::vector<SetupStep> visibleSteps() const;
    bool canContinue() const;
    /// Records the mode and stores it, every time (also the same mode again).
    void chooseMode(OperatingMode mode);
    /// Continue: the next visible step, or finishing on the last one.
    void advance();
    void goBack();
    /// Completes setup, once, and only from the last step.
    void finish();

    Preferences& preferences() { return preferences_; }

  private:
    void moveTo(SetupStep next);
    /// Keeps the resume key exactly while the flow stands on the permissions step.
    void saveResume(SetupStep step);

    Preferences& preferences_;
};
