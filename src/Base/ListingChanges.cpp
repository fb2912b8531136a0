/*
 * Compares two id lists by trimming what they share at both ends and taking the differences of the
 * stretches left between. Those candidates are then checked against the full lists, because a
 * duplicate may sit in a trimmed part. Departed ids come out ascending, arrived ones in listed
 * order.
 */
#include "Base/ListingChanges.h"

#include <algorithm>
#include <iterator>

IDLookup::IDLookup(const std::vector<uint32_t>& list, size_t questions) : list_(list) {
    if (questions > 8) {
        sorted_ = list;
        std::sort(sorted_.begin(), sorted_.end());
    }
}

bool IDLookup::holds(uint32_t id) const {
    // An empty copy means few questions or an empty list; the scan below answers both.
    if (!sorted_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), id);
    return std::find(list_.begin(), list_.end(), id) != list_.end();
}

ListingChanges::Ends ListingChanges::commonEnds(const std::vector<uint32_t>& was,
                                                const std::vector<uint32_t>& now) {
    return commonEnds(was.size(), now.size(), [&](size_t i, size_t j) { return was[i] == now[j]; });
}

ListingChanges ListingChanges::between(const std::vector<uint32_t>& was, const std::vector<uint32_t>& now) {
    // From {1,2,3} to {1,4,3}, head and tail are both 1, leaving {2} and {4}.
    const auto [head, tail] = commonEnds(was, now);
    ListingChanges changes;
    std::vector<uint32_t> before(was.begin() + head, was.end() - tail);
    std::vector<uint32_t> after(now.begin() + head, now.end() - tail);
    if (before.empty() && after.empty()) return changes;
    auto sorted = [](std::vector<uint32_t>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    sorted(before);
    std::vector<uint32_t> order = after; // the ids that came, in the order listed
    sorted(after);
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(changes.gone));
    // An id listed twice may stand outside the stretch too: then it did not go, nor come.
    const IDLookup inNow(now, changes.gone.size()), inWas(was, after.size());
    // From {5,7,5} to {5,7}, the stretch left is {5}, yet 5 is still listed, so nothing went.
    std::erase_if(changes.gone, [&](uint32_t id) { return inNow.holds(id); });
    std::vector<bool> taken(after.size());
    for (uint32_t id : order) {
        // Every id in order is also in after, so the search lands on its own slot in taken.
        const size_t at = std::lower_bound(after.begin(), after.end(), id) - after.begin();
        if (taken[at] || std::binary_search(before.begin(), before.end(), id) || inWas.holds(id)) continue;
        taken[at] = true;
        changes.came.push_back(id);
    }
    return changes;
}
