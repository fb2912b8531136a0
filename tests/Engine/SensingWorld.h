#pragma once
// A small simulated desktop for the sensing tests: two displays side by side (the main one at the
// left, 1440×900; a 1920×1080 one at the right holding the Dock), two desktops on the main display,
// a desktop and a full-screen Space on the side one, and a few apps.
#include <memory>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Support/MemoryDefaults.h"

namespace SensingWorld {

inline constexpr uint32_t mainDisplay = 1, sideDisplay = 2;
inline constexpr int64_t mainDesk1 = 11, mainDesk2 = 12, sideDesk = 21, sideFullScreen = 22;
inline constexpr int32_t notes = 100, mail = 200, helper = 300;

inline Platform::Sim::SimWorld world() {
    using namespace Platform::Sim;
    SimWorld w;
    SimDisplay main;
    main.id = mainDisplay;
    main.uuid = "AAAAAAAA-0000-0000-0000-000000000001";
    main.name = "Built-in";
    main.bounds = Rect{0, 0, 1440, 900};
    main.spacesIdentifier = main.uuid;
    main.spaces = {{mainDesk1, "", 0}, {mainDesk2, "desk-two", 0}};
    main.currentSpace = mainDesk1;
    SimDisplay side;
    side.id = sideDisplay;
    side.uuid = "BBBBBBBB-0000-0000-0000-000000000002";
    side.name = "Studio";
    side.bounds = Rect{1440, 0, 1920, 1080};
    side.spacesIdentifier = side.uuid;
    side.spaces = {{sideDesk, "", 0}, {sideFullScreen, "fs-one", 4}};
    side.currentSpace = sideDesk;
    w.displays = {main, side};

    SimApp a;
    a.pid = notes;
    a.bundleID = "com.example.notes";
    a.name = "Notes";
    SimApp b;
    b.pid = mail;
    b.bundleID = "com.example.mail";
    b.name = "Mail";
    SimApp c;
    c.pid = helper;
    c.bundleID = "com.example.helper";
    c.name = "Helper";
    c.policy = Platform::ActivationPolicy::accessory;
    w.apps = {a, b, c};
    w.frontmost = notes;

    w.dock.present = true;
    w.dock.pid = 50;
    w.dock.display = sideDisplay;
    w.dock.orientation = "bottom";
    w.screenRecordingGranted = true;
    return w;
}

inline Platform::Sim::SimWindow window(uint32_t id, int32_t pid, Rect frame, int64_t space,
                                       std::optional<std::string> title = {}) {
    Platform::Sim::SimWindow w;
    w.id = id;
    w.pid = pid;
    w.frame = frame;
    w.space = space;
    w.title = std::move(title);
    return w;
}

/// Clock, loop, desktop and the Dock's preference domain of one test.
struct Desk {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    std::shared_ptr<Platform::MemoryDefaults> dockDefaults = std::make_shared<Platform::MemoryDefaults>(
        "dock", Platform::PlistValue::Dictionary{{"orientation", "bottom"}});

    explicit Desk(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {}
    Platform::Sim::SimDesktop* operator->() { return desk.get(); }
};

} // namespace SensingWorld
