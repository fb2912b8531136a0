#pragma once
#include "Engine/Actions/OperatingModePolicy.h"
#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Accessibility.h"
#include "Platform/Clock.h"

/// Finds items in another app's menus through Accessibility, bounded in time so that an app that
/// does not answer cannot stall the main thread.
namespace AppMenuLookup {

inline constexpr double deadline = 0.5;

/// The element's children, each with the messaging timeout set; empty on any failure.
std::vector<Platform::AXElement> children(Platform::Accessibility& ax, const Platform::AXElement& element);

/// The enabled "New Window" item of the app's "File" menus; none in strict mode (without asking
/// the app anything), when there is none or it is disabled, or once 0.5 s of searching are spent.
/// The caller presses it. `mode` is the app's gate.
std::optional<Platform::AXElement> newWindowItem(Platform::Accessibility& ax, const Platform::Clock& clock,
                                                 int32_t pid, const OperatingModePolicy::Gate& mode);

} // namespace AppMenuLookup
