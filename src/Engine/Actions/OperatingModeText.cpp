/*
 * Builds the status menu's mode line. The remark needs an explicit choice of normal, so strict
 * with nothing chosen stays plain "Mode: Strict".
 */
#include "Engine/Actions/OperatingModeText.h"

namespace OperatingModeText {

std::string modeLine(std::optional<OperatingMode> chosen, EffectiveMode effective) {
    std::string line = effective == EffectiveMode::normal ? "Mode: Normal" : "Mode: Strict";
    if (chosen == OperatingMode::normal && effective == EffectiveMode::strict)
        line += " (Accessibility not granted)";
    return line;
}

} // namespace OperatingModeText
