#pragma once
#include <cstdint>
#include <vector>

#include "Model/MultiWindowClick.h"

/// Which of an app's windows on a bar's display a click acts on.
namespace ClickPlanner {

/// `displayWindows` are the app's window ids on the display, front to back. A single window is
/// always the target, whatever `mode` says; with several, `mode` picks the frontmost, all of them
/// (in the given order) or none.
std::vector<uint32_t> targets(const std::vector<uint32_t>& displayWindows, MultiWindowClick mode);

} // namespace ClickPlanner
