#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Model/SnapPosition.h"

/// One display in the setup's display menu.
struct SetupDisplay {
    uint32_t id = 0;
    std::string name;
    SnapPosition position;
    bool operator==(const SetupDisplay&) const = default;

    /// From (id, name, position) in screen order; equal names get " (2)", " (3)", ….
    static std::vector<SetupDisplay>
    list(const std::vector<std::tuple<uint32_t, std::string, SnapPosition>>& screens);
};

/// Which display the position picker edits: every display, or one.
struct SetupPositionTarget {
    std::optional<uint32_t> display;
    static SetupPositionTarget all() { return {}; }
    static SetupPositionTarget of(uint32_t id) { return {id}; }
    bool operator==(const SetupPositionTarget&) const = default;
};

/// What setup asks of the bars; the app fills it in over the real bars and the sample bars.
struct SetupBarActions {
    /// The first listed display's position, bottom-middle without displays.
    std::function<SnapPosition()> currentPosition;
    /// Every display's real bars and the sample bars go to the position.
    std::function<void(const SnapPosition&)> setPosition;
    /// The connected displays with their names (made unique) and positions, in screen order.
    std::function<std::vector<SetupDisplay>()> displays;
    /// One display's real and sample bars go to the position.
    std::function<void(uint32_t, const SnapPosition&)> setDisplayPosition;
    /// "showBarOnDockDisplay" changed.
    std::function<void()> showBarOnMainChanged;
    /// Glass, hiding, fade or icon size changed: restyle the real and sample bars at once.
    std::function<void()> applyLook;
    /// Shows (at the current positions) or removes the sample bars.
    std::function<void(bool)> setSampleBarsVisible;
};
