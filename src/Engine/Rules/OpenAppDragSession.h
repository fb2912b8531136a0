#pragma once
#include <optional>

#include "Base/Geometry.h"
#include "Engine/Rules/OpenAppDrag.h"

/// One drag of an open-app icon, held by the bar panel from the press to the release or cancellation.
struct OpenAppDragSession {
    /// What a released session amounts to.
    struct Outcome {
        enum class Kind { target, click, cancelled };
        Kind kind = Kind::click;
        OpenAppDrag::Target target; // meaningful for Kind::target only

        static Outcome landing(OpenAppDrag::Target t) { return {Kind::target, t}; }
        static Outcome click() { return {Kind::click, {}}; }
        static Outcome cancelled() { return {Kind::cancelled, {}}; }
        bool operator==(const Outcome& o) const {
            return kind == o.kind && (kind != Kind::target || target == o.target);
        }
    };

    int from = 0;         // the dragged app's index among the open apps shown at the drag's start
    Point startPoint;     // screen point of the press
    bool started = false; // moved more than 4 pt from the press
    std::optional<OpenAppDrag::Target> target; // none while the pointer is away from the bar

    /// A click when the drag never started, cancelled when it has no target, else its target.
    Outcome outcome() const {
        if (!started) return Outcome::click();
        if (!target) return Outcome::cancelled();
        return Outcome::landing(*target);
    }

    bool operator==(const OpenAppDragSession&) const = default;
};
