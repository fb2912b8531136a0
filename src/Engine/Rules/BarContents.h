#pragma once

/// What a bar holds, counted by group in their order along it: the pinned slots, the open apps and
/// the tail items. Negative counts count as 0.
struct BarContents {
    int pinned = 0;
    int open = 0;
    int tail = 0;

    bool operator==(const BarContents&) const = default;
};
