/*
 * Sets up a simulated desktop with one bar panel on it and gives tests short verbs for pointer
 * work and time. World owns the clock, the run loop, the desktop and the panel, and hands the
 * panel pointers to the rest through its services. A test calls makeBar first, or builds the panel
 * itself from services(), because sizing, moving and slot lookups go through that panel. The
 * pointer verbs run the pending work of the loop before they return, so a test can check results
 * on its next line. Time is moved on separately, with advance().
 */
#pragma once
// A bar panel standing on the simulated desktop, driven by its pointer and the virtual clock.
#include <gtest/gtest.h>

#include <QApplication>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Icons/IconImage.h"
#include "Engine/Rules/BarLayout.h"
#include "Model/SnapPosition.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Support/Animator.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Panel/ShortcutNotice.h"

namespace BarTest {

// One display 1440 × 900 with an editor app; our panels come on top of it.
inline constexpr const char* oneDisplay = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "spaces": [{"id": 1}]}],
  "apps": [{"pid": 200, "name": "Editor", "windows": [{"id": 10, "frame": [100, 100, 600, 400], "space": 1}]}],
  "frontmost": 200
})";

inline Platform::ImageRef colourIcon(uint32_t argb) {
    return Platform::Image::filled(8, 8, {8, 8}, argb);
}

// Here the dot follows the pid: an app given a pid also shows as running.
inline PinnedBarApp pinnedApp(const std::string& id, std::optional<int32_t> pid = std::nullopt) {
    PinnedBarApp p;
    p.bundleID = id;
    p.url = "/Applications/" + id + ".app";
    p.name = id;
    p.icon = colourIcon(0xff3070c0u);
    p.pid = pid;
    p.showsDot = pid.has_value();
    return p;
}

inline BarApp openApp(int32_t pid, const std::string& id) {
    BarApp a;
    a.pid = pid;
    a.bundleID = id;
    a.name = id;
    a.icon = colourIcon(0xffc07030u);
    a.bundleURL = "/Applications/" + id + ".app";
    return a;
}

// Declaration order matters. The loop is built on the clock, and the desktop and animator on both,
// so those come first. Members are destroyed in reverse, so the panel goes first, while everything
// its services point to is still there.
struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    Platform::Animator animator{loop, clock};
    Platform::SimFileSystem files{clock};
    std::unique_ptr<ShortcutNotice> notice;
    std::unique_ptr<DockPanel> panel;

    explicit World(const char* scenario = oneDisplay) {
        std::string error;
        desk = Platform::Sim::SimDesktop::fromScenario(scenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
        notice = std::make_unique<ShortcutNotice>(desk->panelHost(), loop);
    }

    // Lends addresses of this World's own members and passes on no ownership. A test may change
    // the returned copy before it builds a panel, for example to put another file system in place.
    DockPanelServices services() {
        DockPanelServices s;
        s.loop = &loop;
        s.clock = &clock;
        s.panels = &desk->panelHost();
        s.pointer = &desk->pointer();
        s.animator = &animator;
        s.workspaceCenter = &desk->workspace().notificationCenter();
        s.screens = &desk->screens();
        s.fileSystem = &files;
        s.notice = notice.get();
        s.ownPID = desk->world().ownPID;
        s.appBundles = &desk->appBundles();
        return s;
    }

    /// A bar on the bottom edge at x 100, y 20, sized to its content, on screen.
    DockPanel& makeBar(const std::vector<PinnedBarApp>& pinned, const std::vector<BarApp>& apps = {},
                       const std::vector<BarAccessory>& tail = {}) {
        // The 200 × 64 frame is only a start; fit() replaces the size once the model is filled.
        panel = std::make_unique<DockPanel>(1, "UUID-1", Rect{100, 20, 200, 64}, services());
        BarModel& m = panel->model();
        m.pinned = pinned;
        m.apps = apps;
        // Each tail item gets an icon, because an accessory without one takes no slot and would
        // shift the numbers of those after it.
        std::map<BarAccessory, Platform::ImageRef> icons;
        for (const auto& a : tail)
            icons[a] = colourIcon(0xff808080u);
        m.accessories = tail;
        m.accessoryIcons = icons;
        panel->setEdge(BarEdge::bottom);
        // Has to follow the model's assignments, since the length is worked out from its lists.
        fit();
        panel->orderFrontRegardless();
        loop.runPending();
        return *panel;
    }

    /// Sizes the panel to its content, as placement does.
    void fit() {
        BarModel& m = panel->model();
        const double len = BarLayout::length(int(m.apps().size()), m.pinnedSlotCount(), m.iconSize(),
                                             int(m.tailItems().size()), m.emptyTextWidth());
        const Rect f = panel->frame();
        panel->setFrame({f.x, f.y, len, m.iconSize() + 16});
        panel->setFullSize({len, m.iconSize() + 16});
        // Written after the frame is set, here and in placeAt(), so that the two agree.
        panel->settledFrame = panel->frame();
    }

    /// Moves the bar along the bottom edge so its left end stands at `x`.
    void placeAt(double x) {
        const Rect f = panel->frame();
        panel->setFrame({x, f.y, f.width, f.height});
        panel->settledFrame = panel->frame();
        loop.runPending();
    }

    Point slotCentre(int slot) { return panel->slotCenterOnScreen(slot); }
    void moveTo(Point p) {
        desk->movePointer(p);
        loop.runPending();
    }
    void press(uint64_t modifiers = 0) {
        desk->pressButton(Platform::PointerButton::left, modifiers);
        loop.runPending();
    }
    void release() {
        desk->releaseButton(Platform::PointerButton::left);
        loop.runPending();
    }
    // Press and release are both sent before the loop runs, so work queued by the press runs only
    // after the button is up.
    void rightClick() {
        desk->pressButton(Platform::PointerButton::right);
        desk->releaseButton(Platform::PointerButton::right);
        loop.runPending();
    }
    /// Press at `from`, move in steps to `to`, release.
    void drag(Point from, Point to, int steps = 6) {
        moveTo(from);
        press();
        // Starts at 1 because the press already happened at `from`; the last step lands exactly on
        // `to`. From x 100 to 400 in 6 steps the pointer stops at 150, 200 and so on up to 400.
        // With 0 steps nothing moves and the drag is a mere click.
        for (int i = 1; i <= steps; ++i)
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        release();
    }
    void advance(double seconds) { loop.advance(seconds); }
};

// Keeps the list's order, so one comparison checks both which apps are pinned and where.
inline std::vector<std::string> ids(const std::vector<PinnedBarApp>& list) {
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p.bundleID);
    return out;
}

} // namespace BarTest
