/*
 * Numbers repeated display names in a single pass, so A, B, A becomes A, B, A (2).
 */
#include "Engine/Rules/DisplayNaming.h"

#include <unordered_map>

namespace DisplayNaming {

std::vector<std::string> uniqueNames(const std::vector<std::string>& names) {
    std::unordered_map<std::string, int> seen;
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        // Counts start at zero and are keyed by the original name.
        const int k = ++seen[name];
        out.push_back(k == 1 ? name : name + " (" + std::to_string(k) + ")");
    }
    return out;
}

} // namespace DisplayNaming
