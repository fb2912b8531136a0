#pragma once
// The bar coordinator on a simulated desktop: two displays side by side (the main one, 1440×900, holds
// the Dock at the bottom; a 1920×1080 one at the right), two desktops on the main display, a desktop
// and a full-screen Space on the side one, a few installed apps; every store over one in-memory domain,
// time on the virtual clock.
#include <memory>
#include <string>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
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
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarDesktop.h"
#include "UI/Bar/BarTestServices.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerProbe.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

namespace BarControllerWorld {

// The two-display desktop and its apps, windows and names.
using namespace BarDesktop;

/// The whole graph of one test; `start()` starts the real bars.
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
    /// Context menus and alerts, answered by title as a person would.
    Platform::Sim::ScriptedMenuPresenter menus;
    Platform::Sim::ScriptedAlertPresenter alerts;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    BarPositionStore positions{defaults, &center};
    std::unique_ptr<ClickRecordStore> clicks;
    std::unique_ptr<RecentAppsStore> recents;
    PinnedAppsStore pinned{defaults, center, std::string("com.tavrelin.app")};
    std::unique_ptr<BarController> controller;
    OperatingModePolicy::SharedGate mode;
    /// What the services say the empty bars' text measures.
    double emptyTextWidth = 0;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        // The home of the world's user: the Trash the file system moves items to is the bars' Trash.
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome("/home/u", "", "/Applications/Tavrelin.app"));
        // Normal mode: trusted, no mode chosen.
        mode = BarDesktop::trustGate(*desk);
        files.addFolder(trash);
        for (const auto& a : desk->world().apps)
            if (a.bundlePath) files.addFolder(*a.bundlePath);
        // Settled pinned lists: the one-time migration of older lists has nothing to do here.
        defaults->set(PinnedAppsStore::migratedKey, true);
        clicks = std::make_unique<ClickRecordStore>(desk->workspace());
        recents = std::make_unique<RecentAppsStore>(defaults, std::string("com.tavrelin.app"),
                                                    desk->workspace(), files, clock);
        controller = std::make_unique<BarController>(
            services(), BarStores{positions, preferences, *clicks, *recents, pinned},
            std::make_unique<RealBarContentSource>());
    }
    ~World() {
        controller.reset();
        Platform::SystemLocations::install(std::nullopt);
    }

    BarController::Services services() {
        BarController::Services s;
        s.loop = &loop;
        s.clock = &clock;
        s.desktop = &desktop;
        s.fileSystem = &files;
        s.panels = &desk->panelHost();
        s.pointer = &desk->pointer();
        s.animator = &animator;
        s.menus = &menus;
        s.alerts = &alerts;
        s.icons = &icons;
        s.notifications = &center;
        s.trashFolder = trash;
        s.home = "/home/u";
        s.mode = mode;
        s.emptyTextWidth = [this] { return emptyTextWidth; };
        return s;
    }

    /// Starts the bars and lets the first look settle.
    void start() {
        controller->start();
        settle();
    }
    /// Runs what is due now and what it posts.
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }

    const std::vector<std::shared_ptr<Bar>>& bars(uint32_t display) { return controller->bars().on(display); }
    /// The bar on the desktop the display shows now.
    Bar* activeBar(uint32_t display) {
        for (auto& b : controller->bars().on(display))
            if (b->panel->isOnActiveDesktop()) return b.get();
        return nullptr;
    }
    /// The slot of a running app on the display's active bar; -1 when it has none.
    int openSlot(uint32_t display, int32_t pid) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const BarModel& m = b->panel->model();
        for (std::size_t i = 0; i < m.apps().size(); ++i)
            if (m.apps()[i].pid == pid) return m.pinnedSlotCount() + static_cast<int>(i);
        return -1;
    }
    /// The slot of a pinned item (app or group) by its bundle id; -1 when the bar has none.
    int pinnedSlot(uint32_t display, const std::string& bundleID) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const auto& pinned = b->panel->model().pinned();
        for (std::size_t i = 0; i < pinned.size(); ++i)
            if (pinned[i].bundleID == bundleID) return static_cast<int>(i);
        return -1;
    }
    /// The slot of a tail accessory; -1 when the bar has none.
    int tailSlot(uint32_t display, const BarAccessory& accessory) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const BarModel& m = b->panel->model();
        const auto tail = m.tailItems();
        for (std::size_t i = 0; i < tail.size(); ++i)
            if (tail[i].kind == TailItem::Kind::accessory && tail[i].accessory == accessory)
                return m.pinnedSlotCount() + m.openCount() + static_cast<int>(i);
        return -1;
    }
    DockPanel& panel(uint32_t display) { return *activeBar(display)->panel; }

    std::vector<std::string> appNames(uint32_t display) {
        std::vector<std::string> names;
        if (Bar* b = activeBar(display))
            for (const auto& a : b->panel->model().apps())
                names.push_back(a.name);
        return names;
    }
};

/// The bars with the Trash shown, started.
struct TrashWorld : World {
    TrashWorld() {
        defaults->set(Preferences::Keys::showTrash, true);
        start();
    }
    /// The Trash's place on the main display's bar.
    int slot() { return tailSlot(mainDisplay, BarAccessory::trash()); }
};

} // namespace BarControllerWorld
