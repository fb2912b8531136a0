#pragma once
#include <optional>
#include <string>

namespace Platform {

/// Whether the app starts when the user logs in, as the system's login-item service reports it.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

/// The system's login items for this app. Main thread only.
class LoginItems {
  public:
    virtual ~LoginItems() = default;
    virtual LoginItemStatus status() const = 0;
    /// Registers (true) or unregisters the app; answers the system's description of the failure, or
    /// none when it worked.
    virtual std::optional<std::string> setEnabled(bool enabled) = 0;
    /// Shows the system's own page of login items, where a registration may be approved.
    virtual void openSystemSettings() = 0;
};

} // namespace Platform
