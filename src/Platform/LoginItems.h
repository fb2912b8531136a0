#pragma once
#include <optional>
#include <string>

namespace Platform {

/// Where opening this app at login stands.
enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

/// Opening this app automatically when the user logs in.
class LoginItems {
  public:
    virtual ~LoginItems() = default;
    virtual LoginItemStatus status() const = 0;
    /// Registers (true) or unregisters (false) this app; none on success, else a description of
    /// what went wrong, for the user.
    virtual std::optional<std::string> setEnabled(bool enabled) = 0;
    /// Shows the system's own page of login items, where a pending registration is approved; a
    /// desktop without such a page does nothing.
    virtual void openSystemSettings() {}
};

/// A desktop without login items: the app is never found there and nothing can be changed.
class UnavailableLoginItems final : public LoginItems {
  public:
    LoginItemStatus status() const override { return LoginItemStatus::notFound; }
    std::optional<std::string> setEnabled(bool) override {
        return std::string("This desktop cannot open apps at login.");
    }
};

} // namespace Platform
