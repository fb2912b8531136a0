#pragma once
#include <array>
#include <string>

/// The steps of the setup flow, in the order they are walked and compared.
enum class SetupStep { mode, permissions, appearance, startup, done };

inline constexpr std::array<SetupStep, 5> allSetupSteps{
    SetupStep::mode, SetupStep::permissions, SetupStep::appearance, SetupStep::startup, SetupStep::done};

/// The step's name in the step indicator.
inline std::string title(SetupStep step) {
    switch (step) {
    case SetupStep::mode:
        return "Mode";
    case SetupStep::permissions:
        return "Permissions";
    case SetupStep::appearance:
        return "Appearance";
    case SetupStep::startup:
        return "Startup";
    case SetupStep::done:
        return "Done";
    }
    return {};
}
