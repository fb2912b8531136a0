/*
 * Wires the app together and runs its windows, status menu and permission checks. The constructor
 * builds the stores and the bars over one `AppPlatform`; `applicationDidFinishLaunching` then
 * starts the desktop, the status item, the bars, the permission checks and the updates, in that
 * order. Commands from the menu, from `perform` and from the windows end in the same show and open
 * methods. The four windows are shown through `presentWindow`, whose close watchers lead to
 * `windowClosed`. Many callbacks hold a weak handle from `life_` and do nothing once the delegate
 * is gone.
 */
#include "App/AppDelegate.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPixmap>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

#include "App/About/AboutText.h"
#include "App/About/FeedbackMail.h"
#include "App/AppLog.h"
#include "App/MainBundle.h"
#include "App/SampleBars.h"
#include "App/SetupBars.h"
#include "App/UpdateController.h"
#include "Engine/Actions/OperatingModeMonitor.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/OperatingModeText.h"
#include "Engine/Icons/IconImage.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/AppProcessWatcher.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/Support/Coalescer.h"
#include "Platform/SystemEvents.h"
#include "Platform/SystemLocations.h"
#include "Platform/Workspace.h"
#include "Settings/BarPositionStore.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupWindowController.h"
#include "UI/About/AboutModel.h"
#include "UI/About/AboutWindowController.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/EmptyTextWidthWatcher.h"
#include "UI/Icons/QtIconGlyphs.h"
#include "UI/Permissions/PermissionsModel.h"
#include "UI/Permissions/PermissionsWindowController.h"
#include "UI/Settings/BarControllerBars.h"
#include "UI/Settings/QtFilePicker.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"

namespace {

constexpr const char* ownBundleID = "com.tavrelin.app";

} // namespace

/// Tells the delegate that one of its windows is about to close, once, while it is still shown.
class AppDelegate::CloseWatcher final : public QObject {
  public:
    CloseWatcher(QWidget* window, std::function<void(QWidget*)> onClose)
        : window_(window), onClose_(std::move(onClose)) {
        // Qt drops an event filter when the filter object is destroyed, so removing the watcher is
        // enough to stop watching.
        window_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            // Copied first: the delegate drops this watcher from the callback.
            auto onClose = onClose_;
            QWidget* window = window_;
            onClose(window);
        }
        // The event is passed on, so the window handles its close as it would without a watcher.
        return false;
    }

  private:
    QWidget* window_;
    std::function<void(QWidget*)> onClose_;
};

// The order of construction is an order of dependency: the recent apps store takes the process
// watcher, the bar controller takes the stores, and the Setup bars take both kinds of bars. The
// destructor relies on the same order in reverse.
AppDelegate::AppDelegate(std::unique_ptr<AppPlatform> root) : root_(std::move(root)) {
    auto& desktop = root_->desktop();
    auto& workspace = desktop.workspace();
    auto standard = root_->defaults().standard();
    auto& center = root_->notificationCenter();

    updates_ = std::make_unique<UpdateController>(standard, root_->alertPresenter(), [this] {
        root_->desktop().workspace().activate(root_->desktop().workspace().ownProcessID(),
                                              Platform::ActivateOption::ignoringOtherApps);
    });
    preferences_ = std::make_unique<Preferences>(standard);
    // The one gate before every use of Accessibility: the stored choice and the desktop's trust.
    Platform::Accessibility* ax = &desktop.accessibility();
    // Both parts are functions that read the current value when called, not values taken at this
    // point. The bars, Setup and the permissions window are given this same gate, so they judge by
    // one rule.
    mode_ = std::make_shared<const OperatingModePolicy::Gate>(
        [standard] { return OperatingModePolicy::chosenIn(*standard); },
        [ax] { return ax->isProcessTrusted(); });
    positionStore_ = std::make_unique<BarPositionStore>(standard, &center);
    clickRecords_ = std::make_unique<ClickRecordStore>(workspace);
    processWatcher_ = std::make_shared<AppProcessWatcher>(
        std::string(ownBundleID), AppProcessWatcher::systemList(workspace),
        AppProcessWatcher::systemSource(desktop.processExitWatcher()));
    recentStore_ = std::make_unique<RecentAppsStore>(standard, std::string(ownBundleID), workspace,
                                                     desktop.fileSystem(), root_->clock(), processWatcher_);
    pinnedStore_ = std::make_unique<PinnedAppsStore>(standard, center, std::string(ownBundleID));

    // The real bars and the sample bars are both built from this one `services`, so it has to be
    // complete before the first of them is made.
    BarController::Services services;
    services.loop = &root_->runLoop();
    services.clock = &root_->clock();
    services.desktop = &desktop;
    services.fileSystem = &desktop.fileSystem();
    services.panels = &desktop.panelHost();
    services.pointer = &desktop.pointer();
    services.animator = &root_->animator();
    services.menus = &root_->menuPresenter();
    services.alerts = &root_->alertPresenter();
    services.glyphs = QtIconGlyphs::system();
    services.liveApps = LiveIconProvider::liveAppsOf(Platform::SystemLocations::current().calendarApps,
                                                     Platform::SystemLocations::current().clockApps);
    // These are the moments at which a calendar or clock icon can go out of date: a new day, a
    // changed clock or time zone, and a wake, since time went on during the sleep.
    services.liveIconEvents = {
        {&desktop.systemEvents(), Platform::SystemEvent::dayChanged},
        {&desktop.systemEvents(), Platform::SystemEvent::clockChanged},
        {&desktop.systemEvents(), Platform::SystemEvent::timeZoneChanged},
        {&workspace.notificationCenter(), Platform::Workspace::didWake},
    };
    services.notifications = &center;
    services.hotKeyRouter = &root_->hotKeyRouter();
    services.home = Platform::SystemLocations::current().homeFolder;
    services.appPathForBundleID = [&workspace](const std::string& id) { return workspace.appPath(id); };
    services.icons = &root_->systemIcons();
    // One small-icon cache for the whole process: the bars, the sample bars and Settings share it.
    smallIcons_ = SmallIconCache::forDesktop(desktop);
    services.smallIcons = smallIcons_;
    services.ownBundleID = ownBundleID;
    services.mode = mode_;
    // The watcher is made at launch, later than this constructor, so it is looked up at the time
    // of the call, and the width reads as 0 until then.
    services.emptyTextWidth = [this] { return emptyTextWidth_ ? emptyTextWidth_->width() : 0.0; };

    // The stores stay owned by the delegate. The destructor drops the controller in its body,
    // before the stores go as members.
    barController_ = std::make_unique<BarController>(
        services, BarStores{*positionStore_, *preferences_, *clickRecords_, *recentStore_, *pinnedStore_},
        std::make_unique<RealBarContentSource>());
    // Half a minute without activity or a change to the bars ends a burst: what it left behind
    // can go back to the system.
    barController_->monitor().onQuiet = [root = root_.get()] { root->giveMemoryBack(); };
    barLifecycle_ = std::make_unique<BarLifecycle>(*barController_);
    sampleBars_ = std::make_unique<SampleBars>(services, *preferences_, root_->defaults());
    // This comes last because it works on both the real and the sample bars; the destructor drops
    // it before either of them.
    setupBars_ = std::make_unique<SetupBars>(*barController_, *sampleBars_, desktop.screens());
}

// Takes things down with users before what they use. The timer and the close watchers go first, so
// windows destroyed afterwards no longer reach `windowClosed`, which would touch controllers that
// are partly gone. The settings model goes before the bars adapter it was built on, and the bar
// controller is stopped before it is destroyed. The desktop stops last, because the pieces above
// were given pointers and references to its services.
AppDelegate::~AppDelegate() {
    permissionMonitor_.cancel();
    windowCloseObservers_.clear();
    setupWindowController_.reset();
    permissionsWindowController_.reset();
    settingsWindowController_.reset();
    settingsModel_.reset();
    settingsBars_.reset();
    setupBars_.reset();
    aboutWindowController_.reset();
    sampleBars_.reset();
    if (barController_) barController_->stop();
    barController_.reset();
    if (root_) root_->desktop().stop();
}

void AppDelegate::applicationDidFinishLaunching(bool showSimulatedWorld) {
    // A second call does nothing, so the callbacks, the permission timer and the updates are set
    // up once.
    if (launched_) return;
    launched_ = true;
    emptyTextWidth_ = std::make_unique<EmptyTextWidthWatcher>();
    root_->desktop().start();
    if (showSimulatedWorld) root_->showWorldView([this] { terminate(); });

    // The monitor gets its own share of the gate instead of `this`, so reading the mode does not
    // depend on the delegate.
    modeMonitor_ = std::make_unique<OperatingModeMonitor>([mode = mode_] { return mode->current(); });
    const auto weak = life_.weak();
    modeMonitor_->onChange = [weak](EffectiveMode) {
        auto* self = weak.get();
        if (!self) return;
        // The bars hear of the new mode first, then the menu is built again. Settings is refreshed
        // only if it has been opened before, since its model is made on the first opening.
        self->barController_->operatingModeChanged();
        self->updatePermissionItems();
        if (self->settingsModel_) self->settingsModel_->refresh();
    };

    auto& item = root_->statusItem();
    if (!item.isAvailable())
        qCInfo(lcApp) << "No status area on this desktop yet; the status item appears when one starts,"
                         " and meanwhile starting Tavrelin again opens Settings and the desktop entry's"
                         " actions reach the other commands";
    item.setToolTip("Tavrelin");
    item.setIcon(root_->desktop().workspace().ownAppIcon());
    // Permissions can change outside the app, so the menu is built again just before it opens and
    // its lines show the state of that moment.
    item.onWillOpen = [weak] {
        if (auto* self = weak.get()) self->updatePermissionItems();
    };
    item.onChoose = [weak](int tag) {
        if (auto* self = weak.get()) self->chooseStatusItem(tag);
    };
    // The item gets its first menu before it becomes visible, so it does not appear without one.
    updatePermissionItems();
    item.setVisible(true);

    // The bar lifecycle has to hear of the launch before permission handling starts, because that
    // step may open Setup, which in turn calls `setupWillOpen` on the lifecycle.
    barLifecycle_->launched(preferences_->setupCompleted());
    startPermissionHandling();
    updates_->start(MainBundle::info());
}

void AppDelegate::terminate() {
    root_->quit();
}

// MARK: Status menu

Platform::MenuSpec AppDelegate::makeStatusMenu() const {
    using Platform::MenuItemSpec;
    // The menu is put together from nothing on each call, and its middle part depends on the mode.
    // With strict chosen it is a mode line and the switch to normal. Otherwise it is the mode
    // line, the Permissions command and one line for each permission, with a hint added while
    // Accessibility is missing.
    Platform::MenuSpec menu;
    menu.title = "Tavrelin";
    auto& items = menu.items;
    items.push_back(MenuItemSpec::item("About Tavrelin", aboutTag));
    // Where no update service exists the command could only answer with a warning: left out there.
    const auto& words = root_->desktop().words();
    if (!words.leavesOut(Platform::Phrase::checkForUpdatesCommand))
        items.push_back(
            MenuItemSpec::item(words.text(Platform::Phrase::checkForUpdatesCommand), checkForUpdatesTag));
    items.push_back(MenuItemSpec::item("Send Feedback…", sendFeedbackTag));
    items.push_back(MenuItemSpec::separator());
    MenuItemSpec settings = MenuItemSpec::item("Settings…", settingsTag);
    settings.keyEquivalent = ",";
    items.push_back(settings);
    items.push_back(MenuItemSpec::separator());

    // Makes a line that informs and cannot be chosen. It still has a tag, which `chooseStatusItem`
    // ignores.
    auto line = [](std::string title, int tag) {
        MenuItemSpec s = MenuItemSpec::item(std::move(title), tag);
        s.enabled = false;
        return s;
    };
    // `chosen` is an optional value, and an empty one does not equal strict, so a person who has
    // not chosen yet gets the longer menu with the permission lines.
    const bool isStrict = mode_->chosen() == OperatingMode::strict;
    if (isStrict) {
        items.push_back(
            line(OperatingModeText::modeLine(OperatingMode::strict, EffectiveMode::strict), modeLineTag));
        items.push_back(MenuItemSpec::item("Switch to Normal Mode…", switchToNormalTag));
    } else {
        // Strict was ruled out above, so this is the desktop's own answer. Without trust the app
        // works as strict whatever was chosen: with normal chosen and no trust, the line pairs
        // normal with an effective strict.
        const bool trusted = accessibilityState();
        items.push_back(line(OperatingModeText::modeLine(chosenMode(), trusted ? EffectiveMode::normal
                                                                               : EffectiveMode::strict),
                             modeLineTag));
        items.push_back(MenuItemSpec::item("Permissions…", permissionsTag));
        items.push_back(line(std::string("Accessibility permission: ") + (trusted ? "granted" : "missing"),
                             accessibilityLineTag));
        if (!trusted) items.push_back(line(accessibilityHint, accessibilityHintTag));
        items.push_back(line(std::string("Screen Recording permission: ") +
                                 (screenRecordingState() ? "granted" : "missing"),
                             screenRecordingLineTag));
    }
    items.push_back(MenuItemSpec::separator());
    MenuItemSpec quit = MenuItemSpec::item("Quit Tavrelin", quitTag);
    quit.keyEquivalent = "q";
    items.push_back(quit);
    return menu;
}

void AppDelegate::updatePermissionItems() {
    // The whole menu is replaced, not just the permission lines, because the mode decides which
    // items it has.
    statusMenu_ = makeStatusMenu();
    root_->statusItem().setMenu(statusMenu_);
}

void AppDelegate::chooseStatusItem(int tag) {
    switch (tag) {
    case aboutTag:
        showAbout();
        break;
    case checkForUpdatesTag:
        checkForUpdates();
        break;
    case sendFeedbackTag:
        sendFeedback();
        break;
    case settingsTag:
        openSettings();
        break;
    case switchToNormalTag:
        openModeSettings();
        break;
    case permissionsTag:
        openPermissionsFromMenu();
        break;
    case quitTag:
        terminate();
        break;
    // The tags of the lines that only inform end here.
    default:
        break;
    }
}

// MARK: Commands

void AppDelegate::perform(AppCommand command) {
    switch (command) {
    case AppCommand::settings:
        openSettings();
        break;
    case AppCommand::permissions:
        // `openPermissionsFromMenu` does nothing in strict mode, so the command leads to the
        // Permissions pane of Settings instead.
        if (chosenMode() == OperatingMode::strict) {
            // When that very pane is already open, raising the window is enough and the pane is
            // not shown a second time. With another pane open, the code below raises the window
            // and then switches it.
            if (settingsWindowController_ &&
                settingsWindowController_->selectedPane() == SettingsPane::permissions &&
                bringForwardIfOpen(settingsWindowController_->window()))
                break;
            openSettings();
            if (settingsWindowController_) settingsWindowController_->show(SettingsPane::permissions);
        } else {
            openPermissionsFromMenu();
        }
        break;
    case AppCommand::about:
        showAbout();
        break;
    case AppCommand::quit:
        terminate();
        break;
    }
}

void AppDelegate::startedAgain() {
    // With its icon in a status area the app is one click away; without one, a start from the menu
    // or a launcher is the only way a person has to reach it.
    if (root_->statusItem().isAvailable()) return;
    qCInfo(lcApp) << "Started again with no status area to show the status item in: opening Settings";
    openSettings();
}

void AppDelegate::showAbout() {
    // An open window is raised as it is. A closed one is shown again from the same controller,
    // which stays after its window closes, so the model, texts and callbacks are set up once.
    if (aboutWindowController_ && bringForwardIfOpen(aboutWindowController_->window())) return;
    if (!aboutWindowController_) {
        // The model is made before the controller, which takes it by reference.
        aboutModel_ = std::make_unique<AboutModel>(AboutText::versionLine(MainBundle::info()));
        AboutView::Texts texts{QString::fromUtf8(AboutText::websiteURL),
                               QString::fromUtf8(AboutText::feedbackAddress),
                               QString::fromUtf8(AboutText::copyrightNotice)};
        aboutWindowController_ =
            std::make_unique<AboutWindowController>(*aboutModel_, texts, appIconPixmap());
        const auto weak = life_.weak();
        if (AboutView* view = aboutWindowController_->hosting()) {
            view->onFeedback = [weak] {
                if (auto* self = weak.get()) self->sendFeedback();
            };
            view->onOpenURL = [weak](const QString& url) {
                if (auto* self = weak.get()) self->openWebsite(url.toStdString());
            };
        }
    }
    if (QWidget* window = aboutWindowController_->window()) {
        // The size is settled before `presentWindow` shows the window, so it does not change in
        // front of the person.
        aboutWindowController_->fit();
        presentWindow(window);
        aboutWindowController_->showWindow();
    }
}

void AppDelegate::openWebsite(const std::string& url) {
    const auto weak = life_.weak();
    // The answer comes through a callback and may arrive after the delegate is gone, hence the
    // weak handle; the URL is copied in for the message.
    root_->desktop().workspace().open({url}, std::nullopt, [weak, url](bool ok, const std::string& error) {
        auto* self = weak.get();
        if (ok || !self) return;
        // Never silence: the person clicked the link and no browser opened.
        const std::string host = QUrl(QString::fromStdString(url)).host().toStdString();
        Platform::AlertSpec alert;
        alert.style = Platform::AlertStyle::warning;
        // The message names just the host. A URL without one, such as a mail URL, is named in
        // full.
        alert.message = "\u201C" + (host.empty() ? url : host) + "\u201D could not be opened.";
        alert.informativeText =
            (error.empty() ? std::string("No browser answered.") : error) + " The address is " + url + ".";
        alert.buttons = {"OK"};
        self->root_->alertPresenter().run(alert);
    });
}

void AppDelegate::sendFeedback() {
    auto& workspace = root_->desktop().workspace();
    // These callbacks are needed just for this call: `FeedbackMail::open` runs them before it
    // returns and does not keep them, so they can hold the workspace by reference.
    FeedbackMail::Desktop desktop;
    desktop.hasHandlerForScheme = [&workspace](const std::string& scheme) {
        return workspace.hasHandler(scheme);
    };
    // The workspace answers later through its callback, so true here means that the URL was handed
    // over. A failure after that goes to the log.
    desktop.openURL = [&workspace](const std::string& url) {
        workspace.open({url}, std::nullopt, [](bool ok, const std::string& error) {
            if (!ok) qCWarning(lcApp).noquote() << "The feedback mail could not be opened:" << error.c_str();
        });
        return true;
    };
    desktop.copyText = [](const std::string& text) {
        if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
    };
    desktop.activateApp = [&workspace] {
        workspace.activate(workspace.ownProcessID(), Platform::ActivateOption::ignoringOtherApps);
    };
    desktop.alerts = &root_->alertPresenter();
    desktop.systemLine = FeedbackMail::systemLine(root_->desktop().words());
    FeedbackMail::open(desktop, MainBundle::info());
}

void AppDelegate::checkForUpdates() {
    updates_->checkForUpdates();
}

void AppDelegate::openSettings() {
    if (settingsWindowController_ && bringForwardIfOpen(settingsWindowController_->window())) return;
    // The first opening builds the bars adapter and the file picker, then the model that uses
    // them, then the window's controller. Later openings find them in place, so the callbacks
    // below are connected once.
    if (!settingsWindowController_) {
        auto& desktop = root_->desktop();
        settingsBars_ = std::make_unique<BarControllerBars>(*barController_);
        filePicker_ = std::make_unique<QtFilePicker>();
        SettingsModel::Services services;
        services.loop = &root_->runLoop();
        services.desktop = &desktop;
        services.fileSystem = &desktop.fileSystem();
        services.loginItems = &desktop.loginItems();
        services.alerts = &root_->alertPresenter();
        services.picker = filePicker_.get();
        services.notifications = &root_->notificationCenter();
        services.systemIcons = &root_->systemIcons();
        services.smallIcons = smallIcons_;
        services.version = SettingsView::versionText(MainBundle::info());
        settingsModel_ = std::make_unique<SettingsModel>(*preferences_, *settingsBars_, services);
        const auto weak = life_.weak();
        // Turns a method of the delegate into a callback without arguments that does nothing once
        // the delegate is gone.
        auto with = [weak](void (AppDelegate::*action)()) {
            return [weak, action] {
                if (auto* self = weak.get()) (self->*action)();
            };
        };
        settingsModel_->onOpenPermissionsGuide = with(&AppDelegate::openPermissionsFromMenu);
        settingsModel_->onShowAbout = with(&AppDelegate::showAbout);
        settingsModel_->onShowSetup = with(&AppDelegate::openSetup);
        settingsModel_->onSendFeedback = with(&AppDelegate::sendFeedback);
        // The monitor watches the effective mode, but the menu also depends on the chosen one, so
        // it is built again here in either case. Going from strict to normal without Accessibility
        // trust leaves the effective mode strict, yet the menu needs its permission lines.
        settingsModel_->onOperatingModeChanged = [weak] {
            auto* self = weak.get();
            if (!self) return;
            if (self->modeMonitor_) self->modeMonitor_->check();
            self->updatePermissionItems();
        };
        // Setup can change displays and preferences while Settings exists; these two callbacks
        // make Settings read them again.
        setupBars_->onDisplaysChanged = [weak] {
            if (auto* self = weak.get(); self && self->settingsModel_) self->settingsModel_->reloadDisplays();
        };
        setupBars_->onPreferencesChanged = [weak] {
            if (auto* self = weak.get(); self && self->settingsModel_)
                self->settingsModel_->reloadPreferences();
        };
        settingsWindowController_ =
            std::make_unique<SettingsWindowController>(*settingsModel_, root_->runLoop());
    }
    // This brings a window that was closed for a while up to date. One that was still open has
    // returned above and is not refreshed here.
    settingsModel_->refresh();
    if (QWidget* window = settingsWindowController_->window()) {
        presentWindow(window);
        settingsWindowController_->showWindow();
    }
}

void AppDelegate::openModeSettings() {
    openSettings();
    // The pane is chosen after `openSettings`, because that call may just raise an open window and
    // leave its pane as it was.
    if (settingsWindowController_) settingsWindowController_->show(SettingsPane::general);
}

std::function<bool()> AppDelegate::statusAreaShown() const {
    const auto weak = life_.weak();
    return [weak] {
        auto* self = weak.get();
        // The status area is asked about at each call, since one may start later. Without a
        // delegate the answer is true, the same as on a desktop that has a status area.
        return !self || self->root_->statusItem().isAvailable();
    };
}

void AppDelegate::openSetup() {
    // A visible Setup is presented again as it is. Otherwise Setup starts over with a new model
    // and controller, unlike About and Settings, which keep theirs.
    if (setupWindowController_ && setupWindowController_->isVisible()) {
        presentWindow(setupWindowController_->window());
        return;
    }
    auto& desktop = root_->desktop();
    auto services = SetupModel::platformServices(desktop, root_->runLoop(), preferences_->defaults(),
                                                 std::string(ownBundleID), mode_);
    services.statusAreaShown = statusAreaShown();
    services.startCommand = root_->startCommand();
    const auto weak = life_.weak();
    auto model = std::make_unique<SetupModel>(*preferences_, setupBars_->actions(), std::move(services));
    // A mode chosen in Setup takes effect while Setup is still open: the bars are told directly,
    // then the monitor checks, and the menu and an existing Settings follow.
    model->flow.onModeChanged = [weak] {
        auto* self = weak.get();
        if (!self) return;
        self->barController_->operatingModeChanged();
        if (self->modeMonitor_) self->modeMonitor_->check();
        self->updatePermissionItems();
        if (self->settingsModel_) self->settingsModel_->refresh();
    };
    model->flow.onFinish = [weak] {
        auto* self = weak.get();
        if (!self) return;
        AppDelegate& d = *self;
        // The flag is stored before the window is asked to close, so it is already in the
        // preferences when the close handling runs.
        d.permissionsPolicy_.onboardingCompleted = true;
        d.savePolicyFlags();
        if (d.setupWindowController_) d.setupWindowController_->close();
    };
    auto controller = std::make_unique<SetupWindowController>(
        std::move(model), root_->runLoop(), desktop.workspace(), desktop.screens(), appIconPixmap());
    // The pointer only identifies this controller: `setupClosed` compares it with the current one
    // and does not read through it, so it may be outdated by then.
    SetupWindowController* raw = controller.get();
    controller->onClose = [weak, raw] {
        if (auto* self = weak.get()) self->setupClosed(raw);
    };
    setupWindowController_ = std::move(controller);
    // The lifecycle hears that Setup opens before its window is shown; `setupClosed` makes the
    // matching call.
    barLifecycle_->setupWillOpen();
    setupWindowController_->startPolling();
    if (QWidget* window = setupWindowController_->window()) {
        presentWindow(window);
        setupWindowController_->showWindow();
    }
}

void AppDelegate::setupClosed(SetupWindowController* closed) {
    // The sample bars go away before the lifecycle hears that Setup has closed.
    sampleBars_->hide();
    barLifecycle_->setupDidClose();
    // The controller is inside its own close handling: it goes on a later turn, unless a new
    // Setup took its place meanwhile.
    const auto weak = life_.weak();
    root_->runLoop().post([weak, closed] {
        auto* self = weak.get();
        if (self && self->setupWindowController_.get() == closed) self->setupWindowController_.reset();
    });
}

// MARK: Permissions

std::optional<OperatingMode> AppDelegate::chosenMode() const {
    return mode_->chosen();
}

bool AppDelegate::accessibilityState() const {
    // Strict mode reads as no permission even where the desktop grants it, and the desktop is not
    // asked at all.
    if (chosenMode() == OperatingMode::strict) return false;
    return root_->desktop().accessibility().isProcessTrusted();
}

bool AppDelegate::screenRecordingState() const {
    return root_->desktop().screenCapture().hasAccess();
}

void AppDelegate::startPermissionHandling() {
    permissionsPolicy_.onboardingCompleted = preferences_->onboardingCompleted();
    permissionsPolicy_.screenRecordingDeclined = preferences_->screenRecordingDeclined();
    const bool accessibility = accessibilityState();
    const bool screen = screenRecordingState();
    // The state at launch becomes the starting point for the policy, so that its first poll has
    // something to compare with.
    permissionsPolicy_.lastAccessibility = accessibility;
    permissionsPolicy_.lastScreenRecording = screen;
    // Access that was granted in the meantime overrides an earlier refusal.
    if (screen) permissionsPolicy_.screenRecordingDeclined = false;
    savePolicyFlags();

    const auto weak = life_.weak();
    barController_->folders().setOnOpenTavrelinSettings([weak] {
        if (auto* self = weak.get()) self->openSettings();
    });
    barController_->setOnOpenScreenRecordingHelp([weak] {
        auto* self = weak.get();
        if (!self) return;
        // The platform has no privacy pane to open, so strict mode gets the Permissions page too.
        self->openPermissions(PermissionsPage::screenRecording);
    });

    // Nothing opens when Accessibility is granted and the introduction is done. Trust without a
    // finished introduction gives the welcome page; a finished introduction without trust gives
    // the Accessibility page. `permissionWindowMayOpen` requires a completed setup and the line
    // below an uncompleted one, so at most one of the two windows opens here.
    if (!(accessibility && permissionsPolicy_.onboardingCompleted) && permissionWindowMayOpen())
        openPermissions(permissionsPolicy_.onboardingCompleted ? PermissionsPage::accessibility
                                                               : PermissionsPage::welcome);
    if (!preferences_->setupCompleted()) openSetup();

    // The desktop's permissions can be withdrawn while the app runs, so they are checked again on
    // a timer. The destructor cancels it.
    permissionMonitor_ = root_->runLoop().timer(permissionCheckInterval, 0.5, true, [weak] {
        if (auto* self = weak.get()) self->checkForRevokedPermissions();
    });
}

void AppDelegate::checkForRevokedPermissions() {
    // The mode is checked first, so the bars and the menu can follow a lost permission before a
    // window is considered.
    if (modeMonitor_) modeMonitor_->check();
    const bool accessibility = accessibilityState();
    const bool screen = screenRecordingState();
    const std::optional<PermissionsPage> page = permissionsPolicy_.poll(accessibility, screen);
    // Flags that the poll changed are stored even when no window may open, as in strict mode or
    // while Setup is visible.
    savePolicyFlags();
    if (page && permissionWindowMayOpen()) openPermissions(*page);
}

void AppDelegate::savePolicyFlags() {
    // This runs at every permission check, so a flag is written only when it differs from the
    // stored one.
    if (preferences_->onboardingCompleted() != permissionsPolicy_.onboardingCompleted)
        preferences_->setOnboardingCompleted(permissionsPolicy_.onboardingCompleted);
    if (preferences_->screenRecordingDeclined() != permissionsPolicy_.screenRecordingDeclined)
        preferences_->setScreenRecordingDeclined(permissionsPolicy_.screenRecordingDeclined);
}

bool AppDelegate::permissionWindowMayOpen() const {
    // Guards the windows that open without being asked for, at launch and from the timer. They
    // stay away in strict mode, before setup is completed, and while Setup is visible. Requests
    // made by a person go to `openPermissions` without this test.
    if (chosenMode() == OperatingMode::strict) return false;
    if (!preferences_->setupCompleted()) return false;
    return !(setupWindowController_ && setupWindowController_->isVisible());
}

void AppDelegate::openPermissions(PermissionsPage page) {
    // An open window takes the page on the next turn, once for every ask made meanwhile: any process
    // on the bus may ask again and again, and each page shown is built anew. The last ask wins.
    if (permissionsWindowController_ && permissionsWindowController_->isVisible()) {
        askedPermissionsPage_ = page;
        permissionsPageTurn_->request();
        return;
    }
    // A page may still be waiting if the window was closed before its turn came. Clearing it keeps
    // that turn from replacing the page shown now.
    askedPermissionsPage_.reset();
    showPermissions(page);
}

void AppDelegate::showPermissions(PermissionsPage page) {
    auto& desktop = root_->desktop();
    if (!permissionsWindowController_) {
        const auto weak = life_.weak();
        auto services = PermissionsModel::platformServices(
            desktop, preferences_->defaults(), root_->relauncher(),
            [weak] {
                if (auto* self = weak.get()) self->terminate();
            },
            mode_);
        services.statusAreaShown = statusAreaShown();
        services.startCommand = root_->startCommand();
        auto model =
            std::make_unique<PermissionsModel>(root_->runLoop(), desktop.workspace(), std::move(services));
        // Finishing just closes the window. `windowClosed` then marks the introduction as done,
        // the same as when the person closes the window directly.
        model->onFinish = [weak] {
            auto* self = weak.get();
            if (!self || !self->permissionsWindowController_) return;
            if (QWidget* window = self->permissionsWindowController_->window()) window->close();
        };
        model->onDeclineScreenRecording = [weak] {
            auto* self = weak.get();
            if (!self) return;
            // The refusal is stored at once, so it lasts even if the app ends before the window
            // closes.
            self->permissionsPolicy_.screenRecordingDeclined = true;
            self->savePolicyFlags();
        };
        permissionsWindowController_ = std::make_unique<PermissionsWindowController>(
            std::move(model), root_->runLoop(),
            [&desktop](Platform::SettingsPane pane) { return desktop.openSettingsPane(pane); });
        // The waiting page is taken and cleared in one step, so a turn with nothing waiting does
        // nothing. It calls `showPermissions` directly, because `openPermissions` would see the
        // visible window and queue the page again.
        permissionsPageTurn_ = std::make_unique<Platform::Coalescer>(root_->runLoop(), 0, [this] {
            if (const auto asked = std::exchange(askedPermissionsPage_, std::nullopt))
                showPermissions(*asked);
        });
    }
    QWidget* window = permissionsWindowController_->window();
    if (!window) return;
    // The page is set and built once, and the window fitted to it, before it is brought forward.
    permissionsWindowController_->showAt(page);
    presentWindow(window);
}

void AppDelegate::openPermissionsFromMenu() {
    if (chosenMode() == OperatingMode::strict) return;
    // Leads to the first thing still missing: Accessibility, then Screen Recording. With both
    // granted it is the final page.
    PermissionsPage page = PermissionsPage::accessibility;
    if (accessibilityState())
        page = screenRecordingState() ? PermissionsPage::done : PermissionsPage::screenRecording;
    openPermissions(page);
}

// MARK: Windows

void AppDelegate::presentWindow(QWidget* window) {
    if (!window) return;
    auto& workspace = root_->desktop().workspace();
    // Without windows the app runs as an accessory; showing one makes it a regular app until
    // `windowClosed` turns it back. The status item is set visible again after the policy changes.
    if (workspace.ownActivationPolicy() != Platform::ActivationPolicy::regular) {
        workspace.setOwnActivationPolicy(Platform::ActivationPolicy::regular);
        root_->statusItem().setVisible(true);
    }
    addWindowShortcuts(window);
    // A window presented again keeps its watcher and its place in the order, so one close is
    // reported once.
    if (!windowCloseObservers_.count(window)) {
        const auto weak = life_.weak();
        windowCloseObservers_[window] = std::make_unique<CloseWatcher>(window, [weak](QWidget* w) {
            if (auto* self = weak.get()) self->windowClosed(w);
        });
        presentedOrder_.push_back(window);
    }
    workspace.activate(workspace.ownProcessID(), Platform::ActivateOption::ignoringOtherApps);
    window->show();
    window->raise();
    window->activateWindow();
    // The app's own windows count among what the bars react to, so they look now instead of at
    // their next poll.
    forceBarPoll();
}

bool AppDelegate::bringForwardIfOpen(QWidget* window) {
    // False tells the caller to go on with building or showing the window. Unlike `presentWindow`,
    // this changes neither the activation policy nor the watchers, which were set when the window
    // was first shown.
    if (!window || !window->isVisible()) return false;
    auto& workspace = root_->desktop().workspace();
    workspace.activate(workspace.ownProcessID(), Platform::ActivateOption::ignoringOtherApps);
    window->raise();
    window->activateWindow();
    return true;
}

QPixmap AppDelegate::appIconPixmap() const {
    const Platform::ImageRef icon = root_->desktop().workspace().ownAppIcon();
    if (!icon) return {};
    // The copy gives the pixmap pixels that do not depend on `icon`, whose reference ends with
    // this call.
    return QPixmap::fromImage(IconImage::view(*icon).copy());
}

void AppDelegate::addWindowShortcuts(QWidget* window) {
    constexpr const char* marker = "tavrelinWindowShortcuts";
    // The named shortcut stands for both: once it is found, the window has its pair. A second pair
    // would make the keys ambiguous in Qt, and neither shortcut would be activated.
    if (window->findChild<QShortcut*>(marker, Qt::FindDirectChildrenOnly)) return;
    // The window that has the keyboard answers: Ctrl+W closes it, Ctrl+Q ends the app.
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setObjectName(marker);
    // The shortcuts are children of the window and the connections have it as their context, so
    // they go when it does.
    QObject::connect(close, &QShortcut::activated, window, [window] { window->close(); });
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    const auto weak = life_.weak();
    QObject::connect(quit, &QShortcut::activated, window, [weak] {
        if (auto* self = weak.get()) self->terminate();
    });
}

void AppDelegate::windowClosed(QWidget* window) {
    // A window without a watcher was not presented or has been handled already.
    auto it = windowCloseObservers_.find(window);
    if (it == windowCloseObservers_.end()) return;
    // The watcher is inside its own event filter: it goes once that returns.
    it->second.release()->deleteLater();
    windowCloseObservers_.erase(it);
    // The closing window is still visible at this point, so it has to leave the list before the
    // count below, or it would count as one left open. Entries whose window was destroyed go too.
    presentedOrder_.erase(std::remove_if(presentedOrder_.begin(), presentedOrder_.end(),
                                         [window](const QPointer<QWidget>& w) { return !w || w == window; }),
                          presentedOrder_.end());
    // However the permissions window was closed, the introduction counts as done, so the next
    // launch does not start at the welcome page.
    if (permissionsWindowController_ && window == permissionsWindowController_->window()) {
        permissionsPolicy_.onboardingCompleted = true;
        savePolicyFlags();
    }

    bool anyLeft = false;
    for (const auto& w : presentedOrder_)
        if (w && w->isVisible()) anyLeft = true;
    auto& workspace = root_->desktop().workspace();
    // With the last window gone the app becomes an accessory again. With Settings and About open,
    // closing About changes nothing here; closing Settings after it does.
    if (!anyLeft && workspace.ownActivationPolicy() != Platform::ActivationPolicy::accessory) {
        workspace.setOwnActivationPolicy(Platform::ActivationPolicy::accessory);
        root_->statusItem().setVisible(true);
    }
    forceBarPoll();
}

std::vector<QWidget*> AppDelegate::openWindows() const {
    std::vector<QWidget*> open;
    // The windows come in the order in which they were first presented, not in their stacking
    // order; one that was closed and presented again moves to the end.
    for (const auto& w : presentedOrder_)
        if (w && w->isVisible()) open.push_back(w);
    return open;
}

void AppDelegate::forceBarPoll() {
    // Windows can open and close while the bars are stopped, and a poll must not be forced on them
    // then.
    if (!barController_->isStopped()) barController_->forcePoll();
}
