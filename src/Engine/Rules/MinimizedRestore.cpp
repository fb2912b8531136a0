/*
 * Scans the candidates once for the largest order; the strict comparison keeps the earlier of
 * equals, and any order beats none.
 */
#include "Engine/Rules/MinimizedRestore.h"

namespace MinimizedRestore {

std::optional<uint32_t> pick(const std::vector<Candidate>& windows) {
    if (windows.empty()) return std::nullopt;
    const Candidate* best = &windows.front();
    for (size_t i = 1; i < windows.size(); ++i) {
        const Candidate& c = windows[i];
        if (c.order && (!best->order || *c.order > *best->order)) best = &c;
    }
    return best->id;
}

} // namespace MinimizedRestore
