#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Model/DockDetectionMethod.h"
#include "Model/ScreenGeometry.h"

/// Finds the display that holds the system Dock from the space each screen reserves on the Dock's
/// edge. An auto-hiding Dock reserves none; the main display is reported then.
namespace DockDisplayDetector {

/// `orientation` is the Dock's edge: "left", "right", anything else counts as bottom.
std::pair<uint32_t, DockDetectionMethod> detect(const std::vector<ScreenGeometry>& screens,
                                                const std::string& orientation, uint32_t mainDisplayID);

/// The space `screen` reserves on the given edge (0 or less when none).
double reservedInset(const ScreenGeometry& screen, const std::string& orientation);

} // namespace DockDisplayDetector
