#pragma once

/// How the display holding the system Dock was chosen.
enum class DockDetectionMethod {
    foundByReservedSpace, // a display reserves space on the Dock's edge
    fallbackMainDisplay,  // none does; the main display is taken
};
