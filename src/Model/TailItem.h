#pragma once
#include <utility>

#include "Model/BarAccessory.h"

/// One slot of a bar's tail: an accessory, or the recent-apps stack.
struct TailItem {
    enum class Kind { accessory, stack };
    Kind kind = Kind::stack;
    BarAccessory accessory; // meaningful for `accessory` only

    static TailItem stack() { return {Kind::stack, {}}; }
    static TailItem of(BarAccessory a) { return {Kind::accessory, std::move(a)}; }

    bool operator==(const TailItem& o) const {
        return kind == o.kind && (kind == Kind::stack || accessory == o.accessory);
    }
};
