/*
 * Walks through the setup steps and keeps the progress in the preferences. `advance` and `goBack`
 * look up the current step in `visibleSteps()`, which depends on the chosen mode, and change it
 * through `moveTo`, which stores the resume mark before telling the listener. On the last step
 * `advance` goes to `finish` instead.
 */
#include "Setup/SetupFlow.h"

#include <algorithm>

#include "Settings/Preferences.h"

namespace {

constexpr const char* resumeOnPermissions = "permissions";

std::optional<std::string> storedFlowText(const Preferences& preferences, const char* key) {
    const auto value = preferences.defaults()->object(key);
    if (const auto* text = value.asString()) return *text;
    return std::nullopt;
}

} // namespace

SetupFlow::SetupFlow(Preferences& preferences) : preferences_(preferences) {
    mode = preferences_.operatingMode();
    // Resuming needs an unfinished setup, the stored mark and a mode that is still normal, since
    // otherwise the permissions step is not visible. The step is set without `moveTo`, as no
    // listener can be attached yet; `saveResume` then clears a mark that no longer applies.
    const bool resume = !preferences_.setupCompleted() &&
                        storedFlowText(preferences_, Preferences::Keys::setupResumeStep) ==
                            std::optional<std::string>(resumeOnPermissions) &&
                        preferences_.operatingMode() == OperatingMode::normal;
    step = resume ? SetupStep::permissions : SetupStep::mode;
    saveResume(step());
}

std::vector<SetupStep> SetupFlow::visibleSteps() const {
    std::vector<SetupStep> steps;
    for (SetupStep s : allSetupSteps)
        if (s != SetupStep::permissions || mode() == OperatingMode::normal) steps.push_back(s);
    return steps;
}

bool SetupFlow::canContinue() const {
    switch (step()) {
    case SetupStep::mode:
        return mode().has_value();
    case SetupStep::permissions:
        return accessibilityGranted();
    default:
        return true;
    }
}

void SetupFlow::chooseMode(OperatingMode chosen) {
    mode = chosen;
    preferences_.setOperatingMode(chosen);
    if (onModeChanged) onModeChanged();
}

void SetupFlow::advance() {
    if (!canContinue()) return;
    if (step() == SetupStep::done) {
        finish();
        return;
    }
    const auto steps = visibleSteps();
    const auto it = std::find(steps.begin(), steps.end(), step());
    // A step that is not in the visible list has no neighbour to go to, so the flow stays put.
    if (it == steps.end() || std::next(it) == steps.end()) return;
    moveTo(*std::next(it));
}

void SetupFlow::goBack() {
    if (step() == SetupStep::mode) return;
    const auto steps = visibleSteps();
    const auto it = std::find(steps.begin(), steps.end(), step());
    if (it == steps.end() || it == steps.begin()) return;
    moveTo(*std::prev(it));
}

void SetupFlow::moveTo(SetupStep next) {
    step = next;
    saveResume(next);
    if (onStepChanged) onStepChanged(next);
}

void SetupFlow::finish() {
    if (step() != SetupStep::done || isFinished()) return;
    // The preferences are written before `isFinished` and `onFinish`, so whoever reacts to those
    // finds setup completed.
    preferences_.setSetupCompleted(true);
    preferences_.setSetupResumeStep(std::nullopt);
    isFinished = true;
    if (onFinish) onFinish();
}

void SetupFlow::saveResume(SetupStep current) {
    const auto stored = storedFlowText(preferences_, Preferences::Keys::setupResumeStep);
    // Tested apart from the text, so that a stored value that is not text is removed too.
    const bool present = !preferences_.defaults()->object(Preferences::Keys::setupResumeStep).isAbsent();
    if (current == SetupStep::permissions) {
        if (stored != std::optional<std::string>(resumeOnPermissions))
            preferences_.setSetupResumeStep(std::string(resumeOnPermissions));
    } else if (present) {
        preferences_.setSetupResumeStep(std::nullopt);
    }
}
