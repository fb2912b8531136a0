#pragma once
// The content builder alone on the simulated two-display desktop: the stores it reads over one
// in-memory domain, simple answers for the coordinator's looks and the bars' visibility, and one bar
// per display that each look writes what the builder drew into. Time runs on the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/BarCyclePlan.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/SpaceInfo.h"
#include "Engine/Sensing/WindowEnumerator.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/Support/Animator.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarDesktop.h"
#include "UI/Bar/BarTestServices.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/BarContentSource.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"

namespace BarContentWorld {

using namespace BarDesktop;

/// The coordinator's looks as the builder asks them: stopped when told, and a snapshot through the
/// builder's own pipeline.
class Looks final : public BarLooks {
  public:
    bool stopped = false;
    int looksAsked = 0;
    std::function<WindowSnapshot()> snapshot;

    bool isStopped() const override { return stopped; }
    void lookNow() override { ++looksAsked; }
    WindowSnapshot makeSnapshot() const override { return snapshot ? snapshot() : WindowSnapshot{}; }
    void barChanged(Bar&) override {}
    void pointerActive() override {}
    void lookAfresh() override {}
    void barsAway() override {}
    void noteWork() override {}
};

/// The bars shown, unless the test hides every bar.
class Visibility final : public BarVisibility {
  public:
    bool allHidden = false;

    bool isHidden(const Bar&) const override { return false; }
    BarPanelLayout desiredLayout(const Bar&, const Platform::ScreenInfo&) const override { return {}; }
    bool barsHidden() const override { return allHidden; }
    void requestPointerEvaluation() override {}
    void barSettled(const Bar&) override {}
};

/// The builder and what it stands on; `look()` takes one look as the coordinator does.
struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    bool titlesHang = false;
    TitleHangingDesktop desktop{*desk, clock, titlesHang};
    /// The world's files: the Trash, folders and app bundles the bars see.
    Platform::SimFileSystem& files = desk->fileSystem();
    Platform::SimSystemIcons icons;
    Platform::Animator animator{loop, clock};
    Platform::NotificationCenter center{&loop};
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    std::unique_ptr<RecentAppsStore> recents;
    PinnedAppsStore pinned{defaults, center, std::string("com.tavrelin.app")};
    std::unique_ptr<FolderListStore> folders;
    OperatingModePolicy::SharedGate mode;
    BarServices services;
    /// The bars the builder draws into; closing one just lets it go.
    BarSet bars{[](Bar& bar, uint32_t) {
        bar.panel->orderOut();
        bar.panel->close();
    }};
    Looks looks;
    Visibility visibility;
    std::unique_ptr<WindowEnumerator> enumerator;
    std::unique_ptr<BarContentBuilder> builder;

    explicit World(Platform::Sim::SimWorld w = world(),
                   std::unique_ptr<BarContentSource> source = std::make_unique<RealBarContentSource>())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        // The home of the world's user: the Trash the file system moves items to is the bars' Trash.
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome("/home/u", "", "/Applications/Tavrelin.app"));
        mode = BarDesktop::trustGate(*desk);
        files.addFolder(trash);
        for (const auto& a : desk->world().apps)
            if (a.bundlePath) files.addFolder(*a.bundlePath);
        defaults->set(PinnedAppsStore::migratedKey, true);
        recents = std::make_unique<RecentAppsStore>(defaults, std::string("com.tavrelin.app"),
                                                    desk->workspace(), files, clock);
        folders = std::make_unique<FolderListStore>(
            defaults, center, [this] { return preferences.showDownloads(); }, files);
        services = BarDesktop::services(loop, clock, desktop, animator, mode);
        services.icons = &icons;
        services.notifications = &center;
        services.trashFolder = trash;
        services.home = "/home/u";
        enumerator =
            std::make_unique<WindowEnumerator>(desktop.windowServer(), desktop.screens(), desktop.workspace(),
                                               desktop.foreignDefaults("com.apple.dock"));
        make(std::move(source));
    }
    ~World() {
        bars.closeAll();
        builder.reset();
        Platform::SystemLocations::install(std::nullopt);
    }

    /// A new builder over `source` on the services as they are now.
    void make(std::unique_ptr<BarContentSource> source) {
        builder.reset();
        builder = std::make_unique<BarContentBuilder>(
            services, BarContentStores{preferences, pinned, *recents, *folders}, bars, looks, visibility,
            std::move(source));
        looks.snapshot = builder->snapshotMaker(*enumerator);
    }

    /// Starts the builder, takes the first look and lets it settle.
    void start() {
        recents->startObserving();
        builder->start();
        look();
        settle();
    }
    /// Runs what is due now and what it posts.
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }

    WindowSnapshot snapshot() { return looks.makeSnapshot(); }
    /// Each display's plan for the snapshot, no app kept anywhere by the memories.
    std::vector<BarCyclePlan::DisplayPlan> plans(const WindowSnapshot& snapshot) {
        std::vector<uint32_t> ids;
        for (const auto& d : snapshot.displays)
            ids.push_back(d.displayID);
        return BarCyclePlan::plan(ids, SpaceInfo::desktops(desktop.windowServer(), ids), snapshot, {}, {});
    }
    /// The plan of one display for a fresh snapshot.
    BarCyclePlan::DisplayPlan plan(uint32_t display) {
        for (auto& p : plans(snapshot()))
            if (p.displayID == display) return p;
        ADD_FAILURE() << "no plan for display " << display;
        return {};
    }
    /// Everything the builder draws for one display now.
    BarContent content(uint32_t display) { return builder->build(plan(display), snapshot()); }

    /// One look, the content's part of a coordinator's cycle in its order: the builder draws each
    /// display's items and the display's one bar (made on first sight) shows them.
    void look() {
        builder->beginLook();
        builder->syncIconRendering();
        const auto shot = snapshot();
        builder->pruneThumbnails(shot);
        const auto displayPlans = plans(shot);
        const auto items = builder->items(displayPlans);
        for (std::size_t i = 0; i < displayPlans.size(); ++i)
            write(displayPlans[i], items[i], shot);
        builder->updateBadges();
        builder->finishLiveLook();
    }

    Bar* bar(uint32_t display) {
        const auto& list = bars.on(display);
        return list.empty() ? nullptr : list.front().get();
    }
    BarModel& model(uint32_t display) { return bar(display)->panel->model(); }
    std::vector<std::string> appNames(uint32_t display) {
        std::vector<std::string> names;
        if (Bar* b = bar(display))
            for (const auto& a : b->panel->model().apps())
                names.push_back(a.name);
        return names;
    }

  private:
    void write(const BarCyclePlan::DisplayPlan& plan, const BarItems& items, const WindowSnapshot& shot) {
        Bar* b = bar(plan.displayID);
        if (!b) b = makeBar(plan.displayID);
        if (!b) return;
        BarModel& m = b->panel->model();
        const auto recentApps = builder->recents(items);
        m.apps.setIfChanged(builder->runningApps(plan, items, shot));
        m.pinned.setIfChanged(items.pinned);
        m.badges.setIfChanged(builder->badges());
        m.stackIcon = builder->stackIcon(recentApps);
        m.recents.setIfChanged(recentApps);
        auto tail = builder->accessoryLook(b->panel->displayUUID());
        m.accessoryIcons.setIfChanged(tail.icons);
        m.accessories.setIfChanged(tail.list);
    }

    Bar* makeBar(uint32_t display) {
        std::optional<Platform::ScreenInfo> screen;
        for (const auto& s : desktop.screens().screens())
            if (s.displayID == display) screen = s;
        const auto uuid = desktop.windowServer().displayUUID(display);
        if (!screen || !uuid) return nullptr;
        DockPanelServices s;
        s.loop = &loop;
        s.clock = &clock;
        s.panels = services.panels;
        s.pointer = services.pointer;
        s.animator = &animator;
        s.workspaceCenter = &desktop.workspace().notificationCenter();
        s.screens = &desktop.screens();
        s.fileSystem = &files;
        s.ownPID = builder->ownPID();
        const Rect& f = screen->frame;
        auto panel = std::make_shared<DockPanel>(display, *uuid, Rect{f.x + 100, f.y + 20, 300, 64}, s);
        panel->setEdge(BarEdge::bottom);
        panel->orderFrontRegardless();
        auto b = std::make_shared<Bar>(bars.takeSeq(), panel, SnapPosition{});
        bars.add(display, b);
        return b.get();
    }
};

} // namespace BarContentWorld
