#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Image.h"
#include "Platform/NotificationCenter.h"

namespace Platform {

/// How an app takes part in the desktop: with a Dock icon and menu bar, as an accessory without
/// them, or not at all (background agents).
enum class ActivationPolicy { regular, accessory, prohibited };

/// One running application as the workspace reports it.
struct RunningApp {
    int32_t pid = 0;
    std::optional<std::string> bundleID;
    /// The app bundle's folder ("/Applications/Mail.app").
    std::optional<std::string> bundlePath;
    std::optional<std::string> name;
    /// Seconds since 1970; absent when unknown.
    std::optional<double> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isTerminated = false;
    bool isActive = false;
    bool operator==(const RunningApp&) const = default;
};

/// Options of `Workspace::activate`; they combine as bits.
namespace ActivateOption {
inline constexpr uint32_t none = 0;
inline constexpr uint32_t allWindows = 1;
inline constexpr uint32_t ignoringOtherApps = 2;
} // namespace ActivateOption

/// The running apps and what can be asked of them. Reads are safe from any thread; requests and
/// completions run on the main thread.
///
/// Notifications are posted on `notificationCenter()` on the main thread. For the app
/// notifications the `userInfo` holds the `RunningApp` concerned (as it is after the change);
/// the Space notification carries nothing.
class Workspace {
  public:
    static constexpr const char* didLaunchApplication = "Workspace.didLaunchApplication";
    static constexpr const char* didTerminateApplication = "Workspace.didTerminateApplication";
    static constexpr const char* didActivateApplication = "Workspace.didActivateApplication";
    static constexpr const char* didDeactivateApplication = "Workspace.didDeactivateApplication";
    static constexpr const char* didHideApplication = "Workspace.didHideApplication";
    static constexpr const char* didUnhideApplication = "Workspace.didUnhideApplication";
    /// The current Space of some display changed.
    static constexpr const char* activeSpaceDidChange = "Workspace.activeSpaceDidChange";
    /// The machine woke from sleep.
    static constexpr const char* didWake = "Workspace.didWake";
    /// The app notifications with their payload, for the typed post and observe.
    static constexpr TypedNotification<RunningApp> appLaunched{didLaunchApplication};
    static constexpr TypedNotification<RunningApp> appTerminated{didTerminateApplication};
    static constexpr TypedNotification<RunningApp> appActivated{didActivateApplication};
    static constexpr TypedNotification<RunningApp> appDeactivated{didDeactivateApplication};
    static constexpr TypedNotification<RunningApp> appHidden{didHideApplication};
    static constexpr TypedNotification<RunningApp> appUnhidden{didUnhideApplication};

    using LaunchCompletion = std::function<void(std::optional<int32_t> pid, const std::string& error)>;
    using OpenCompletion = std::function<void(bool ok, const std::string& error)>;

    virtual ~Workspace() = default;

    /// The running apps, in launch order.
    virtual std::vector<RunningApp> runningApplications() const = 0;
    /// The running app with this process id; absent for a process that is not an app.
    virtual std::optional<RunningApp> runningApplication(int32_t pid) const = 0;
    virtual std::optional<RunningApp> frontmostApplication() const = 0;
    /// This process's own id.
    virtual int32_t ownProcessID() const = 0;

    /// Brings the app forward; false when it is not running or refused.
    virtual bool activate(int32_t pid, uint32_t options) = 0;
    virtual bool hide(int32_t pid) = 0;
    virtual bool unhide(int32_t pid) = 0;
    /// Asks the app to quit; it may refuse. True when the request was delivered.
    virtual bool terminate(int32_t pid) = 0;
    virtual bool forceTerminate(int32_t pid) = 0;

    /// Launches (or activates, when running) the app at `appPath`; the completion runs on the main thread.
    virtual void launchApplication(const std::string& appPath, LaunchCompletion completion) = 0;
    /// Opens URLs (files or others) with the app at `appPath`, or with each URL's default app. A
    /// file is always opened as a document: a script, program or desktop entry is never run.
    /// The completion reports failure when no app handles a URL.
    virtual void open(const std::vector<std::string>& urls, const std::optional<std::string>& appPath,
                      OpenCompletion completion) = 0;
    /// Whether some app handles URLs of `scheme` ("mailto"), so "no such app" can be told apart
    /// from a successful open.
    virtual bool hasHandler(const std::string& scheme) const = 0;
    /// Shows the files, selected, in the file manager; false when no file manager could be asked.
    virtual bool revealInFileManager(const std::vector<std::string>& paths) = 0;
    /// The bundle path of the app with this bundle id, running or installed; none when unknown.
    virtual std::optional<std::string> appPath(const std::string& bundleID) const = 0;
    /// The icon of a running app; null when it is not running or shows none.
    virtual ImageRef appIcon(int32_t pid) const = 0;
    /// This app's own icon.
    virtual ImageRef ownAppIcon() const = 0;
    /// This app's own activation policy: regular while one of its windows (Settings, Setup) is
    /// open, an accessory otherwise.
    virtual ActivationPolicy ownActivationPolicy() const = 0;
    virtual void setOwnActivationPolicy(ActivationPolicy policy) = 0;

    virtual NotificationCenter& notificationCenter() = 0;
};

} // namespace Platform
