#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPointer>

#include "App/AppCommand.h"
#include "App/AppPlatform.h"
#include "App/BarLifecycle.h"
#include "Base/Lifetime.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/PermissionsPolicy.h"
#include "Model/OperatingMode.h"
#include "Platform/MenuPresenter.h"
#include "Platform/RunLoop.h"

class AboutModel;
class BarControllerBars;
class QtFilePicker;
class SettingsModel;
class SettingsWindowController;
class PermissionsWindowController;
class SetupBars;
class SetupWindowController;
class AboutWindowController;
class AppProcessWatcher;
class BarController;
class BarPositionStore;
class ClickRecordStore;
class EmptyTextWidthWatcher;
class OperatingModeMonitor;
class PinnedAppsStore;
class Preferences;
class QObject;
class QWidget;
class RecentAppsStore;
class SampleBars;
class SmallIconCache;
class UpdateController;
namespace Platform {
class Coalescer;
}

/// The one object that builds and owns the app's object graph for the life of the process: the
/// settings and stores, the real bars and their lifecycle around Setup, the sample bars, the
/// status item with its menu, the permission watch, and the app's own windows. Main thread only.
class AppDelegate {
  public:
    /// Tags of the status menu's items.
    enum MenuTag {
        aboutTag = 1,
        checkForUpdatesTag,
        sendFeedbackTag,
        settingsTag,
        modeLineTag,
        switchToNormalTag,
        permissionsTag,
        accessibilityLineTag,
        accessibilityHintTag,
        screenRecordingLineTag,
        quitTag,
    };
    static constexpr const char* accessibilityHint =
        "Without it, all windows are shown and clicking an icon only activates the app.";
    /// How often the permissions are checked again while the app runs.
    static constexpr double permissionCheckInterval = 2.0;

    explicit AppDelegate(std::unique_ptr<AppPlatform> root);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Called once the event loop runs. With `showSimulatedWorld`, a window that draws the
    /// simulated desktop opens too (when that is the desktop in use).
    void applicationDidFinishLaunching(bool showSimulatedWorld = false);
    /// "Quit Tavrelin": ends the event loop; the process then ends.
    void terminate();

    // Status-menu actions.
    void showAbout();
    /// The About window's link: opened by the desktop's browser; an alert says so when none could.
    void openWebsite(const std::string& url);
    void sendFeedback();
    void openSettings();
    void openModeSettings();
    void openPermissionsFromMenu();
    /// A command of the status menu asked for from outside (our desktop entry's actions, a second
    /// start): done as the menu does it. Permissions… in strict mode shows Settings' Permissions pane,
    /// where the menu has no such line.
    void perform(AppCommand command);
    /// Started again with no command, as a menu or launcher starts it. Where no status area shows
    /// the status item, that is how a person reaches the app: Settings opens (or comes forward).
    /// Where the item shows, nothing opens.
    void startedAgain();
    void openSetup();
    void checkForUpdates();

    // Permission handling.
    void startPermissionHandling();
    void checkForRevokedPermissions();
    void savePolicyFlags();
    bool permissionWindowMayOpen() const;
    /// Shows the Permissions window at `page`, also when it is open already (then on the next turn).
    void openPermissions(PermissionsPage page);
    /// Rebuilds the status menu with the mode and permission lines as they are now.
    void updatePermissionItems();

    /// Shows one of the app's windows in front and makes the app a regular one while it is open.
    void presentWindow(QWidget* window);
    /// When `window` is open already: brings it to the front, and nothing more (no reload, no new
    /// page), so that asking again, however often, costs little. False when it is not open.
    bool bringForwardIfOpen(QWidget* window);
    /// The window is about to close (it is still on the screen).
    void windowClosed(QWidget* window);

    AppPlatform& root() { return *root_; }
    bool hasFinishedLaunching() const { return launched_; }
    Preferences& preferences() { return *preferences_; }
    BarController& barController() { return *barController_; }
    BarLifecycle& barLifecycle() { return *barLifecycle_; }
    SampleBars& sampleBars() { return *sampleBars_; }
    PinnedAppsStore& pinnedStore() { return *pinnedStore_; }
    BarPositionStore& positionStore() { return *positionStore_; }
    OperatingModeMonitor* modeMonitor() { return modeMonitor_.get(); }
    AboutWindowController* aboutWindowController() { return aboutWindowController_.get(); }
    SetupWindowController* setupWindowController() { return setupWindowController_.get(); }
    SettingsWindowController* settingsWindowController() { return settingsWindowController_.get(); }
    SettingsModel* settingsModel() { return settingsModel_.get(); }
    SmallIconCache& smallIcons() { return *smallIcons_; }
    PermissionsWindowController* permissionsWindowController() { return permissionsWindowController_.get(); }
    /// The status menu as it stands (rebuilt each time it opens).
    const Platform::MenuSpec& statusMenu() const { return statusMenu_; }
    /// The app's windows that are open now, in the order they were presented.
    std::vector<QWidget*> openWindows() const;

  private:
    class CloseWatcher;
    Platform::MenuSpec makeStatusMenu() const;
    void chooseStatusItem(int tag);
    bool accessibilityState() const;
    bool screenRecordingState() const;
    /// Asks whether a status area shows the app's icon now, for windows that say where to find it.
    std::function<bool()> statusAreaShown() const;
    std::optional<OperatingMode> chosenMode() const;
    void forceBarPoll();
    /// The app's own icon, for About and Setup.
    QPixmap appIconPixmap() const;
    /// Ctrl+W and Ctrl+Q on one of our windows, once per window.
    void addWindowShortcuts(QWidget* window);
    /// The Setup window closed: the sample bars go, the real bars start, the controller goes later.
    void setupClosed(SetupWindowController* closed);
    /// Makes the Permissions window when it is not made yet and shows it at `page` now.
    void showPermissions(PermissionsPage page);

    std::unique_ptr<AppPlatform> root_;
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<BarPositionStore> positionStore_;
    std::unique_ptr<ClickRecordStore> clickRecords_;
    std::shared_ptr<AppProcessWatcher> processWatcher_;
    std::unique_ptr<RecentAppsStore> recentStore_;
    std::unique_ptr<PinnedAppsStore> pinnedStore_;
    /// The process's one small-icon cache; before the bars and Settings, which hold it too.
    std::shared_ptr<SmallIconCache> smallIcons_;
    std::unique_ptr<BarController> barController_;
    std::unique_ptr<BarLifecycle> barLifecycle_;
    std::unique_ptr<SampleBars> sampleBars_;
    std::unique_ptr<SetupBars> setupBars_;
    std::unique_ptr<SetupWindowController> setupWindowController_;
    std::unique_ptr<PermissionsWindowController> permissionsWindowController_;
    /// The page last asked for while the Permissions window was open, shown on the turn after.
    std::optional<PermissionsPage> askedPermissionsPage_;
    std::unique_ptr<Platform::Coalescer> permissionsPageTurn_;
    std::unique_ptr<BarControllerBars> settingsBars_;
    std::unique_ptr<QtFilePicker> filePicker_;
    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<SettingsWindowController> settingsWindowController_;
    OperatingModePolicy::SharedGate mode_;
    std::unique_ptr<OperatingModeMonitor> modeMonitor_;
    std::unique_ptr<AboutModel> aboutModel_;
    std::unique_ptr<AboutWindowController> aboutWindowController_;
    std::unique_ptr<EmptyTextWidthWatcher> emptyTextWidth_;
    PermissionsPolicy permissionsPolicy_;
    Platform::ScopedCancellable permissionMonitor_;
    Platform::MenuSpec statusMenu_;
    std::map<QWidget*, std::unique_ptr<QObject>> windowCloseObservers_;
    std::vector<QPointer<QWidget>> presentedOrder_;
    bool launched_ = false;
    Platform::Lifetime<AppDelegate> life_{this};
};
