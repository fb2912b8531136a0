#pragma once
#include <optional>
#include <string>

#include "Platform/LoginItems.h"

namespace Platform::Sim {

/// The simulated desktop's login items: a recorded flag. Tests can make the next changes fail or
/// make the system report another status (approval pending, app not found).
class SimLoginItems final : public LoginItems {
  public:
    LoginItemStatus status() const override;
    std::optional<std::string> setEnabled(bool enabled) override;
    void openSystemSettings() override { ++settingsOpened_; }
    /// How often the system's page of login items was shown.
    int settingsOpened() const { return settingsOpened_; }

    /// Whether this app is registered to open at login.
    bool isRegistered() const { return registered_; }
    /// Changes fail with this description until it is cleared.
    void setFailure(std::optional<std::string> failure) { failure_ = std::move(failure); }
    /// The status reported instead of the recorded flag, until cleared (as when the user changes
    /// it in the system's settings, or the system cannot find the app).
    void setReportedStatus(std::optional<LoginItemStatus> status) { reported_ = status; }

  private:
    bool registered_ = false;
    int requests_ = 0;
    std::optional<std::string> failure_;
    std::optional<LoginItemStatus> reported_;
    int settingsOpened_ = 0;
};

} // namespace Platform::Sim
