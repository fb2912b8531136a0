#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/DesktopWords.h"
#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Base/PlistValue.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Model/HidingMode.h"
#include "Model/SnapPosition.h"
#include "Platform/LoginItems.h"
#include "Platform/SettingsPane.h"
#include "Setup/SetupBarActions.h"
#include "Setup/SetupFlow.h"

class Preferences;
namespace Platform {
class Defaults;
class Desktop;
class RunLoop;
} // namespace Platform

/// The view model of the Setup window: owns the flow and holds everything the steps edit. Each
/// change is stored at once and pushed to the bars through `SetupBarActions`, so the sample bars
/// and the real bars' settings follow every choice; nothing is saved at the end. Main thread only.
class SetupModel {
  public:
    /// What the model asks of the system, as functions so that it runs without one.
    struct Services {
        std::function<bool()> checkAccessibility;
        std::function<bool()> checkScreenRecording;
        std::function<Platform::LoginItemStatus()> loginStatus;
        /// Registers (true) or unregisters; none on success, else the error's description.
        std::function<std::optional<std::string>(bool)> setLogin;
        /// The one capture after Screen Recording was granted; `done(true)` only when a picture arrived.
        std::function<void(std::function<void(bool captured)> done)> initialCapture;
        /// Opens the Accessibility settings page; false when it could not be opened.
        std::function<bool()> requestAccessibility;
        /// The Screen Recording request; false when a settings page was due and could not be opened.
        std::function<bool()> requestScreenRecording;
        /// The texts that name the desktop, as it says them.
        Platform::DesktopWords words = Platform::DesktopWords::original();
        /// Whether the app's status item has a status area to show in now; none: it has.
        std::function<bool()> statusAreaShown;
        /// The command that starts this program, as a person types it at a terminal.
        std::string startCommand = "tavrelin";
    };

    /// The services of a desktop: its trust check (never trusted while strict is chosen in `mode`,
    /// the app's gate; without one nothing counts as chosen), its capture access, login items and
    /// settings pages, and the capture on `loop`.
    static Services platformServices(Platform::Desktop& desktop, Platform::RunLoop& loop,
                                     std::shared_ptr<Platform::Defaults> standardDefaults,
                                     std::optional<std::string> ownBundleID,
                                     OperatingModePolicy::SharedGate mode = nullptr);

    SetupModel(Preferences& preferences, SetupBarActions bars, Services services);
    SetupModel(const SetupModel&) = delete;
    SetupModel& operator=(const SetupModel&) = delete;

    SetupFlow flow;

    // Published fields; the views read them and write through the setters below.
    Observable<bool> screenRecordingGranted{false};
    Observable<SnapPosition> position;
    Observable<std::vector<SetupDisplay>> displays;
    Observable<SetupPositionTarget> target;
    Observable<bool> showBarOnMain{true};
    Observable<HidingMode> hidingMode{HidingMode::off};
    Observable<bool> fadeUntilHovered{false};
    Observable<bool> glassEffect{true};
    Observable<double> iconSize{48};
    Observable<Platform::LoginItemStatus> loginStatus{Platform::LoginItemStatus::notRegistered};
    Observable<std::optional<std::string>> loginError;
    Observable<bool> betaUpdates{false};
    Observable<bool> experimentalOpen{false};
    /// A settings page the user asked for that could not be opened: the step explains the way.
    Observable<std::optional<Platform::SettingsPane>> unopenedPane;

    void setShowBarOnMain(bool value);
    void setHidingMode(HidingMode value);
    void setFadeUntilHovered(bool value);
    void setGlassEffect(bool value);
    /// Keeps the slider's value; stores it snapped to 32…64 in steps of 4.
    void setIconSize(double value);
    void setBetaUpdates(bool value);
    void setTarget(const SetupPositionTarget& value) { target = value; }

    /// Refreshes the permissions while the permissions step of a normal-mode setup is shown, and
    /// starts the one capture after a Screen Recording grant.
    void poll();
    bool shouldPollPermissions() const;
    bool initialCaptureRunning() const { return initialCaptureRunning_; }

    void reloadDisplays();
    /// The position the picker marks; none when the displays differ (or the target is gone).
    std::optional<SnapPosition> selectedPosition() const;
    void choosePosition(const SnapPosition& p);
    /// The position's name, or "Different for each display".
    std::string positionSummary() const;

    bool openAtLogin() const;
    void setOpenAtLogin(bool on);
    /// Reads the login item's status again (the startup step does when it appears).
    void refreshLoginStatus();

    void requestAccessibility();
    void requestScreenRecording();

    /// The texts that name the desktop, as it says them.
    const Platform::DesktopWords& words() const { return services_.words; }
    /// The last step's note on where Settings is found, as this desktop reaches it now: through the
    /// status item, or by starting the app again where no status area shows the item.
    std::string doneFooter() const;

    /// Calls `changed` after every announcement of the model or its flow.
    [[nodiscard]] std::vector<Platform::ObserverToken> observeAll(const std::function<void()>& changed);

  private:
    void runInitialCaptureIfNeeded(bool granted);

    Preferences& preferences_;
    SetupBarActions bars_;
    Services services_;
    bool initialCaptureRunning_ = false;
    Platform::Lifetime<SetupModel> life_{this};
};
