#pragma once
#include <optional>
#include <vector>

#include "Base/Geometry.h"
#include "Model/HidingMode.h"

/// One bar's hiding state, stepped once per pointer evaluation. Times are seconds of system uptime.
struct BarHideMachine {
    /// How long the pointer must be away before a bar hides, and on the edge before it comes back.
    static constexpr double idleDelay = 0.6;
    static constexpr double revealDwell = 0.12;

    struct Inputs {
        HidingMode mode = HidingMode::off;
        bool pointerInside = false;
        bool pointerAtEdge = false;
        /// Something keeps the bar shown: a pop-up, menu or drag of its own, a press on it, a user move.
        bool hold = false;
        /// A window of the frontmost app overlaps the bar.
        bool covered = false;
        double now = 0;
    };

    bool shown = true;
    std::optional<double> idleSince;
    std::optional<double> revealSince;

    /// One step; answers `shown` after it.
    bool update(const Inputs& in);

    /// When this machine next wants a step though nothing moves: the end of the idle delay while
    /// shown, of the reveal dwell while hidden; none when that is not later than `now`.
    std::optional<double> deadline(double now) const;

    bool operator==(const BarHideMachine&) const = default;
};

/// Whether a window of the frontmost app covers a bar (all frames in window-server space, y down).
namespace CoverRule {
bool isCovered(const std::vector<Rect>& windowFramesCG, const Rect& displayFrameCG, const Rect& barFrameCG);
}

namespace PointerDeadlines {
/// The smallest present time; none when no value is present.
std::optional<double> earliest(const std::vector<std::optional<double>>& deadlines);
} // namespace PointerDeadlines
