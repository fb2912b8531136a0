#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace MinimizedRestore {

struct Candidate {
    uint32_t id = 0;
    std::optional<int64_t> order; // larger means minimized later
};

/// The window a click on the app's icon restores: the one minimized last; the first of equals, and
/// the first of all when none has an order.
std::optional<uint32_t> pick(const std::vector<Candidate>& windows);

} // namespace MinimizedRestore
