/*
 * Pairs windows with Accessibility elements whose frames agree within the tolerance, using titles
 * only to choose among several close ones. `match` and `assign` share `matchIn`, which searches a
 * pool of candidate indices; `assign` shrinks that pool as it hands candidates out. A choice that
 * stays ambiguous gives no match.
 */
#include "Engine/Sensing/AXFallbackMatcher.h"

#include <cmath>

#include "Model/CanonicalText.h"

namespace AXFallbackMatcher {
namespace {

bool near(double a, double b) {
    return std::fabs(a - b) <= tolerance;
}

bool isClose(const Rect& frame, const AXWindowDescriptor& c) {
    // A candidate whose position or size could not be read never matches. With a tolerance of 1, x
    // values 100 and 101 agree, 100 and 101.5 do not.
    if (!c.position || !c.size) return false;
    return near(c.position->x, frame.minX()) && near(c.position->y, frame.minY()) &&
           near(c.size->width, frame.width) && near(c.size->height, frame.height);
}

// Same rule as `match`, over a subset of candidates given by index; answers a position in `pool`.
std::optional<std::size_t> matchIn(const Rect& frame, const std::optional<std::string>& title,
                                   const std::vector<AXWindowDescriptor>& candidates,
                                   const std::vector<std::size_t>& pool) {
    std::vector<std::size_t> close;
    for (std::size_t k = 0; k < pool.size(); ++k)
        if (isClose(frame, candidates[pool[k]])) close.push_back(k);
    if (close.empty()) return std::nullopt;
    // A single close candidate is accepted without looking at its title.
    if (close.size() == 1) return close.front();
    if (!title || title->empty()) return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t k : close) {
        if (!CanonicalText::equal(candidates[pool[k]].title, title)) continue;
        // Two close candidates with the same title cannot be told apart, so neither is taken.
        if (found) return std::nullopt;
        found = k;
    }
    return found;
}

} // namespace

std::optional<std::size_t> match(const Rect& frame, const std::optional<std::string>& title,
                                 const std::vector<AXWindowDescriptor>& candidates) {
    std::vector<std::size_t> all(candidates.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return matchIn(frame, title, candidates, all);
}

std::unordered_map<uint32_t, std::size_t> assign(const std::vector<CGWindowDescriptor>& windows,
                                                 const std::vector<AXWindowDescriptor>& candidates) {
    std::vector<std::size_t> pool(candidates.size());
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = i;
    std::unordered_map<uint32_t, std::size_t> result;
    for (const auto& w : windows) {
        const auto k = matchIn(w.frame, w.title, candidates, pool);
        if (!k) continue;
        // Translated to a candidate index before the erase shifts positions: in pool {0, 1, 2},
        // taking position 1 leaves {0, 2}, where position 1 means candidate 2.
        result[w.id] = pool[*k];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(*k));
    }
    return result;
}

} // namespace AXFallbackMatcher
