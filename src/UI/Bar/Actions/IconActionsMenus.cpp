// Icon menus: the context menu of an app icon and of a recent app, and what their items do.
#include <QGuiApplication>

#include "Engine/Actions/AppMenuLookup.h"
#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Rules/IconMenuModel.h"
#include "Engine/Rules/RecentAppsRules.h"
#include "Platform/Desktop.h"
#include "Platform/FileSystem.h"
#include "Platform/MenuPresenter.h"
#include "Platform/MenuSpec.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconMenuTarget.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/AppIconContent.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"

namespace {

constexpr const char* menusClockBundleID = "com.apple.clock";
/// A recent file's icon in an app's menu.
constexpr double recentFileIconPoints = 16, recentFileIconScale = 2;

} // namespace

// A callable in `optionHeld_` decides when one is set; otherwise the keyboard is asked at the
// moment of the call. `showIconMenu` reads this once while it gathers the state, so pressing or
// releasing the key afterwards does not change the rows already built.
bool IconActions::optionHeld() const {
    if (optionHeld_) return optionHeld_();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

// What a menu remembers of its app from the moment it opened. The menu's closures hold a copy, so
// `perform` never goes back to the bar model, whose slots may have moved since. An empty optional
// switches off the actions that need it.
struct IconActions::MenuSubject {
    std::string name;
    std::optional<std::string> bundleID;
    std::optional<std::string> location; // the app bundle's path
    std::optional<int32_t> pid;          // the running app, when it ran at opening
    std::vector<IconMenuWindow> windows; // the rows of its windows, for what picking one does
    uint32_t displayID = 0;
    // Names the bar whose pinned list the pin and unpin items change.
    std::optional<BarKey> barKey;
};

/// Acts on one picked item; shared by the app menus and the recent-app menus.
void IconActions::perform(const MenuSubject& s, const IconMenuAction& action) {
    using Kind = IconMenuAction::Kind;
    auto& desktop = *services_.desktop;
    auto& workspace = desktop.workspace();
    // An app that quit since the menu opened is not acted on (its pid may be taken by another).
    auto running = [&]() -> std::optional<Platform::RunningApp> {
        // A recent app's subject has no pid, so every action that asks `running()` first ends here
        // for it.
        if (!s.pid) return std::nullopt;
        auto app = workspace.runningApplication(*s.pid);
        if (!app || app->isTerminated) return std::nullopt;
        return app;
    };
    switch (action.kind) {
    case Kind::window:
        if (!running()) return;
        // The picked id is looked up among the rows recorded at opening; an id that is not among
        // them brings nothing forward.
        for (const auto& w : s.windows)
            if (w.id == action.windowID) {
                bringWindowForward(*s.pid, PreviewCard{w.id, *s.pid, w.title, {}, w.isMinimized});
                return;
            }
        return;
    case Kind::openRecentFile:
        if (s.location) openItems({action.url}, s.location);
        return;
    case Kind::newWindow: {
        // The menu item is looked up again at picking time instead of being kept from the opening.
        // The app is activated whether or not an item was found, so the pick at least brings it
        // forward.
        if (!running()) return;
        auto& ax = desktop.accessibility();
        if (const auto item = AppMenuLookup::newWindowItem(ax, *services_.clock, *s.pid, services_.gate()))
            ax.performAction(*item, "AXPress");
        workspace.activate(*s.pid, Platform::ActivateOption::none);
        return;
    }
    case Kind::open:
        if (s.location) launchApp(*s.location, s.bundleID);
        return;
    case Kind::keepInTavrelin:
        if (s.location) stores_.pinned.pin(s.bundleID, *s.location, s.barKey);
        return;
    case Kind::removeFromTavrelin:
        if (s.bundleID) stores_.pinned.unpin(*s.bundleID, s.barKey);
        return;
    case Kind::showInFinder:
        if (s.location) revealItem(*s.location);
        return;
    case Kind::hide:
        if (running()) workspace.hide(*s.pid);
        return;
    case Kind::show:
        if (s.pid) unhideApp(*s.pid, s.displayID);
        return;
    case Kind::quit:
        if (running()) workspace.terminate(*s.pid);
        return;
    case Kind::forceQuit:
        // `running()` is asked on both sides of the question because the alert waits for the
        // person, and the app may quit by itself meanwhile. The second check keeps a stale pid
        // from being killed.
        if (running() && confirmForceQuit(s.name) && running()) workspace.forceTerminate(*s.pid);
        return;
    case Kind::toggleDigitalClock:
        // Flips the stored preference as it is now, not the value the menu showed when it opened.
        stores_.preferences.setDigitalClock(!stores_.preferences.digitalClock());
        if (!looks_.isStopped()) content_.redrawLiveIcons();
        return;
    }
}

// Runs the picked item from the run loop, after the code that popped the menu has returned. The
// closure's copy of `target` keeps the actions alive until then, since the opener's own pointer is
// a local. No tag means nothing was picked, and nothing is posted.
void IconActions::fireLater(std::shared_ptr<IconMenuTarget> target, std::optional<int> tag) {
    if (!tag) return;
    services_.loop->post([target, t = *tag] { target->fire(t); });
}

// Turns a panel reference into something a delayed closure may hold. A panel that `bars_` does not
// know gives an empty pointer, whose `lock()` fails, so the closure then skips the panel.
std::weak_ptr<DockPanel> IconActions::weakPanel(DockPanel& panel) {
    if (Bar* bar = bars_.find(panel)) return bar->panel;
    return {};
}

namespace {

using MenuPerform = std::function<void(const IconMenuAction&)>;

/// Every item of one menu calls the one performer: each holds a share of it, never a copy, so a
/// menu of many rows costs what its rows cost.
void addMenuItems(Platform::MenuSpec& menu, const std::vector<IconMenuItem>& items, IconMenuTarget& target,
                  const std::shared_ptr<const MenuPerform>& perform, SmallIconCache& smallIcons) {
    for (const auto& item : items) {
        switch (item.kind) {
        case IconMenuItem::Kind::separator:
            menu.items.push_back(Platform::MenuItemSpec::separator());
            break;
        case IconMenuItem::Kind::submenu: {
            Platform::MenuSpec sub;
            // Submenu rows register with the same target as their parent, so tags stay unique over
            // the whole tree and one `fire` reaches a row at any depth.
            addMenuItems(sub, item.children, target, perform, smallIcons);
            menu.items.push_back(Platform::MenuItemSpec::menu(item.title, std::move(sub.items)));
            break;
        }
        case IconMenuItem::Kind::action: {
            const IconMenuAction& action = item.action;
            // The closure copies the action because both callers pass a temporary item list that
            // is gone before the pick is carried out.
            auto spec = Platform::MenuItemSpec::item(item.title,
                                                     target.add([perform, action] { (*perform)(action); }));
            spec.checked = item.isChecked;
            if (action.kind == IconMenuAction::Kind::openRecentFile)
                spec.icon = smallIcons.image(action.url, recentFileIconPoints, recentFileIconScale);
            menu.items.push_back(std::move(spec));
            // One quit item gives two rows with a tag each: if Quit received tag 4, the Force Quit
            // row placed right behind it gets 5. The builder's list therefore needs no force-quit
            // entry of its own.
            if (action.kind == IconMenuAction::Kind::quit)
                menu.items.push_back(Platform::MenuItemSpec::alternate("Force Quit…", target.add([perform] {
                    (*perform)(IconMenuAction::plain(IconMenuAction::Kind::forceQuit));
                })));
            break;
        }
        }
    }
}

} // namespace

// Translates the rule-made items into a platform menu. The returned spec carries only tags; the
// closures behind them live in `target`, so the caller must keep that target until the pick has
// been fired. `perform` is copied once here and then shared by all rows.
Platform::MenuSpec IconActions::makeMenu(const std::vector<IconMenuItem>& items, IconMenuTarget& target,
                                         const std::function<void(const IconMenuAction&)>& perform) {
    Platform::MenuSpec menu;
    addMenuItems(menu, items, target, std::make_shared<const MenuPerform>(perform), *services_.smallIcons);
    return menu;
}

bool IconActions::confirmForceQuit(const std::string& name) {
    const auto& services = services_;
    // Without a way to ask, the answer is no: an app is never force quit unconfirmed.
    if (!services.alerts) return false;
    Platform::AlertSpec alert;
    alert.style = Platform::AlertStyle::warning;
    alert.message = "Force quit " + name + "?";
    alert.informativeText = "The app will quit immediately. Any unsaved changes will be lost.";
    // The order matters: the result below compares with the first button, so "Force Quit" has to
    // stay in front.
    alert.buttons = {"Force Quit", "Cancel"};
    // Brings this app forward first, so the alert does not open behind the app it asks about.
    services.desktop->workspace().activate(ownPID_, Platform::ActivateOption::ignoringOtherApps);
    return services.alerts->run(alert).code == Platform::AlertResponse::firstButton;
}

/// The app behind an app icon, for its menu; false when the slot holds no app or opens no app menu
/// (a group opens its own).
bool IconActions::fillSubject(DockPanel& panel, int index, MenuSubject& s) {
    const BarModel& m = panel.model();
    // The slot is used unchecked: the caller must already have found a pinned or open slot at this
    // index, as `showIconMenu` does.
    const auto slot = m.slot(index);
    const auto i = static_cast<std::size_t>(slot->index);
    if (slot->kind == BarLayout::Slot::Kind::pinned) {
        // The slot's index counts within its own list, pinned or open, and is checked against that
        // list before use.
        if (i >= m.pinned().size()) return false;
        const PinnedBarApp item = m.pinned()[i];
        if (item.isGroup()) {
            // A group's menu is opened from here; the false that follows tells `showIconMenu` to
            // stop, so no second menu appears.
            showGroupMenu(panel, index, item);
            return false;
        }
        s.name = item.name;
        // Pinned items mark a missing id or path with an empty string. Turning it into an empty
        // optional lets the plain `if (s.bundleID)` and `if (s.location)` tests in `perform` work.
        s.bundleID = item.bundleID.empty() ? std::nullopt : std::optional<std::string>(item.bundleID);
        s.location = item.url.empty() ? std::nullopt : std::optional<std::string>(item.url);
        s.pid = item.pid;
    } else {
        if (i >= m.apps().size()) return false;
        const BarApp app = m.apps()[i];
        // This program's own icon gets no app menu.
        if (app.pid == ownPID_) return false;
        s.name = app.name;
        s.bundleID = app.bundleID;
        s.location = app.bundleURL;
        s.pid = app.pid;
    }
    s.displayID = panel.displayID();
    s.barKey = panel.barKey;
    return true;
}

// Slots that are neither pinned nor open lead to a folder or Trash menu, or to none. For an app
// the steps are: fill the subject, derive the menu state from it, build the rows, pop up, and post
// the picked action.
void IconActions::showIconMenu(DockPanel& panel, int index, Point) {
    const BarModel& m = panel.model();
    const auto slot = m.slot(index);
    const bool isApp =
        slot && (slot->kind == BarLayout::Slot::Kind::pinned || slot->kind == BarLayout::Slot::Kind::open);
    if (!isApp) {
        const auto accessory = m.accessory(index);
        if (!accessory) return;
        if (accessory->kind == BarAccessory::Kind::folder)
            showFolderMenu(panel, index, accessory->path);
        else if (accessory->kind == BarAccessory::Kind::trash)
            showTrashMenu(panel, index);
        return;
    }
    MenuSubject s;
    if (!fillSubject(panel, index, s)) return;

    const auto& services = services_;
    auto& desktop = *services.desktop;
    std::optional<Platform::RunningApp> running;
    if (s.pid) running = desktop.workspace().runningApplication(*s.pid);
    IconMenuState state;
    state.isRunning = running && !running->isTerminated;
    // The bar may still hold the pid of an app that has ended. Dropping it before the subject is
    // copied into the closures keeps the state and the later actions in agreement.
    if (!state.isRunning) s.pid.reset();
    state.isPinned = stores_.pinned.isPinned(s.bundleID, s.barKey);
    state.hasLocation = s.location && services.fileSystem->fileExists(*s.location);
    // Pinning from here needs all three: an id, a bundle that still exists on disk and a bar to
    // pin to.
    state.canPin = s.bundleID && state.hasLocation && s.barKey;
    state.optionHeld = optionHeld();
    // An app without a bundle id never equals the clock's id, so it is not offered the clock item.
    state.offersDigitalClock = s.bundleID == menusClockBundleID;
    state.digitalClock = stores_.preferences.digitalClock();
    if (state.isRunning) {
        state.isHidden = running->isHidden;
        // Only what the rows show: the preview's labels, without its pictures.
        for (const auto& card : content_.windowCards(looks_.makeSnapshot(), *s.pid, s.displayID))
            s.windows.push_back({card.windowID, card.label, card.isMinimized});
        state.windows = s.windows;
        // The gate is tested first, so outside the normal mode the app's menus are not searched at
        // all.
        state.hasNewWindow =
            services_.gate().isNormal() &&
            AppMenuLookup::newWindowItem(desktop.accessibility(), *services.clock, *s.pid, services_.gate())
                .has_value();
        RecentFilesProvider* recentFiles = &content_.recentFiles();
        if (s.bundleID && s.location && recentFiles) {
            // The search runs in the background; this menu shows what was found before.
            recentFiles->refresh(*s.bundleID, *s.location, true);
            // Files deleted since they were found are left out, so each row shown had a file
            // behind it at opening.
            for (const auto& file : recentFiles->files(*s.bundleID))
                if (services.fileSystem->fileExists(file))
                    state.recentFiles.push_back({file, services.fileSystem->displayName(file)});
        }
    }

    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    // The action runs later from the run loop, when this object may be gone; the weak handle turns
    // that case into nothing. The subject is captured by value for the same reason.
    const auto menu = makeMenu(IconMenuBuilder::items(state, desktop.words()), *target,
                               [weak, s](const IconMenuAction& action) {
                                   if (auto* self = weak.get()) self->perform(s, action);
                               });
    fireLater(target, panel.popUp(menu, index));
}

// Builds the menu of an app from the recent list. The subject's pid and windows stay empty and
// `isRunning` keeps its default, so the rows come from the pinned state and the file on disk
// alone.
void IconActions::showRecentMenu(const RecentApp& app, Point screenPoint, DockPanel& panel) {
    const auto& services = services_;
    MenuSubject s;
    s.name = app.name;
    s.bundleID = app.bundleID.empty() ? std::nullopt : std::optional<std::string>(app.bundleID);
    // A recent app is stored as URL text, while the file check, the launch and the pin work with a
    // path.
    s.location =
        app.url.empty() ? std::nullopt : std::optional<std::string>(RecentAppsRules::bundlePath(app.url));
    s.displayID = panel.displayID();
    s.barKey = panel.barKey;

    IconMenuState state;
    // Looks for the app's id in this bar's own pinned list; without a bar key it counts as not
    // pinned.
    if (s.barKey)
        for (const auto& entry : stores_.pinned.entries(s.barKey))
            if (entry.bundleID == app.bundleID) state.isPinned = true;
    state.hasLocation = s.location && services.fileSystem->fileExists(*s.location);
    state.canPin = s.barKey && state.hasLocation;

    auto target = std::make_shared<IconMenuTarget>();
    const auto weak = life_.weak();
    // Held weakly because the bar may be taken down between the opening of the menu and the posted
    // action.
    std::weak_ptr<DockPanel> panelRef = weakPanel(panel);
    const auto menu = makeMenu(IconMenuBuilder::items(state, services.desktop->words()), *target,
                               [weak, panelRef, s](const IconMenuAction& action) {
                                   using Kind = IconMenuAction::Kind;
                                   if (auto* self = weak.get()) {
                                       // Nothing runs for a recent app: no window, hide or quit.
                                       const bool offered = action.kind == Kind::openRecentFile ||
                                                            action.kind == Kind::open ||
                                                            action.kind == Kind::keepInTavrelin ||
                                                            action.kind == Kind::removeFromTavrelin ||
                                                            action.kind == Kind::showInFinder ||
                                                            action.kind == Kind::toggleDigitalClock;
                                       if (offered) self->perform(s, action);
                                   }
                                   // The list and the recent panel close after the action,
                                   // whatever was picked. This step does not depend on the checks
                                   // above it, only on the panel still existing.
                                   if (auto p = panelRef.lock()) {
                                       p->closeList();
                                       if (p->isRecentPanelOpen()) p->hideRecentPanel();
                                   }
                               });
    if (!services.menus) return;
    fireLater(target, services.menus->popUp(menu, screenPoint));
}
