#include "Engine/Actions/OperatingModeMonitor.h"

OperatingModeMonitor::OperatingModeMonitor(Reader read)
    : read_(read ? std::move(read) : Reader([] { return EffectiveMode::strict; })), last_(read_()) {}

void OperatingModeMonitor::check() {
    const EffectiveMode value = read_();
    if (value == last_) return;
    last_ = value;
    // Copied, so a hook that replaces itself does not destroy the function that is running.
    if (auto hook = onChange) hook(value);
}
