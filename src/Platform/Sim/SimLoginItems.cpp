/*
 * Answers login-item queries from a stored flag, unless a reported status overrides it.
 */
#include "Platform/Sim/SimLoginItems.h"

namespace Platform::Sim {

LoginItemStatus SimLoginItems::status() const {
    if (reported_) return *reported_;
    return registered_ ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> SimLoginItems::setEnabled(bool enabled) {
    ++requests_;
    // A failing change leaves flag and override alone.
    if (failure_) return failure_;
    registered_ = enabled;
    reported_.reset();
    return std::nullopt;
}

} // namespace Platform::Sim
