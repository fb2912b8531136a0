#pragma once
// The placement alone on a simulated desktop: two displays side by side (the main one, 1440×900, holds
// the Dock at the bottom; a 1920×1080 one at the right, with a second desktop on the main display),
// bars made the way the bars' cycle makes them and hooked to the placement only, the saved positions
// over an in-memory domain, time on the virtual clock. What the placement asks of the hiding and of
// the coordinator is answered by plain stand-ins that count the asks.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Bar/BarSnapMath.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Support/Animator.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/BarPositionStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarDesktop.h"
#include "UI/Bar/BarTestServices.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"
#include "UI/Bar/Parts/BarVisibility.h"
#include "UI/Bar/Placement/BarPlacement.h"
#include "UI/Bar/Placement/BarPlacementProbe.h"

namespace BarPlacementWorld {

using BarDesktop::mainDesk1;
using BarDesktop::mainDesk2;
using BarDesktop::mainDisplay;
using BarDesktop::mainUUID;
using BarDesktop::sideDesk;
using BarDesktop::sideDisplay;
using BarDesktop::sideUUID;

/// The two displays (two desktops on the main, one on the side) and the Dock on the main; no app.
inline Platform::Sim::SimWorld desktops() {
    auto w = BarDesktop::world();
    w.displays[1].spaces = {{sideDesk, "", 0}};
    w.apps.clear();
    w.windows.clear();
    w.zOrder.clear();
    w.frontmost = 0;
    w.screenRecordingGranted = false;
    return w;
}

/// Always shown: the layout is the shown frame. Counts the pointer evaluations asked for.
struct ShownBars final : BarVisibility {
    BarFrames* frames = nullptr;
    int evaluations = 0;
    bool isHidden(const Bar&) const override { return false; }
    BarPanelLayout desiredLayout(const Bar& bar, const Platform::ScreenInfo& screen) const override {
        return {frames->shownFrame(bar, screen), {}};
    }
    bool barsHidden() const override { return false; }
    void requestPointerEvaluation() override { ++evaluations; }
    void barSettled(const Bar&) override {}
};

/// A coordinator that only counts what it is told.
struct CountingLooks final : BarLooks {
    bool stopped = false;
    int looks = 0;
    int changes = 0;
    bool isStopped() const override { return stopped; }
    void lookNow() override { ++looks; }
    WindowSnapshot makeSnapshot() const override { return {}; }
    void barChanged(Bar&) override { ++changes; }
    void pointerActive() override {}
    void lookAfresh() override {}
    void barsAway() override {}
    void noteWork() override {}
};

struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    Platform::Animator animator{loop, clock};
    Platform::NotificationCenter center{&loop};
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    BarPositionStore positions{defaults, &center};
    OperatingModePolicy::SharedGate mode;
    BarServices services;
    ShownBars visibility;
    CountingLooks looks;
    BarSet bars{[this](Bar& bar, uint32_t) { closeBar(bar); }};
    std::unique_ptr<BarPlacement> placement;

    explicit World(Platform::Sim::SimWorld w = desktops())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        mode = BarDesktop::trustGate(*desk);
        services = BarDesktop::services(loop, clock, *desk, animator, mode);
        services.notifications = &center;
        placement = std::make_unique<BarPlacement>(services, preferences, positions, bars, looks);
        placement->setVisibility(visibility);
        visibility.frames = placement.get();
        // The system Dock's display and orientation, as the coordinator reads them from the world.
        placement->setDockInfo([d = desk.get()]() -> std::pair<std::optional<uint32_t>, std::string> {
            return {d->world().dock.display, d->world().dock.orientation};
        });
    }
    ~World() { bars.closeAll(); }

    /// A bar on the display's current desktop, showing `open` running apps and nothing pinned (the
    /// bars' own first look here: one app on each display), placed at its resolved position.
    Bar& makeBar(uint32_t display, int open = 1) {
        const auto s = placement->screen(display);
        EXPECT_TRUE(s);
        const std::string uuid = placement->displayUUID(display);
        const SnapPosition position = placement->resolvedPosition(uuid, *s, open, 0, 0);
        const double iconSize = preferences.iconSize();
        const Rect frame =
            placement->barFrame(position, BarSnapMath::barSize(position.edge, iconSize, open, 0, 0, 0), *s);
        DockPanelServices ps;
        ps.loop = &loop;
        ps.clock = &clock;
        ps.panels = &desk->panelHost();
        ps.pointer = &desk->pointer();
        ps.animator = &animator;
        ps.workspaceCenter = &desk->workspace().notificationCenter();
        ps.screens = &desk->screens();
        ps.fileSystem = &desk->fileSystem();
        ps.ownPID = desk->world().ownPID;
        auto panel = std::make_shared<DockPanel>(display, uuid, frame, ps);
        panel->setEdge(position.edge);
        panel->settledFrame = frame;
        BarModel& model = panel->model();
        model.iconSize = iconSize;
        std::vector<BarApp> apps;
        for (int i = 0; i < open; ++i) {
            BarApp a;
            a.pid = 100 + i;
            a.bundleID = "com.example.app" + std::to_string(i);
            a.name = "App " + std::to_string(i);
            a.bundleURL = "/Applications/App" + std::to_string(i) + ".app";
            apps.push_back(a);
        }
        model.apps = apps;
        auto bar = std::make_shared<Bar>(bars.takeSeq(), panel, position);
        placement->barOpened(*bar);
        hook(*bar);
        panel->orderFrontRegardless();
        bars.add(display, bar);
        placement->place(*bar, *s, false);
        settle();
        return *bar;
    }

    /// A bar on each display, as the bars start.
    void start() {
        makeBar(mainDisplay);
        makeBar(sideDisplay);
    }
    /// Runs what is due now and what it posts.
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }

    /// The bar on the desktop the display shows now.
    Bar* activeBar(uint32_t display) {
        for (auto& b : bars.on(display))
            if (b->panel->isOnActiveDesktop()) return b.get();
        return nullptr;
    }
    Rect shownFrame(const Bar& bar) {
        return placement->shownFrame(bar, *placement->screen(bar.panel->displayID()));
    }
    const SnapOverlayPanel* snapOverlay(const Bar& bar) {
        return BarPlacementProbe::snapOverlay(*placement, bar);
    }

    /// Takes the bar by its empty start and moves the pointer in four steps until the panel's origin
    /// would stand at `origin`, the button held.
    void takeBarTo(Bar& bar, Point origin) {
        const Rect f = bar.panel->frame();
        const Point grip{f.x + 3, f.midY()};
        const Point drop{grip.x + origin.x - f.x, grip.y + origin.y - f.y};
        desk->movePointer(grip);
        desk->pressButton();
        for (int i = 1; i <= 4; ++i)
            desk->movePointer({grip.x + (drop.x - grip.x) * i / 4, grip.y + (drop.y - grip.y) * i / 4});
    }

  private:
    /// The panel's hooks the bars' cycle gives the placement, each finding the bar again by its panel.
    void hook(Bar& bar) {
        std::weak_ptr<DockPanel> weakPanel = bar.panel;
        bar.panel->onWindowMoved = [this, weakPanel] {
            auto p = weakPanel.lock();
            if (Bar* b = p ? bars.find(*p) : nullptr) placement->barDidMove(*b);
        };
        bar.panel->onPressFinished = [this, weakPanel] {
            auto p = weakPanel.lock();
            Bar* b = p ? bars.find(*p) : nullptr;
            if (b && placement->isMovedByPerson(*b)) placement->settle(*b);
        };
        bar.panel->onDragLayoutChanged = [this, weakPanel] {
            if (auto p = weakPanel.lock()) placement->dragLayoutChanged(*p);
        };
    }
    void closeBar(Bar& bar) {
        placement->barClosed(bar);
        bar.panel->onWindowMoved = nullptr;
        bar.panel->orderOut();
        bar.panel->close();
    }
};

} // namespace BarPlacementWorld
