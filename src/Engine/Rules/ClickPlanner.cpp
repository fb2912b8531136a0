/*
 * Narrows a display's windows to those a click acts on; ClickDecision treats an empty result as
 * having no targets.
 */
#include "Engine/Rules/ClickPlanner.h"

namespace ClickPlanner {

std::vector<uint32_t> targets(const std::vector<uint32_t>& displayWindows, MultiWindowClick mode) {
    // Returns an empty list unchanged too, so front() below has an element.
    if (displayWindows.size() <= 1) return displayWindows;
    switch (mode) {
    case MultiWindowClick::mostRecent:
        return {displayWindows.front()};
    case MultiWindowClick::allWindows:
        return displayWindows;
    case MultiWindowClick::nothing:
        return {};
    }
    return {};
}

} // namespace ClickPlanner
