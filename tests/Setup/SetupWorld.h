#pragma once
// A simulated desktop for setup and the Permissions window: one display, this app (pid 7) and
// Notes with a window, permissions missing until a test grants them; time on the virtual clock.
#include <memory>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

namespace SetupWorld {

inline constexpr int32_t ownPID = 7, notesPID = 100;
inline constexpr uint32_t mainDisplay = 1;

inline Platform::Sim::SimWorld world() {
    using namespace Platform::Sim;
    SimWorld w;
    SimDisplay main;
    main.id = mainDisplay;
    main.uuid = "AAAAAAAA-0000-0000-0000-000000000001";
    main.name = "Built-in";
    main.bounds = Rect{0, 0, 1440, 900};
    main.spacesIdentifier = main.uuid;
    main.spaces = {{11, "", 0}};
    main.currentSpace = 11;
    w.displays = {main};
    SimApp own;
    own.pid = ownPID;
    own.bundleID = "com.tavrelin.app";
    own.name = "Tavrelin";
    own.policy = Platform::ActivationPolicy::accessory;
    SimApp notes;
    notes.pid = notesPID;
    notes.bundleID = "com.example.notes";
    notes.bundlePath = "/Applications/Notes.app";
    notes.name = "Notes";
    w.apps = {own, notes};
    SimWindow win;
    win.id = 1001;
    win.pid = notesPID;
    win.frame = Rect{100, 100, 800, 500};
    win.space = 11;
    win.title = "Groceries";
    w.windows = {win};
    w.zOrder = {1001};
    w.frontmost = notesPID;
    w.ownPID = ownPID;
    w.accessibilityTrusted = false;
    w.screenRecordingGranted = false;
    return w;
}

struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;

    /// Where the gate reads the chosen mode; none until `readModeFrom`.
    std::shared_ptr<std::shared_ptr<Platform::Defaults>> modeDefaults =
        std::make_shared<std::shared_ptr<Platform::Defaults>>();
    /// The app's gate: the chosen mode from `modeDefaults`, the simulated trust.
    OperatingModePolicy::SharedGate mode;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        Platform::Sim::SimDesktop* d = desk.get();
        mode = std::make_shared<const OperatingModePolicy::Gate>(
            [source = modeDefaults]() -> std::optional<OperatingMode> {
                return *source ? OperatingModePolicy::chosenIn(**source) : std::nullopt;
            },
            [d] { return d->accessibility().isProcessTrusted(); });
    }

    /// Reads the chosen mode from `defaults`, as the app does.
    void readModeFrom(std::shared_ptr<Platform::Defaults> defaults) { *modeDefaults = std::move(defaults); }
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }
    /// The user comes back to this app (from the system's settings).
    void activateOwnApp() {
        desk->activateApp(notesPID);
        settle();
        desk->activateApp(ownPID);
        settle();
    }
};

} // namespace SetupWorld
