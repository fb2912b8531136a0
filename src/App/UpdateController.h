#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Base/PlistValue.h"
#include "Platform/Defaults.h"
#include "Platform/MenuPresenter.h"

/// Whether a bundle carries a usable update signing key.
namespace UpdateSupport {

/// The information-list entry that holds the update signing key.
inline constexpr const char* publicKeyEntry = "TavrelinUpdatePublicKey";

/// True exactly for text that is not empty once white space and line breaks are trimmed.
bool isConfigured(const Platform::PlistValue& publicKey);

} // namespace UpdateSupport

/// The bridge between the app and an update service. This platform offers no update service, so
/// the app always runs without an updater: "Check for Updates…" stays enabled and explains that
/// updates are not configured. Main thread only.
class UpdateController {
  public:
    /// `defaults` is where "betaUpdates" is read; `activateApp` brings this app to the front.
    UpdateController(std::shared_ptr<Platform::Defaults> defaults, Platform::AlertPresenter& alerts,
                     std::function<void()> activateApp);

    /// Called once at the end of the launch with the main bundle's information dictionary.
    void start(const Platform::PlistValue& bundleInfo);
    /// The "Check for Updates…" command.
    void checkForUpdates();
    bool validateMenuItem() const;
    bool hasUpdater() const { return false; }
    /// Whether `start` found a signing key (even though there is no service to use it with).
    bool hasSigningKey() const { return signingKeyFound_; }

    /// The channels an updater may offer: "beta" while "betaUpdates" is on, read at each question.
    std::set<std::string> allowedChannels() const;
    bool supportsGentleScheduledUpdateReminders() const { return true; }
    /// An updater about to show an update through its standard interface brings the app forward.
    void willShowUpdate(bool handledByStandardInterface);

  private:
    std::shared_ptr<Platform::Defaults> defaults_;
    Platform::AlertPresenter& alerts_;
    std::function<void()> activateApp_;
    bool started_ = false;
    bool signingKeyFound_ = false;
};
