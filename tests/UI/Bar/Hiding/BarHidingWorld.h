#pragma once
// The hiding part alone on a simulated desktop: two displays side by side (the main one, 1440×900,
// holds the Dock at the bottom; a 1920×1080 one at the right), a bar panel on each, placed by a plain
// frames answer and looked after by a looks answer that counts what it is asked. Time on the
// virtual clock.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Engine/Rules/BarLayout.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/Animator.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/Preferences.h"
#include "UI/Bar/BarDesktop.h"
#include "UI/Bar/BarTestServices.h"
#include "UI/Bar/Hiding/BarHiding.h"
#include "UI/Bar/Hiding/PointerWatcher.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Parts/BarFrames.h"
#include "UI/Bar/Parts/BarLooks.h"
#include "UI/Bar/Parts/BarServices.h"
#include "UI/Bar/Parts/BarSet.h"

/// The tests' view of the hiding state it shows no one.
struct BarHidingProbe {
    static PointerWatcher* watcher(const BarHiding& h) { return h.watcher_.get(); }
    static bool deadlineArmed(const BarHiding& h) { return h.deadlineTimer_.isActive(); }
    static GlobalHotKey& hotKey(BarHiding& h) { return *h.hotKey_; }
    static bool faded(const BarHiding& h, const Bar& bar) { return h.state(bar).faded; }
    static std::size_t barsKept(const BarHiding& h) { return h.states_.size(); }
};

namespace BarHidingWorld {

using BarDesktop::mailPID;
using BarDesktop::mainDisplay;
using BarDesktop::notesPID;
using BarDesktop::sideDesk;
using BarDesktop::sideDisplay;
inline constexpr int64_t mainDesk = BarDesktop::mainDesk1;

/// Notes with a window on the main display, Mail with one on the side display, the Dock on the main.
inline Platform::Sim::SimWorld world() {
    auto w = BarDesktop::oneDeskEach();
    w.screenRecordingGranted = false;
    return w;
}

/// Each bar sized to its content in the middle of its edge of the visible frame, set at once to the
/// layout the hiding gives; counts how often a bar was placed with a slide.
class PlainFrames final : public BarFrames {
  public:
    explicit PlainFrames(Platform::Screens& screens) : screens_(screens) {}
    BarVisibility* visibility = nullptr;
    int slides = 0;
    /// The bars the person is moving now.
    std::set<const Bar*> movedByPerson;

    std::optional<Platform::ScreenInfo> screen(uint32_t displayID) const override {
        for (const auto& s : screens_.screens())
            if (s.displayID == displayID) return s;
        return std::nullopt;
    }
    Rect shownFrame(const Bar& bar, const Platform::ScreenInfo& s) const override {
        const BarModel& m = bar.panel->model();
        const double length = BarLayout::length(int(m.apps().size()), m.pinnedSlotCount(), m.iconSize(),
                                                int(m.tailItems().size()), m.emptyTextWidth());
        const double thickness = m.iconSize() + 16;
        const Rect v = s.visibleFrame;
        switch (bar.position.edge) {
        case BarEdge::bottom:
            return {v.midX() - length / 2, v.minY(), length, thickness};
        case BarEdge::top:
            return {v.midX() - length / 2, v.maxY() - thickness, length, thickness};
        case BarEdge::left:
            return {v.minX(), v.midY() - length / 2, thickness, length};
        case BarEdge::right:
            return {v.maxX() - thickness, v.midY() - length / 2, thickness, length};
        }
        return {};
    }
    void place(Bar& bar, const Platform::ScreenInfo& s, bool animated) override {
        DockPanel& panel = *bar.panel;
        panel.setEdge(bar.position.edge);
        const Rect shown = shownFrame(bar, s);
        panel.settledFrame = shown;
        if (panel.fullSize() != shown.size()) panel.setFullSize(shown.size());
        panel.setHiddenState(visibility->isHidden(bar));
        const BarPanelLayout layout = visibility->desiredLayout(bar, s);
        panel.setFrame(layout.panelFrame);
        panel.setContentOffset(layout.contentOffset);
        if (animated) ++slides;
    }
    bool isMovedByPerson(const Bar& bar) const override { return movedByPerson.contains(&bar); }

  private:
    Platform::Screens& screens_;
};

/// The coordinator's side: counts each ask; a fresh look makes the bars that are missing.
class CountedLooks final : public BarLooks {
  public:
    bool stopped = false;
    int looksNow = 0, pointerMoves = 0, freshLooks = 0, awayCalls = 0;
    std::function<void()> makeMissingBars;

    bool isStopped() const override { return stopped; }
    void lookNow() override { ++looksNow; }
    WindowSnapshot makeSnapshot() const override { return {}; }
    void barChanged(Bar&) override {}
    void pointerActive() override { ++pointerMoves; }
    void lookAfresh() override {
        ++freshLooks;
        if (makeMissingBars) makeMissingBars();
    }
    void barsAway() override { ++awayCalls; }
    void noteWork() override {}
};

inline Platform::ImageRef colourIcon(uint32_t argb) {
    return Platform::Image::filled(8, 8, {8, 8}, argb);
}

/// The whole graph of one test; `start()` makes the bars and starts the hiding.
struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    Platform::Animator animator{loop, clock};
    Platform::Sim::ScriptedMenuPresenter menus;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    BarServices services;
    PlainFrames frames;
    CountedLooks looks;
    BarSet bars{[this](Bar& bar, uint32_t) {
        hiding->barClosed(bar);
        bar.panel->orderOut();
        bar.panel->close();
    }};
    std::unique_ptr<BarHiding> hiding;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))),
          frames(desk->screens()) {
        services = BarDesktop::services(loop, clock, *desk, animator);
        services.menus = &menus;
        hiding = std::make_unique<BarHiding>(services, preferences, bars, frames, looks);
        frames.visibility = hiding.get();
        looks.makeMissingBars = [this] { makeBars(); };
    }
    ~World() {
        hiding->stop();
        bars.closeAll();
    }

    DockPanelServices panelServices() {
        DockPanelServices s;
        s.loop = &loop;
        s.clock = &clock;
        s.panels = &desk->panelHost();
        s.pointer = &desk->pointer();
        s.animator = &animator;
        s.menus = &menus;
        s.workspaceCenter = &desk->workspace().notificationCenter();
        s.screens = &desk->screens();
        s.fileSystem = &desk->fileSystem();
        s.ownPID = desk->world().ownPID;
        return s;
    }

    /// A bar on every display that has none: a running pinned app (slot 0) that previews, an open
    /// app (slot 1), the recent apps' stack (slot 2) and a folder that lists (slot 3).
    void makeBars() {
        for (const auto& s : desk->screens().screens()) {
            if (!s.displayID || !bars.on(*s.displayID).empty()) continue;
            auto panel = std::make_shared<DockPanel>(*s.displayID, "UUID", s.visibleFrame, panelServices());
            BarModel& m = panel->model();
            PinnedBarApp pinned;
            pinned.bundleID = "com.example.notes";
            pinned.url = "/Applications/Notes.app";
            pinned.name = "Notes";
            pinned.icon = colourIcon(0xff3070c0u);
            pinned.pid = notesPID;
            pinned.showsDot = true;
            m.pinned = std::vector<PinnedBarApp>{pinned};
            BarApp open;
            open.pid = mailPID;
            open.bundleID = "com.example.mail";
            open.name = "Mail";
            open.icon = colourIcon(0xffc07030u);
            open.bundleURL = "/Applications/Mail.app";
            m.apps = std::vector<BarApp>{open};
            m.recents =
                std::vector<RecentApp>{{"r1", "/Applications/r1.app", "First", colourIcon(0xff0000ffu)}};
            m.stackIcon = colourIcon(0xff00ffffu);
            m.accessories = std::vector<BarAccessory>{BarAccessory::folder("/data")};
            m.accessoryIcons = std::map<BarAccessory, Platform::ImageRef>{
                {BarAccessory::folder("/data"), colourIcon(0xff808080u)}};
            auto bar = std::make_shared<Bar>(bars.takeSeq(), panel, SnapPosition{});
            bars.add(*s.displayID, bar);
            frames.place(*bar, s, false);
            panel->orderFrontRegardless();
        }
        settle();
    }

    /// Makes the bars and starts the hiding, as the coordinator does once its first look placed them.
    void start() {
        makeBars();
        hiding->start();
        hiding->applyBehavior();
        settle();
    }
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }

    Bar* activeBar(uint32_t display) {
        for (auto& b : bars.on(display))
            if (b->panel->isOnActiveDesktop()) return b.get();
        return nullptr;
    }
    bool faded(const Bar& bar) const { return BarHidingProbe::faded(*hiding, bar); }
};

} // namespace BarHidingWorld
