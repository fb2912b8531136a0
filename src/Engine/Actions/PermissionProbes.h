#pragma once
#include <functional>
#include <memory>

#include "Engine/Actions/OperatingModePolicy.h"

namespace Platform {
class Defaults;
class Desktop;
} // namespace Platform

/// How the app asks the desktop whether it holds its two permissions, and asks for them. The
/// first-run window and the Permissions window both take theirs from `forDesktop`.
struct PermissionProbes {
    /// False in the strict mode, whatever the desktop says.
    std::function<bool()> checkAccessibility;
    std::function<bool()> checkScreenRecording;
    /// Each answers whether the desktop's settings page opened.
    std::function<bool()> requestAccessibility;
    std::function<bool()> requestScreenRecording;

    static PermissionProbes forDesktop(Platform::Desktop& desktop,
                                       std::shared_ptr<Platform::Defaults> defaults,
                                       OperatingModePolicy::SharedGate mode);
};
