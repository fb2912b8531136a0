#pragma once
#include <optional>
#include <string>

#include "Platform/LoginItems.h"

namespace Platform::Sim {

/// The login items of the simulated desktop: a status that changes with each registration, and
/// failures or an approval step when a test asks for them.
class SimLoginItems final : public LoginItems {
  public:
    LoginItemStatus status() const override { return status_; }
    std::optional<std::string> setEnabled(bool enabled) override;
    void openSystemSettings() override { ++settingsOpened_; }

    /// The status the service reports from now on.
    void setStatus(LoginItemStatus status) { status_ = status; }
    /// Every later change fails with `error` (none: changes work again).
    void setFailure(std::optional<std::string> error) { failure_ = std::move(error); }
    /// A registration that works leaves the item waiting for the user's approval.
    void setNeedsApproval(bool needs) { needsApproval_ = needs; }
    int settingsOpened() const { return settingsOpened_; }
    int changes() const { return changes_; }

  private:
    LoginItemStatus status_ = LoginItemStatus::notRegistered;
    std::optional<std::string> failure_;
    bool needsApproval_ = false;
    int settingsOpened_ = 0;
    int changes_ = 0;
};

} // namespace Platform::Sim
