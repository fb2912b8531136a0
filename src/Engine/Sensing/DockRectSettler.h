#pragma once
#include <optional>

#include "Base/Geometry.h"

/// Takes a new Dock rectangle only after two equal reads in a row, and never while the pointer is on
/// a magnifying Dock (its frame grows and shrinks under the pointer). "No rectangle" is a read too.
struct DockRectSettler {
    using Read = std::optional<Rect>;

    struct Outcome {
        enum class Kind { unchanged, pending, waitingForPointer, accepted };
        Kind kind = Kind::unchanged;
        Read rect; // meaningful for `accepted`
        bool operator==(const Outcome&) const = default;
    };

    Read accepted;
    /// Absent: no candidate; present: the read waiting for its confirmation.
    std::optional<Read> candidate;

    Outcome feed(const Read& read, bool pointerOnDock);

    bool operator==(const DockRectSettler&) const = default;
};
