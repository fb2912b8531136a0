/*
 * Checks which windows a click on an app's icon is aimed at, given the app's windows and the
 * setting for several windows.
 */
#include "Engine/Rules/ClickPlanner.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ClickPlannerTestFile {

using Ids = std::vector<uint32_t>;

// The setting matters only from two windows on: a single window is the target even under
// "nothing". Most recent simply takes the first entry, so callers must pass the windows front to
// back. All windows returns the list unsorted, 30, 10, 20 as given. Id 0 must not be taken for "no
// window": with {0, 5} the target is 0.
TEST(ClickPlanner, TargetsByWindowCountAndSetting) {
    struct Row {
        const char* name;
        Ids windows;
        MultiWindowClick mode;
        Ids want;
    };
    const Row rows[] = {
        {"no windows, most recent", {}, MultiWindowClick::mostRecent, {}},
        {"no windows, all", {}, MultiWindowClick::allWindows, {}},
        {"no windows, nothing", {}, MultiWindowClick::nothing, {}},
        {"one window, most recent", {7}, MultiWindowClick::mostRecent, {7}},
        {"one window, all", {7}, MultiWindowClick::allWindows, {7}},
        {"one window acts even when set to nothing", {7}, MultiWindowClick::nothing, {7}},
        {"two windows, most recent takes the front one", {9, 4}, MultiWindowClick::mostRecent, {9}},
        {"two windows, nothing", {9, 4}, MultiWindowClick::nothing, {}},
        {"three windows, most recent", {30, 10, 20}, MultiWindowClick::mostRecent, {30}},
        {"three windows, all in the given order", {30, 10, 20}, MultiWindowClick::allWindows, {30, 10, 20}},
        {"three windows, nothing", {30, 10, 20}, MultiWindowClick::nothing, {}},
        {"window id zero is still a window", {0, 5}, MultiWindowClick::mostRecent, {0}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ClickPlanner::targets(r.windows, r.mode), r.want) << r.name;
}

} // namespace ClickPlannerTestFile
