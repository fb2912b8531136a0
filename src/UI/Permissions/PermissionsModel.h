#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Base/DesktopWords.h"
#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/PermissionsPage.h"
#include "Platform/RunLoop.h"
#include "Platform/SettingsPane.h"

namespace Platform {
class Defaults;
class Desktop;
class Relauncher;
class Workspace;
} // namespace Platform

/// The state behind the Permissions window: the page shown, both grants as last read, the offer
/// to restart, and the actions of the page buttons. Created once by the app and kept. Main thread.
class PermissionsModel {
  public:
    struct Services {
        std::function<bool()> checkAccessibility;
        std::function<bool()> checkScreenRecording;
        /// Opens the Accessibility settings page; false when it could not be opened.
        std::function<bool()> requestAccessibility;
        /// The Screen Recording request; false when a settings page was due and could not be opened.
        std::function<bool()> requestScreenRecording;
        /// Arranges a new start of the app after this process ends; false when it could not.
        std::function<bool()> relaunch;
        /// Ends the app.
        std::function<void()> terminate;
        /// The texts that name the desktop, as it says them.
        Platform::DesktopWords words = Platform::DesktopWords::original();
        /// Whether a status area shows the app's icon now; unset counts as shown.
        std::function<bool()> statusAreaShown;
        /// The command that starts this program, as a person types it at a terminal.
        std::string startCommand = "tavrelin";
    };

    /// The services of a desktop (trust check never trusted while strict is chosen in `mode`, the
    /// app's gate; without one nothing counts as chosen), capture access, settings pages, with the
    /// app's relauncher and its way to quit.
    static Services platformServices(Platform::Desktop& desktop,
                                     std::shared_ptr<Platform::Defaults> standardDefaults,
                                     Platform::Relauncher* relauncher, std::function<void()> terminate,
                                     OperatingModePolicy::SharedGate mode = nullptr);

    /// Hears this app's activations on `workspace` (the user returning from the system's settings).
    PermissionsModel(Platform::RunLoop& loop, Platform::Workspace& workspace, Services services);
    PermissionsModel(const PermissionsModel&) = delete;
    PermissionsModel& operator=(const PermissionsModel&) = delete;

    Observable<PermissionsPage> page{PermissionsPage::welcome};
    Observable<bool> accessibilityGranted{false};
    Observable<bool> screenRecordingGranted{false};
    Observable<bool> showRestart{false};
    /// The restart could not be arranged; the app keeps running and says so.
    Observable<bool> restartFailed{false};
    /// A settings page the user asked for that could not be opened: the page explains the way.
    Observable<std::optional<Platform::SettingsPane>> unopenedPane;
    /// The user pressed "Grant Access…" on the Screen Recording page at least once.
    bool openedScreenRecordingSettings = false;

    std::function<void()> onFinish;
    std::function<void()> onDeclineScreenRecording;

    void poll();
    /// The next page and a poll; nothing after the last page.
    void goNext();
    /// Declines Screen Recording and jumps to the last page.
    void continueWithoutPreviews();
    /// The app opens the window at `page`: any pending advance is dropped first.
    void open(PermissionsPage page);
    void cancelAdvance() { advanceWork_.cancel(); }
    bool advancePending() const { return advanceWork_.isActive(); }

    void requestAccessibility();
    /// "Grant Access…" on the Screen Recording page.
    void grantScreenRecording();
    /// "Restart Tavrelin": quits only when the new start was arranged.
    void restart();
    /// This app became active again.
    void applicationDidBecomeActive();

    const Platform::DesktopWords& words() const { return services_.words; }
    /// The last page's subtitle: where the window opens again from, on this desktop as it is now.
    std::string doneSubtitle() const;

    /// Calls `changed` after every announcement of a published field.
    [[nodiscard]] std::vector<Platform::ObserverToken> observeAll(const std::function<void()>& changed);

  private:
    void scheduleAdvance();

    Platform::RunLoop& loop_;
    Services services_;
    Platform::ScopedCancellable advanceWork_;
    Platform::ObserverToken activeObserver_;
    Platform::Lifetime<PermissionsModel> life_{this};
};
