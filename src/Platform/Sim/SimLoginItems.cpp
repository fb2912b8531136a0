#include "Platform/Sim/SimLoginItems.h"

namespace Platform::Sim {

std::optional<std::string> SimLoginItems::setEnabled(bool enabled) {
    ++changes_;
    if (failure_) return failure_;
    if (!enabled)
        status_ = LoginItemStatus::notRegistered;
    else
        status_ = needsApproval_ ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
    return std::nullopt;
}

} // namespace Platform::Sim
