/*
 * Checks the decisions made for bars in one pass: which key belongs to the desktop a display
 * shows, what each wanted display's bar should contain, and whether to update a bar, create one or
 * do nothing. The plan tests combine a map of displays, a window snapshot and two memories of apps
 * kept per bar key. The key links them: a memory counts for a display only when it names the
 * desktop shown there now. The step test hands in the desktop type as a callback, so it can also
 * see whether the type was asked for.
 */
#include "Engine/Rules/BarCyclePlan.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarCyclePlanTestFile {

namespace {

using Pids = std::unordered_set<int32_t>;

const BarKey mainFirst{"UUID-MAIN", "first"};
// A desktop of display 1 that is not the one shown, used for memories that must be ignored.
const BarKey mainSecond{"UUID-MAIN", "second"};
const BarKey sideFirst{"UUID-SIDE", "first"};

/// Display 1 shows its first desktop, display 2 its first; both ordinary.
std::unordered_map<uint32_t, DisplayDesktops> twoDisplays() {
    // The last part is the desktop shown now. Its type is left out, and the tests rely on that
    // meaning an ordinary desktop.
    DisplayDesktops main{"UUID-MAIN", {{"first", 11}, {"second", 12}}, DesktopRow{"first", 11}};
    DisplayDesktops side{"UUID-SIDE", {{"first", 21}}, DesktopRow{"first", 21}};
    return {{1, main}, {2, side}};
}

// Fills in just the fields these tests depend on; the rest keep their defaults.
WindowInfo window(uint32_t id, int32_t pid, uint32_t display) {
    WindowInfo w;
    w.windowID = id;
    w.ownerPID = pid;
    w.displayID = display;
    return w;
}

MinimizedWindowInfo minimized(uint32_t id, int32_t pid, uint32_t display) {
    MinimizedWindowInfo m;
    m.windowID = id;
    m.ownerPID = pid;
    m.displayID = display;
    return m;
}

/// Notes (100) on display 1, Mail (200) on display 2, a minimized Music (300) window on display 1.
WindowSnapshot look() {
    WindowSnapshot s;
    // Windows 1 and 3 share owner 100, so the expected sets also show that an app with two windows
    // is listed once.
    s.windows = {window(1, 100, 1), window(2, 200, 2), window(3, 100, 1)};
    s.minimizedWindows = {minimized(4, 300, 1)};
    return s;
}

} // namespace

TEST(BarCyclePlan, KeyOfTheDesktopShownNow) {
    auto fullScreen = twoDisplays();
    // Only the current desktop is replaced. The list still holds two ordinary desktops, so the key
    // has to come from the current one.
    fullScreen[1].current = DesktopRow{"", 13, DesktopRow::fullScreenType};
    auto unknown = twoDisplays();
    unknown[2].current.reset();
    struct Row {
        const char* name;
        std::unordered_map<uint32_t, DisplayDesktops> desktops;
        uint32_t display;
        std::optional<BarKey> want;
    };
    const Row rows[] = {
        {"ordinary desktop", twoDisplays(), 1, mainFirst},
        {"the other display's own key", twoDisplays(), 2, sideFirst},
        {"full-screen Space has no bar key", fullScreen, 1, std::nullopt},
        {"no current desktop known", unknown, 2, std::nullopt},
        {"display the window server did not describe", twoDisplays(), 9, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarCyclePlan::keyOf(r.display, r.desktops), r.want) << r.name;
}

TEST(BarCyclePlan, PlanPerWantedDisplay) {
    struct Row {
        const char* name;
        std::vector<uint32_t> wanted;
        BarCyclePlan::KeptBars fullScreen;
        BarCyclePlan::KeptBars hidden;
        std::vector<BarCyclePlan::DisplayPlan> want;
    };
    // The values of an expected plan are, in order, the display, its key, the apps with windows,
    // the full-screen apps kept and the hidden apps kept. In the second row 500 is remembered
    // under mainFirst, which display 1 shows, so it joins 100 and 300 and is also listed by
    // itself. In the third row 500 and 600 are remembered under mainSecond and sideFirst, neither
    // of which is display 1's current key, so both are left out.
    const Row rows[] = {
        {"windows and minimized windows by display, in wanted order",
         {2, 1},
         {},
         {},
         {{2, sideFirst, Pids{200}, {}, {}}, {1, mainFirst, Pids{100, 300}, {}, {}}}},
        {"a full-screen app kept on a bar counts as having windows there",
         {1, 2},
         {{500, {mainFirst}}},
         {},
         {{1, mainFirst, Pids{100, 300, 500}, Pids{500}, {}}, {2, sideFirst, Pids{200}, {}, {}}}},
        {"memories of other desktops do not leak in",
         {1},
         {{500, {mainSecond}}},
         {{600, {mainSecond, sideFirst}}},
         {{1, mainFirst, Pids{100, 300}, {}, {}}}},
        {"a hidden app is kept, not counted as having windows",
         {2},
         {},
         {{600, {sideFirst}}},
         {{2, sideFirst, Pids{200}, {}, Pids{600}}}},
        {"no display wanted, no plan", {}, {{500, {mainFirst}}}, {}, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarCyclePlan::plan(r.wanted, twoDisplays(), look(), r.fullScreen, r.hidden), r.want)
            << r.name;
}

TEST(BarCyclePlan, NoMemoryIsKeptOnADisplayWithoutAKey) {
    auto desktops = twoDisplays();
    // With a full-screen Space current, display 1 has no key, so the memories under mainFirst
    // match nothing, though that desktop is still in its list.
    desktops[1].current = DesktopRow{"", 13, DesktopRow::fullScreenType};
    const auto plans = BarCyclePlan::plan({1}, desktops, look(), {{500, {mainFirst}}}, {{600, {mainFirst}}});
    // Stops the test here on a wrong count, as plans[0] on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].key, std::nullopt);
    EXPECT_TRUE(plans[0].fullScreen.empty());
    EXPECT_TRUE(plans[0].hidden.empty());
    // Windows are gathered by display id, not by key, so these apps remain even without a key.
    EXPECT_EQ(plans[0].windowPIDs, (Pids{100, 300}));
}

TEST(BarCyclePlan, BarStep) {
    using B = BarPlanner::BarState;
    using S = BarCyclePlan::BarStep;
    using K = S::Kind;
    const std::optional<int64_t> ordinary = DesktopRow::ordinaryType;
    const std::optional<int64_t> fullScreen = DesktopRow::fullScreenType;
    struct Row {
        const char* name;
        std::vector<B> bars;
        bool allHidden;
        std::optional<int64_t> spaceType;
        S want;
        bool asksSpaceType;
    };
    // In the first row the 1 in the wanted step is the position in the list of the bar whose flag
    // is true, not that bar's own number 3. An empty wanted step means nothing is to be done.
    const Row rows[] = {
        {"the bar on the active desktop is updated",
         {{0, false}, {3, true}},
         false,
         ordinary,
         {K::update, 1},
         false},
        {"no bar here on an ordinary desktop: create", {{0, false}}, false, ordinary, {K::create, 0}, true},
        {"no bar at all, desktop of unknown type: create", {}, false, std::nullopt, {K::create, 0}, true},
        {"full-screen Space gets no bar", {{0, false}}, false, fullScreen, {}, true},
        {"every bar hidden: the active bar is left alone", {{0, true}}, true, ordinary, {}, false},
        {"every bar hidden: none is created", {}, true, ordinary, {}, false},
    };
    for (const auto& r : rows) {
        bool asked = false;
        // The type is needed only when some bar may be shown and none is on the active desktop.
        // Passing a function lets barStep skip the question otherwise, and the flag records
        // whether it was put.
        const auto step = BarCyclePlan::barStep(r.bars, r.allHidden, [&] {
            asked = true;
            return r.spaceType;
        });
        EXPECT_EQ(step, r.want) << r.name;
        EXPECT_EQ(asked, r.asksSpaceType) << r.name;
    }
}

} // namespace BarCyclePlanTestFile
