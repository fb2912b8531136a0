#pragma once
// A small desktop on the simulated world for the sensing tests, and a plain look at it.
#include <atomic>
#include <memory>
#include <string>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/DisplayAssignment.h"
#include "Model/WindowSnapshot.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

namespace SimLook {

using Platform::Sim::SimApp;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimDisplay;
using Platform::Sim::SimWindow;
using Platform::Sim::SimWorld;

inline SimDisplay display(uint32_t id, Rect bounds, int64_t spaceID) {
    SimDisplay d;
    d.id = id;
    d.uuid = "UUID-" + std::to_string(id);
    d.name = "Display " + std::to_string(id);
    d.bounds = bounds;
    d.spacesIdentifier = d.uuid;
    d.spaces = {Platform::Sim::SimSpace{spaceID, "", 0}};
    d.currentSpace = spaceID;
    return d;
}

inline SimApp app(int32_t pid, const std::string& name,
                  Platform::ActivationPolicy policy = Platform::ActivationPolicy::regular) {
    SimApp a;
    a.pid = pid;
    a.name = name;
    a.bundleID = "com.example." + name;
    a.bundlePath = "/Applications/" + name + ".app";
    a.policy = policy;
    return a;
}

inline SimWindow window(uint32_t id, int32_t pid, Rect frame, std::string title = "") {
    SimWindow w;
    w.id = id;
    w.pid = pid;
    w.frame = frame;
    if (!title.empty()) w.title = title;
    return w;
}

/// Two displays side by side (1 on the left, 2 on the right), and this process as pid 1.
inline SimWorld twoDisplays() {
    SimWorld world;
    world.displays = {display(1, {0, 0, 1920, 1080}, 11), display(2, {1920, 0, 1920, 1080}, 21)};
    world.ownPID = 1;
    return world;
}

inline void addApp(SimWorld& world, SimApp a, std::vector<SimWindow> windows = {}) {
    world.apps.push_back(std::move(a));
    for (auto& w : windows) {
        world.zOrder.push_back(w.id);
        world.windows.push_back(std::move(w));
    }
}

/// The on-screen windows of layer 0, each on the display holding most of it.
inline WindowSnapshot snapshot(const SimDesktop& desk) {
    WindowSnapshot s;
    const auto world = desk.world();
    std::vector<DisplayAssignment::DisplayRect> rects;
    for (const auto& d : world.displays) {
        s.displays.push_back(DisplayInfo{d.id, d.name, d.bounds, false});
        rects.push_back({d.id, d.bounds});
    }
    for (const uint32_t id : desk.onScreenWindowIDs()) {
        const auto w = desk.window(id);
        if (!w || w->layer != 0) continue;
        const auto a = desk.app(w->pid);
        const auto displayID = DisplayAssignment::display(w->frame, rects);
        if (!a || !displayID) continue;
        s.windows.push_back(
            WindowInfo{id, w->pid, a->name.value_or(""), a->bundleID, w->title, w->frame, *displayID});
    }
    return s;
}

inline const WindowInfo* find(const WindowSnapshot& s, uint32_t id) {
    for (const auto& w : s.windows)
        if (w.windowID == id) return &w;
    return nullptr;
}

inline const MinimizedWindowInfo* findMinimized(const WindowSnapshot& s, uint32_t id) {
    for (const auto& w : s.minimizedWindows)
        if (w.windowID == id) return &w;
    return nullptr;
}

/// The app's mode gate for a test: the simulated desktop's trust and a stored choice (none until
/// `choose`). Components are handed `gate` or `normal()`, as the app hands them its own.
struct DeskMode {
    explicit DeskMode(SimDesktop& desk) : chosen(std::make_shared<std::atomic<int>>(-1)) {
        auto choice = chosen;
        gate = std::make_shared<const OperatingModePolicy::Gate>(
            [choice]() -> std::optional<OperatingMode> {
                const int c = choice->load();
                if (c < 0) return std::nullopt;
                return static_cast<OperatingMode>(c);
            },
            [&desk] { return desk.accessibility().isProcessTrusted(); });
    }
    void choose(std::optional<OperatingMode> mode) { chosen->store(mode ? static_cast<int>(*mode) : -1); }
    std::function<bool()> normal() const { return OperatingModePolicy::normalCheck(gate); }

    std::shared_ptr<std::atomic<int>> chosen; // read on the scan and badge queues
    OperatingModePolicy::SharedGate gate;
};

} // namespace SimLook
