#pragma once
#include "Platform/Sim/SimWorld.h"

/// A simulated world with one 1440×900 display showing its only desktop; tests add apps and windows.
inline Platform::Sim::SimWorld oneDisplayWorld() {
    using namespace Platform::Sim;
    SimWorld world;
    SimDisplay display;
    display.id = 1;
    display.uuid = "11111111-2222-3333-4444-555555555555";
    display.bounds = Rect{0, 0, 1440, 900};
    display.spaces = {SimSpace{1, "", 0}};
    display.currentSpace = 1;
    world.displays = {display};
    return world;
}
