#pragma once
// The services every bar test world hands the bars, filled one way: the world's loop, clock and
// animator, its desktop's panels, pointer and files, and the gate of the operating mode.
#include <optional>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "UI/Bar/Parts/BarServices.h"

namespace BarDesktop {

/// Normal mode as a user who chose none has it: Accessibility may be used while `desktop` trusts
/// the process.
inline OperatingModePolicy::SharedGate trustGate(Platform::Desktop& desktop) {
    Platform::Desktop* d = &desktop;
    return std::make_shared<const OperatingModePolicy::Gate>(
        [] { return std::nullopt; }, [d] { return d->accessibility().isProcessTrusted(); });
}

/// The services on `desktop` with the world's `loop`, `clock`, `animator` and `mode`; a world sets
/// what it keeps of its own on top (menus, alerts, icons, notifications, folders).
inline BarServices services(Platform::RunLoop& loop, Platform::Clock& clock, Platform::Desktop& desktop,
                            Platform::Animator& animator, OperatingModePolicy::SharedGate mode = nullptr) {
    BarServices s;
    s.loop = &loop;
    s.clock = &clock;
    s.desktop = &desktop;
    s.fileSystem = &desktop.fileSystem();
    s.panels = &desktop.panelHost();
    s.pointer = &desktop.pointer();
    s.animator = &animator;
    s.mode = std::move(mode);
    return s;
}

} // namespace BarDesktop
