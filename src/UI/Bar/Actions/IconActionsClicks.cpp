// Icon clicks: what a click on a bar icon does to the app behind it on that bar's display.
#include <algorithm>
#include <map>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/WindowActivator.h"
#include "Engine/Rules/ClickDecision.h"
#include "Engine/Rules/ClickPlanner.h"
#include "Engine/Rules/MinimizedRestore.h"
#include "Engine/Sensing/AXWindowMatcher.h"
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Platform/Desktop.h"
#include "Platform/SystemLocations.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/AppIconContent.h"
#include "UI/Bar/Parts/BarAppStates.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarTrash.h"

namespace {

// Turns a click on a bar icon, or on a window's card, into window operations for one app on one
// display. A click takes a fresh snapshot of the windows, has the action chosen from it, and
// passes that action to execute(), which resolves window IDs to descriptions and carries it out.
// Unhiding works on a delay: the app is revealed first, and its windows are looked for again until
// they appear in a snapshot. These paths share the click record, which a raise or restore writes,
// other actions clear, and the next click's decision reads.
constexpr double clicksUnhideRetryDelay = 0.1;
// The count includes the first look, which itself waits one delay, so the looks come roughly 0.1,
// 0.2 and so on up to 0.8 seconds after the unhide.
constexpr int clicksUnhideAttempts = 8;

// Treats an app that is still listed but already terminated as absent. Callers ask again right
// before acting, because a process ID taken from the bar or held across a delay may belong to an
// app that has since quit.
std::optional<Platform::RunningApp> clicksLiveApp(const BarServices& services, int32_t pid) {
    auto app = services.desktop->workspace().runningApplication(pid);
    if (!app || app->isTerminated) return std::nullopt;
    return app;
}

// Falls back to sending back when the preference is unset, is not a string, or holds a string that
// names no known choice.
SecondClick clicksSecondClick(const Preferences& preferences) {
    const auto stored = preferences.defaults()->object(Preferences::Keys::secondClick);
    if (const auto* text = stored.asString())
        if (auto value = secondClickFromRaw(*text)) return *value;
    return SecondClick::sendBack;
}

/// An app's windows in a snapshot, and the IDs of those on one display.
struct ClicksAppWindows {
    std::vector<WindowInfo> all;
    std::vector<uint32_t> here;
};

// Keeps the snapshot's order in both lists, which matters because raiseUnhidden() takes the first
// entry of `here` as the window to raise. `all` spans every display, so an app can have windows in
// `all` while `here` is empty.
ClicksAppWindows clicksAppWindows(const WindowSnapshot& snapshot, int32_t pid, uint32_t displayID) {
    ClicksAppWindows windows;
    for (const auto& w : snapshot.windows) {
        if (w.ownerPID != pid) continue;
        windows.all.push_back(w);
        if (w.displayID == displayID) windows.here.push_back(w.windowID);
    }
    return windows;
}

std::vector<uint32_t> clicksWindowIDs(const std::vector<WindowInfo>& windows) {
    std::vector<uint32_t> ids;
    ids.reserve(windows.size());
    for (const auto& w : windows)
        ids.push_back(w.windowID);
    return ids;
}

// Gives a minimized window the same shape as an open one so both can sit in one lookup. A missing
// frame becomes an empty rectangle, leaving the ID and title to describe the window.
WindowInfo clicksAsWindow(const MinimizedWindowInfo& m) {
    WindowInfo w;
    w.windowID = m.windowID;
    w.ownerPID = m.ownerPID;
    w.ownerName = m.ownerName;
    w.bundleID = m.bundleID;
    w.title = m.title;
    w.frame = m.frame.value_or(Rect{});
    w.displayID = m.displayID;
    return w;
}

} // namespace

// The click record store is bound once here, so it has to be the same object for the whole life of
// this part.
IconActions::IconActions(const BarServices& services, const BarStores& stores, BarSet& bars, BarLooks& looks,
                         BarTrash& trash, AppIconContent& content, BarAppStates& apps)
    : services_(services), stores_(stores), bars_(bars), looks_(looks), trash_(trash), content_(content),
      apps_(apps), clickRecords_(stores.clickRecords), ownPID_(services.desktop->workspace().ownProcessID()) {
}

// Defaulted here rather than in the header, where WindowActivator is only forward declared: the
// unique_ptr needs the complete type to destroy it.
IconActions::~IconActions() = default;

// Reached through execute(), so a delayed raise after an unhide or a click on a window card can be
// what creates the activator, not just an icon click.
WindowActivator& IconActions::activator() {
    const auto& services = services_;
    if (!activator_)
        activator_ = std::make_unique<WindowActivator>(*services.loop, services.desktop->workspace(),
                                                       services.desktop->accessibility(),
                                                       OperatingModePolicy::normalCheck(services.mode));
    return *activator_;
}

// Launches by path alone; the bundle ID is ignored, and an empty path does nothing.
void IconActions::launchApp(const std::string& appPath, const std::optional<std::string>&) {
    if (appPath.empty()) return;
    // Launch failures are not shown: the launch notification alone drives the bars.
    services_.desktop->workspace().launchApplication(appPath,
                                                     [](std::optional<int32_t>, const std::string&) {});
}

void IconActions::unhideApp(int32_t pid, uint32_t displayID) {
    if (!clicksLiveApp(services_, pid)) return;
    // Forgets the last raise, so the next click is not judged as a second click on a window raised
    // before the app was unhidden.
    clickRecords_.memory.reset();
    auto& workspace = services_.desktop->workspace();
    workspace.unhide(pid);
    workspace.activate(pid, Platform::ActivateOption::none);
    apps_.forgetHidden(pid);
    // The raise is put off because the app's windows may not be in a snapshot yet right after the
    // unhide; attempt 0 starts the count.
    raiseAfterUnhide(pid, displayID, 0);
    looks_.lookNow();
}

// Maps the clicked position to a slot, then uses the slot's own index within the list of its kind.
// Each list is bounds-checked, so a position that no longer matches the model does nothing.
void IconActions::handleIconClick(DockPanel& panel, int index) {
    const BarModel& m = panel.model();
    const auto slot = m.slot(index);
    if (!slot) return;
    const auto i = static_cast<std::size_t>(slot->index);
    switch (slot->kind) {
    case BarLayout::Slot::Kind::pinned: {
        if (i >= m.pinned().size()) return;
        // A copy, so the entry stays valid whatever the calls below cause to happen to the model's
        // list.
        const PinnedBarApp item = m.pinned()[i];
        if (item.isGroup()) return; // the panel opens the group's list itself
        // No process ID means the pinned app is not running, so the click launches it; the hidden
        // check comes next because a hidden app must be revealed before its windows can be raised.
        if (!item.pid)
            launchApp(item.url, item.bundleID);
        else if (item.isHidden)
            unhideApp(*item.pid, panel.displayID());
        else
            handleClick(panel, *item.pid, true);
        return;
    }
    case BarLayout::Slot::Kind::open: {
        if (i >= m.apps().size()) return;
        const BarApp app = m.apps()[i];
        if (app.isHidden)
            unhideApp(app.pid, panel.displayID());
        else
            handleClick(panel, app.pid, false);
        return;
    }
    case BarLayout::Slot::Kind::tail: {
        const auto tail = m.tailItems();
        if (i >= tail.size()) return;
        // The Trash is the one tail item whose click is handled here; clicks on other tail items
        // fall through without effect.
        if (tail[i].kind == TailItem::Kind::accessory && tail[i].accessory.kind == BarAccessory::Kind::trash)
            openItems({trash_.trashFolder()}, std::nullopt);
        return;
    }
    }
}

// Collects what is known about the app on this display into a Situation, lets ClickDecision
// choose, and then either reopens the app or executes the chosen action. The bars' own process
// leaves early, since its windows are ordered front directly instead of through the activator.
void IconActions::handleClick(DockPanel& panel, int32_t pid, bool isPinned) {
    const uint32_t display = panel.displayID();
    const WindowSnapshot snapshot = looks_.makeSnapshot();
    const auto& services = services_;
    Preferences& preferences = stores_.preferences;
    const auto [appWindows, here] = clicksAppWindows(snapshot, pid, display);
    if (pid == ownPID_) {
        bringOwnWindowsForward(ClickPlanner::targets(here, preferences.multiWindowClick()));
        return;
    }
    std::vector<MinimizedWindowInfo> minimizedHere;
    for (const auto& m : snapshot.minimizedWindows)
        if (m.ownerPID == pid && m.displayID == display) minimizedHere.push_back(m);

    ClickDecision::Situation s;
    // Windows on this display and windows anywhere are passed separately, so the decision can tell
    // an app with no windows from one whose windows are all on other displays.
    s.windowsHere = here;
    s.appWindows = clicksWindowIDs(appWindows);
    for (const auto& m : minimizedHere)
        s.minimizedHere.push_back({m.windowID, m.minimizedOrder});
    s.inFullScreenHere = apps_.isFullScreen(pid, display);
    s.isPinned = isPinned;
    auto& workspace = services.desktop->workspace();
    const auto front = workspace.frontmostApplication();
    s.isFrontmost = front && front->pid == pid;
    s.mode = services_.gate().current();
    s.multiWindowClick = preferences.multiWindowClick();
    s.secondClick = clicksSecondClick(preferences);
    // The record left by the previous raise or restore; together with the current window list it
    // lets the decision recognise a second click.
    s.record = clickRecords_.memory;
    s.normalWindows = FrontWindowProbe::normalWindows(services.desktop->windowServer());
    s.isRunningApp = [this](int32_t other) { return clicksLiveApp(services_, other).has_value(); };

    const ClickDecision::Plan plan = ClickDecision::decide(s);
    if (plan.step == ClickDecision::Plan::Step::reopen) {
        // Passes whether the app has a window on any display, not just on this one, because
        // reopenApp() treats a file manager without windows differently.
        reopenApp(pid, !appWindows.empty());
        return;
    }
    const bool restoring = plan.action.kind == ClickAction::Kind::restore;
    // Minimized windows are handed over just for a restore; for other actions, an ID is resolved
    // among the app's listed windows alone.
    execute(plan.action, pid, appWindows, restoring ? minimizedHere : std::vector<MinimizedWindowInfo>{});
}

// Tries the most specific route first: the home folder for a file manager with no windows, then a
// launch by bundle path, then plain activation for an app that has no path. A file manager with a
// window on another display therefore takes the launch route.
void IconActions::reopenApp(int32_t pid, bool hasAnyWindow) {
    const auto app = clicksLiveApp(services_, pid);
    if (!app) return;
    clickRecords_.memory.reset();
    auto& workspace = services_.desktop->workspace();
    const auto locations = Platform::SystemLocations::current();
    if (app->bundleID && *app->bundleID == locations.fileManagerBundleID && !hasAnyWindow) {
        // A file manager without windows opens one on the home folder.
        openItems({locations.homeFolder}, std::nullopt);
        workspace.activate(pid, Platform::ActivateOption::none);
        return;
    }
    if (app->bundlePath) {
        launchApp(*app->bundlePath, app->bundleID);
        return;
    }
    workspace.activate(pid, Platform::ActivateOption::none);
}

void IconActions::raiseAfterUnhide(int32_t pid, uint32_t displayID, int attempt) {
    const auto weak = life_.weak();
    // The closure holds the part weakly, so a call that comes due after the part is gone does
    // nothing.
    services_.loop->postAfter(clicksUnhideRetryDelay, [weak, pid, displayID, attempt] {
        if (auto* self = weak.get()) self->raiseUnhidden(pid, displayID, attempt);
    });
}

// One look in the unhide sequence. A window on the display ends the search; otherwise another look
// is scheduled until the attempts run out, and after the last one a minimized window on that
// display is restored instead.
void IconActions::raiseUnhidden(int32_t pid, uint32_t displayID, int attempt) {
    if (!clicksLiveApp(services_, pid)) return;
    const WindowSnapshot snapshot = looks_.makeSnapshot();
    const auto [appWindows, here] = clicksAppWindows(snapshot, pid, displayID);
    const bool normal = services_.gate().isNormal();
    if (!here.empty()) {
        // Just the first listed window is raised, even if several are on the display. Outside
        // normal mode no window is named and the app is merely activated.
        execute(normal ? ClickAction::raise({here.front()}) : ClickAction::activateOnly(), pid, appWindows,
                {});
        return;
    }
    // With 8 attempts numbered 0 to 7, attempt 6 still schedules another look (7 < 8), while
    // attempt 7 goes on to the minimized windows below.
    if (attempt + 1 < clicksUnhideAttempts) {
        raiseAfterUnhide(pid, displayID, attempt + 1);
        return;
    }
    if (!normal) return;
    std::vector<MinimizedWindowInfo> all;
    std::vector<MinimizedRestore::Candidate> candidates;
    for (const auto& m : snapshot.minimizedWindows) {
        if (m.ownerPID != pid) continue;
        all.push_back(m);
        // Candidates are limited to the display the user clicked on, so a window minimized on
        // another display is not pulled out; `all` serves just to look up the picked ID.
        if (m.displayID == displayID) candidates.push_back({m.windowID, m.minimizedOrder});
    }
    if (const auto picked = MinimizedRestore::pick(candidates))
        execute(ClickAction::restore(*picked), pid, appWindows, all);
}

// With IDs {3, 5, 8} the panels are ordered front as 8, 5, 3, leaving 3 on top. IDs without a
// panel are skipped, and an empty list still activates the process.
void IconActions::bringOwnWindowsForward(const std::vector<uint32_t>& ids) {
    const auto& services = services_;
    services.desktop->workspace().activate(ownPID_, Platform::ActivateOption::ignoringOtherApps);
    // Ordered front from the last to the first, so the first ends on top.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (auto* window = services.panels ? services.panels->panel(*it) : nullptr) window->orderFront();
    clickRecords_.memory.reset();
}

// Checks the card against a fresh snapshot, because the window may have closed or changed state
// since the card was drawn.
void IconActions::bringWindowForward(int32_t pid, const PreviewCard& card) {
    const WindowSnapshot snapshot = looks_.makeSnapshot();
    std::vector<WindowInfo> appWindows;
    for (const auto& w : snapshot.windows)
        if (w.ownerPID == pid) appWindows.push_back(w);
    const uint32_t id = card.windowID;
    const bool isAppWindow = std::any_of(appWindows.begin(), appWindows.end(),
                                         [id](const WindowInfo& w) { return w.windowID == id; });
    if (pid == ownPID_) {
        bringOwnWindowsForward(isAppWindow ? std::vector<uint32_t>{id} : std::vector<uint32_t>{});
        return;
    }
    const bool normal = services_.gate().isNormal();
    std::vector<MinimizedWindowInfo> minimized;
    for (const auto& m : snapshot.minimizedWindows)
        if (m.ownerPID == pid) minimized.push_back(m);
    const bool isMinimized = std::any_of(minimized.begin(), minimized.end(),
                                         [id](const MinimizedWindowInfo& m) { return m.windowID == id; });
    // Stays in force when the card no longer matches the snapshot. It still goes through
    // execute(), which then clears the click record.
    ClickAction action = ClickAction::nothing();
    if (card.isMinimized) {
        if (normal && isMinimized) action = ClickAction::restore(id);
    } else if (isAppWindow) {
        action = normal ? ClickAction::raise({id}) : ClickAction::activateOnly();
    }
    execute(action, pid, appWindows, minimized);
}

namespace {

/// The action's windows as the snapshot describes them, in the action's order; none for actions
/// that name no window.
std::vector<WindowInfo> clicksResolvedWindows(const ClickAction& action,
                                              const std::vector<WindowInfo>& appWindows,
                                              const std::vector<MinimizedWindowInfo>& minimized) {
    using Kind = ClickAction::Kind;
    // Listed windows are inserted before minimized ones, so if an ID appears in both, the listed
    // description is kept. IDs found in neither are dropped: an action naming {7, 9} with just 9
    // known resolves to {9}.
    std::map<uint32_t, WindowInfo> lookup;
    for (const auto& w : appWindows)
        lookup.emplace(w.windowID, w); // the first of equal ids wins
    for (const auto& m : minimized)
        lookup.emplace(m.windowID, clicksAsWindow(m));
    std::vector<WindowInfo> resolved;
    if (action.kind != Kind::nothing && action.kind != Kind::activateOnly)
        for (uint32_t id : action.windows) {
            const auto it = lookup.find(id);
            if (it != lookup.end()) resolved.push_back(it->second);
        }
    return resolved;
}

/// The window a send-back click raises in front of the clicked one, as the window server lists it now.
std::vector<WindowInfo> clicksSendBackWindows(Platform::Desktop& desktop, const ClickAction& action) {
    // The window belongs to another app, so it cannot be found among the clicked app's windows and
    // is looked up by ID in the window server's list. If it has gone, the result is empty.
    const uint32_t window = action.windows.empty() ? 0 : action.windows.front();
    std::vector<WindowInfo> windows;
    for (const auto& e : FrontWindowProbe::normalWindows(desktop.windowServer())) {
        if (e.id != window) continue;
        WindowInfo w;
        w.windowID = e.id;
        w.ownerPID = e.pid;
        w.title = e.title;
        w.frame = e.frame;
        windows.push_back(w);
    }
    return windows;
}

} // namespace

// Resolves the windows, updates the click record, and then acts. The record has to come before the
// switch, because raising changes both the frontmost app and the window order it is built from.
void IconActions::execute(const ClickAction& action, int32_t pid, const std::vector<WindowInfo>& appWindows,
                          const std::vector<MinimizedWindowInfo>& minimized) {
    using Kind = ClickAction::Kind;
    auto& desktop = *services_.desktop;
    auto& workspace = desktop.workspace();
    const bool namesWindows = action.kind == Kind::raise || action.kind == Kind::minimize ||
                              action.kind == Kind::sendBack || action.kind == Kind::restore;
    auto outcome = std::make_shared<ClickOutcome>(std::string(action.outcome()), pid,
                                                  namesWindows ? action.windows : std::vector<uint32_t>{});

    const auto resolved = clicksResolvedWindows(action, appWindows, minimized);

    if (action.kind == Kind::raise || action.kind == Kind::restore) {
        // Taken before anything is raised: the app a second click would send the clicked one behind.
        const auto front = workspace.frontmostApplication();
        clickRecords_.memory =
            ClickDecision::recordAfter(action, pid, front ? std::optional<int32_t>(front->pid) : std::nullopt,
                                       FrontWindowProbe::normalWindows(desktop.windowServer()));
    } else {
        // A click after a minimize or a send-back therefore starts without a record: raise, send
        // back, and the third click is decided afresh.
        clickRecords_.memory.reset();
    }

    const bool normal = services_.gate().isNormal();
    switch (action.kind) {
    case Kind::raise:
        activator().raise(pid, resolved, outcome);
        break;
    case Kind::minimize:
        activator().minimize(pid, resolved, outcome);
        if (auto* finder = content_.minimizedFinder(); finder && stores_.preferences.showMinimizedWindows()) {
            // Listed as minimized at once, before an Accessibility scan finds it.
            const double now = services_.clock->now();
            // Noted before lookNow(), so the look that follows can already count these windows as
            // minimized.
            for (const auto& w : resolved)
                finder->noteMinimized(w, now);
        }
        looks_.lookNow();
        break;
    case Kind::sendBack:
        // Raises the other app's window under that app's process ID; the clicked app ends up
        // behind without being moved itself.
        activator().raise(action.otherPID, clicksSendBackWindows(desktop, action), outcome);
        break;
    case Kind::restore: {
        if (resolved.empty()) break;
        const WindowInfo& w = resolved.front();
        // Outside normal mode the window is left minimized and just its app is activated.
        if (!normal) {
            workspace.activate(pid, Platform::ActivateOption::none);
            break;
        }
        auto& ax = desktop.accessibility();
        const auto elements =
            AXWindowMatcher::resolve(ax, pid, {CGWindowDescriptor{w.windowID, w.frame, w.title}});
        // The minimized attribute is cleared before the raise, so the window is on its way back
        // when it is brought forward. If no Accessibility element matches, this step is skipped
        // and the raise is still requested.
        if (const auto it = elements.find(w.windowID); it != elements.end())
            ax.setAttribute(it->second, Platform::AXName::minimized, false);
        activator().raise(pid, {w}, outcome);
        break;
    }
    case Kind::activateOnly:
        if (clicksLiveApp(services_, pid)) workspace.activate(pid, Platform::ActivateOption::none);
        break;
    case Kind::nothing:
        break;
    }
}
