#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/ObserverToken.h"

namespace Platform {

/// One app's badge as the desktop hears it from the app itself.
struct AppBadge {
    /// The app's location as a file URL ("file:///usr/share/applications/mail.desktop").
    std::string appURL;
    std::string title;
    /// The text to show; absent when the app shows no badge now.
    std::optional<std::string> label;
    bool operator==(const AppBadge&) const = default;
};

/// Badges that apps send to the desktop themselves, on desktops without a system Dock to read them
/// from. Main thread only.
class BadgeSource {
  public:
    virtual ~BadgeSource() = default;
    /// The badges known now, one per app that sent one.
    virtual std::vector<AppBadge> badges() const = 0;
    /// `changed` runs on the main thread after a badge changed, until the token is released.
    [[nodiscard]] virtual ObserverToken observe(std::function<void()> changed) = 0;
};

} // namespace Platform
