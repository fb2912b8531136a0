#pragma once
// The icons' actions and item lists alone on a simulated desktop: two displays side by side (the main
// one, 1440×900, and a 1920×1080 one at the right), a desktop on each, two running apps; a bar per
// display whose content each test sets itself; every store over one in-memory domain, time on the
// virtual clock. What the actions ask of the rest of the bars is answered here, simply: the looks go
// through the real snapshot stages (windows, then minimized windows), the Trash is counted on the
// simulated file system, and the cycle's and content's other answers are recorded for the tests.
// Once `start()` ran, each look also draws the bars with the real content builder, as the
// coordinator's cycle does, so a test sees what the bars show after an action.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/RecentFilesProvider.h"
#include "Engine/Icons/IconImage.h"
#include "Engine/Icons/SmallIconCache.h"
#include "Engine/Previews/PreviewCards.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/BarLayout.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/MinimizedWindowFinder.h"
#include "Engine/Sensing/SnapshotPipeline.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Engine/Sensing/TrashWatch.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/Support/Animator.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Platform/SystemLocations.h"
#include "Settings/BarPositionStore.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/BarDesktop.h"
#include "UI/Bar/BarTestServices.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Panel/BarListKind.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/AppIconContent.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarAppStates.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarTrash.h"
#include "UI/Bar/Parts/BarVisibility.h"
#include "UI/Bar/PopUps/PreviewPanel.h"

/// The tests' view of the folder lists' reads, watches and shortcut choices.
struct FolderListsProbe {
    /// The folder lists' reads as cached, by folder.
    static std::map<std::string, FolderLists::FolderRead>& folderReads(FolderLists& f) {
        return f.folderReads_;
    }
    static std::size_t folderWatchCount(const FolderLists& f) { return f.folderWatchers_.size(); }
    /// As right after start-up, before the user's shortcuts were listed.
    static void forgetShortcutChoices(FolderLists& f) { f.appleShortcutChoices_.reset(); }
};

namespace IconActionsWorld {

using BarDesktop::app;
using BarDesktop::mailPID;
using BarDesktop::mainDisplay;
using BarDesktop::mainUUID;
using BarDesktop::notesPID;
using BarDesktop::ownPID;
using BarDesktop::sideDesk;
using BarDesktop::sideDisplay;
using BarDesktop::sideUUID;
using BarDesktop::trash;
using BarDesktop::window;
inline constexpr int64_t mainDesk = BarDesktop::mainDesk1;

/// Notes with a window on the main display, in front; Mail with one on the side display; no Dock.
inline Platform::Sim::SimWorld world() {
    auto w = BarDesktop::oneDeskEach();
    w.dock = {};
    return w;
}

inline Platform::ImageRef colourIcon(uint32_t argb) {
    return Platform::Image::filled(8, 8, {8, 8}, argb);
}

/// Every bar shown: the content builder asks it only whether every bar is hidden.
class ShownBars final : public BarVisibility {
  public:
    bool isHidden(const Bar&) const override { return false; }
    BarPanelLayout desiredLayout(const Bar&, const Platform::ScreenInfo&) const override { return {}; }
    bool barsHidden() const override { return false; }
    void requestPointerEvaluation() override {}
    void barSettled(const Bar&) override {}
};

/// The whole graph of one test. It stands in for the rest of the bars: the looks, the Trash, what
/// the content knows of an app and what the cycle keeps of the apps.
struct World : BarLooks, BarTrash, AppIconContent, BarAppStates {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    Platform::SimFileSystem& files = desk->fileSystem();
    Platform::SimSystemIcons icons;
    Platform::Animator animator{loop, clock};
    Platform::NotificationCenter center{&loop};
    /// Context menus and alerts, answered by title as a person would.
    Platform::Sim::ScriptedMenuPresenter menus;
    /// The menus the bars pop: the scripted ones, unless a test puts a host with a loop of its own
    /// here before the bars are made.
    Platform::MenuPresenter* panelMenus = &menus;
    Platform::Sim::ScriptedAlertPresenter alerts;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    BarPositionStore positions{defaults, &center};
    std::unique_ptr<ClickRecordStore> clicks;
    std::unique_ptr<RecentAppsStore> recents;
    PinnedAppsStore pinned{defaults, center, std::string("com.tavrelin.app")};
    std::shared_ptr<FolderListStore> folderStore;
    std::shared_ptr<ShortcutsListStore> shortcutStore;
    OperatingModePolicy::SharedGate mode;
    BarServices services;
    std::unique_ptr<BarStores> stores;

    // The looks: the windows, then the minimized windows, as the bars' own pipeline takes them.
    std::unique_ptr<WindowEnumerator> enumerator;
    std::unique_ptr<MinimizedWindowFinder> finder;
    SnapshotPipeline::Maker maker;
    std::unique_ptr<TrashWatch> trashWatch;
    std::unique_ptr<RecentFilesProvider> recentFilesProvider;

    // What the actions asked of the rest of the bars.
    int looksAsked = 0;
    int workNoted = 0;
    int liveRedraws = 0;
    bool stopped = false;
    std::vector<int32_t> forgottenHidden;
    /// The apps the cycle kept on a display's bar for a full-screen window.
    std::set<std::pair<int32_t, uint32_t>> fullScreen;

    BarSet bars{[](Bar&, uint32_t) {}};
    std::unique_ptr<IconActions> actions;
    std::unique_ptr<FolderLists> folders;
    /// What the bars show, drawn at each look once `start()` ran.
    ShownBars shownBars;
    std::unique_ptr<BarContentBuilder> content;
    std::optional<Platform::ObserverToken> pinnedObserver;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        // The home of the world's user: the Trash the file system moves items to is the bars' Trash.
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome("/home/u", "", "/Applications/Tavrelin.app"));
        // Normal mode: trusted, no mode chosen.
        mode = BarDesktop::trustGate(*desk);
        files.addFolder(IconActionsWorld::trash);
        for (const auto& a : desk->world().apps)
            if (a.bundlePath) files.addFolder(*a.bundlePath);
        defaults->set(PinnedAppsStore::migratedKey, true);
        clicks = std::make_unique<ClickRecordStore>(desk->workspace());
        recents = std::make_unique<RecentAppsStore>(defaults, std::string("com.tavrelin.app"),
                                                    desk->workspace(), files, clock);
        Preferences* prefs = &preferences;
        folderStore = std::make_shared<FolderListStore>(
            pinned.defaults(), center, [prefs] { return prefs->showDownloads(); }, files);
        shortcutStore = std::make_shared<ShortcutsListStore>(pinned.defaults(), center);
        makeServices();
        stores = std::make_unique<BarStores>(BarStores{positions, preferences, *clicks, *recents, pinned,
                                                       nullptr, folderStore, shortcutStore});
        makeLooks();
        actions = std::make_unique<IconActions>(services, *stores, bars, *this, *this, *this, *this);
        folders = std::make_unique<FolderLists>(services, *stores, bars, *this, *actions);
        actions->setFolders(*folders);
        folders->start();
    }
    ~World() {
        pinnedObserver.reset();
        if (content) content->stop();
        folders->stop();
        bars.closeAll();
        content.reset();
        Platform::SystemLocations::install(std::nullopt);
    }

    void makeServices() {
        services = BarDesktop::services(loop, clock, *desk, animator, mode);
        services.menus = &menus;
        services.alerts = &alerts;
        services.icons = &icons;
        services.notifications = &center;
        services.trashFolder = IconActionsWorld::trash;
        services.home = "/home/u";
        services.smallIcons = SmallIconCache::forDesktop(*desk);
    }

    void makeLooks() {
        auto& desktop = *desk;
        enumerator =
            std::make_unique<WindowEnumerator>(desktop.windowServer(), desktop.screens(), desktop.workspace(),
                                               desktop.foreignDefaults("com.apple.dock"));
        Preferences* prefs = &preferences;
        MinimizedWindowFinder::Options options;
        options.isEnabled = [prefs] { return prefs->showMinimizedWindows(); };
        options.isTrusted = OperatingModePolicy::normalCheck(mode);
        finder = std::make_unique<MinimizedWindowFinder>(loop, clock, desktop.workspace(),
                                                         &desktop.accessibility(), std::move(options));
        SnapshotPipeline::Stages stages;
        MinimizedWindowFinder* f = finder.get();
        stages.minimized = [f](const WindowSnapshot& s, double now) { return f->apply(s, now); };
        maker = SnapshotPipeline::compose(*enumerator, clock, std::move(stages));
        trashWatch = std::make_unique<TrashWatch>(
            loop, &files, [] { return IconActionsWorld::trash; },
            [](const std::string&, std::function<void()>, std::function<void()>) { return nullptr; });
        recentFilesProvider = RecentFilesProvider::make(loop, clock, "/home/u", desktop.appBundles(),
                                                        desktop.recentDocuments());
    }

    // BarLooks
    bool isStopped() const override { return stopped; }
    void lookNow() override {
        ++looksAsked;
        if (content && !stopped) draw(makeSnapshot());
    }
    WindowSnapshot makeSnapshot() const override { return maker(); }
    void barChanged(Bar&) override {}
    void noteWork() override { ++workNoted; }
    void pointerActive() override {}
    void lookAfresh() override {}
    void barsAway() override {}
    // BarTrash
    std::string trashFolder() const override { return IconActionsWorld::trash; }
    const TrashWatch& trash() const override { return *trashWatch; }
    void lookAtTrash() override { trashWatch->look(); }
    // AppIconContent
    std::vector<PreviewCard> windowCards(const WindowSnapshot& snapshot, int32_t pid,
                                         uint32_t displayID) override {
        return PreviewCards::build(PreviewCards::windows(snapshot.windows, pid, displayID),
                                   PreviewCards::minimizedWindows(snapshot.minimizedWindows, pid, displayID),
                                   [](uint32_t) { return std::optional<std::string>(); });
    }
    RecentFilesProvider& recentFiles() override { return *recentFilesProvider; }
    MinimizedWindowFinder* minimizedFinder() override { return finder.get(); }
    void redrawLiveIcons() override { ++liveRedraws; }
    // BarAppStates
    bool isFullScreen(int32_t pid, uint32_t displayID) const override {
        return fullScreen.contains({pid, displayID});
    }
    void forgetHidden(int32_t pid) override { forgottenHidden.push_back(pid); }

    /// Runs what is due now and what it posts.
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }
    /// One look at the windows, as the bars' change monitor takes it, and what it set off (a scan of
    /// the minimized windows).
    WindowSnapshot look() {
        auto snapshot = makeSnapshot();
        if (content && !stopped) draw(snapshot);
        settle();
        return snapshot;
    }

    /// Starts the content as the coordinator does: the recent apps observed, a new look whenever the
    /// pinned list changes, and a first look that puts a bar on each display.
    void start() {
        content = std::make_unique<BarContentBuilder>(
            services, BarContentStores{preferences, pinned, *recents, *folderStore}, bars, *this, shownBars,
            std::make_unique<RealBarContentSource>());
        pinnedObserver = center.observe(PinnedAppsStore::didChange, &pinned, [this](const auto&) {
            content->forgetPinnedLookups();
            lookNow();
        });
        recents->startObserving();
        content->start();
        look();
    }

    /// The content's part of one of the coordinator's cycles, in its order: the builder draws each
    /// display's items and the display's bar (made on first sight) shows them.
    void draw(const WindowSnapshot& shot) {
        content->beginLook();
        content->syncIconRendering();
        content->pruneThumbnails(shot);
        std::vector<uint32_t> ids;
        for (const auto& d : shot.displays)
            ids.push_back(d.displayID);
        const auto plans =
            BarCyclePlan::plan(ids, SpaceInfo::desktops(desk->windowServer(), ids), shot, {}, {});
        const auto items = content->items(plans);
        for (std::size_t i = 0; i < plans.size(); ++i) {
            BarModel& m = panel(plans[i].displayID).model();
            const auto recentApps = content->recents(items[i]);
            m.apps.setIfChanged(content->runningApps(plans[i], items[i], shot));
            m.pinned.setIfChanged(items[i].pinned);
            m.badges.setIfChanged(content->badges());
            m.stackIcon = content->stackIcon(recentApps);
            m.recents.setIfChanged(recentApps);
            auto tail = content->accessoryLook(panel(plans[i].displayID).displayUUID());
            m.accessoryIcons.setIfChanged(tail.icons);
            m.accessories.setIfChanged(tail.list);
        }
        content->updateBadges();
        content->finishLiveLook();
        // The folders and shortcuts the bars now show are read ahead, as after each of the cycle's looks.
        folders->syncPrefetch();
    }

    /// The running app as its icon shows it on a bar.
    BarApp openApp(int32_t pid) {
        const auto a = desk->app(pid);
        BarApp item;
        item.pid = pid;
        if (!a) return item;
        item.bundleID = a->bundleID;
        item.name = a->name.value_or("");
        item.bundleURL = a->bundlePath;
        item.isHidden = a->hidden;
        item.icon = colourIcon(0xffc07030u);
        return item;
    }
    /// A pinned app, running as `pid` when given.
    PinnedBarApp pinnedApp(const std::string& bundleID, const std::string& path,
                           std::optional<int32_t> pid = std::nullopt) {
        PinnedBarApp item;
        item.bundleID = bundleID;
        item.url = path;
        item.name = bundleID;
        item.icon = colourIcon(0xff3070c0u);
        item.pid = pid;
        item.showsDot = pid.has_value();
        if (pid)
            if (const auto a = desk->app(*pid)) item.isHidden = a->hidden;
        return item;
    }

    /// The display's bar, made on first use at the bottom of the display with its desktop's key.
    DockPanel& panel(uint32_t display) {
        for (const auto& b : bars.on(display))
            return *b->panel;
        Rect at;
        for (const auto& screen : desk->screens().screens())
            if (screen.displayID == display) at = screen.frame;
        DockPanelServices s;
        s.loop = &loop;
        s.clock = &clock;
        s.panels = &desk->panelHost();
        s.pointer = &desk->pointer();
        s.animator = &animator;
        s.menus = panelMenus;
        s.workspaceCenter = &desk->workspace().notificationCenter();
        s.screens = &desk->screens();
        s.fileSystem = &files;
        s.notice = folders->sharedNotice();
        s.ownPID = ownPID;
        auto p = std::make_shared<DockPanel>(display, display == mainDisplay ? mainUUID : sideUUID,
                                             Rect{at.x + 100, at.y + 20, 200, 64}, s);
        p->barKey = BarKey{display == mainDisplay ? mainUUID : sideUUID, "first"};
        // The list pop-ups read and pick through the folder lists, as the cycle wires each bar.
        FolderLists* f = folders.get();
        p->listProvider = [f](DockPanel& panel, const BarListKind& kind) {
            return f->listContent(kind, panel);
        };
        p->onListPicked = [f](DockPanel& panel, const BarListKind& kind, int row) {
            f->listPicked(kind, row, panel);
        };
        bars.add(display, std::make_shared<Bar>(bars.takeSeq(), p, SnapPosition{}));
        return *p;
    }

    /// Sets what the display's bar shows and sizes it to that, as the cycle and placement do.
    DockPanel& show(uint32_t display, const std::vector<PinnedBarApp>& pinnedItems,
                    const std::vector<BarApp>& apps = {}, const std::vector<BarAccessory>& tail = {}) {
        DockPanel& p = panel(display);
        BarModel& m = p.model();
        m.pinned = pinnedItems;
        m.apps = apps;
        std::map<BarAccessory, Platform::ImageRef> tailIcons;
        for (const auto& a : tail)
            tailIcons[a] = colourIcon(0xff808080u);
        m.accessories = tail;
        m.accessoryIcons = tailIcons;
        p.setEdge(BarEdge::bottom);
        const double len = BarLayout::length(int(m.apps().size()), m.pinnedSlotCount(), m.iconSize(),
                                             int(m.tailItems().size()), m.emptyTextWidth());
        const Rect f = p.frame();
        p.setFrame({f.x, f.y, len, m.iconSize() + 16});
        p.setFullSize({len, m.iconSize() + 16});
        p.settledFrame = p.frame();
        p.orderFrontRegardless();
        settle();
        return p;
    }

    /// The slot of a running app on the display's bar; -1 when it has none.
    int openSlot(uint32_t display, int32_t pid) {
        const BarModel& m = panel(display).model();
        for (std::size_t i = 0; i < m.apps().size(); ++i)
            if (m.apps()[i].pid == pid) return m.pinnedSlotCount() + static_cast<int>(i);
        return -1;
    }
    /// The slot of a pinned item by its bundle id; -1 when the bar has none.
    int pinnedSlot(uint32_t display, const std::string& bundleID) {
        const auto& items = panel(display).model().pinned();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].bundleID == bundleID) return static_cast<int>(i);
        return -1;
    }
    /// The slot of a tail accessory; -1 when the bar has none.
    int tailSlot(uint32_t display, const BarAccessory& accessory) {
        const BarModel& m = panel(display).model();
        const auto tail = m.tailItems();
        for (std::size_t i = 0; i < tail.size(); ++i)
            if (tail[i].kind == TailItem::Kind::accessory && tail[i].accessory == accessory)
                return m.pinnedSlotCount() + m.openCount() + static_cast<int>(i);
        return -1;
    }
};

} // namespace IconActionsWorld
