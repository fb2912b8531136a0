#pragma once
#include <optional>
#include <string>

#include "Model/EffectiveMode.h"
#include "Model/OperatingMode.h"

/// Texts of the status menu about the operating mode.
namespace OperatingModeText {

/// "Mode: Normal" or "Mode: Strict", with " (Accessibility not granted)" when normal was chosen
/// but strict is in force.
std::string modeLine(std::optional<OperatingMode> chosen, EffectiveMode effective);

} // namespace OperatingModeText
