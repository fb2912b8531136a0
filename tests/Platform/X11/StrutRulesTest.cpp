/*
 * Checks how the room that windows reserve along the screen's edges becomes the rectangle left
 * free on one monitor. The tests follow the steps in turn: read makes a strut from two raw number
 * lists, visibleFrame takes the struts that count off a monitor, and leavingAtLeast corrects a
 * result too small for a bar. Coordinates start at the top left, with y growing downwards.
 */
#include "Platform/X11/StrutRules.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace StrutRulesTestFile {

using namespace Platform;
using X11::Strut;
using X11::StrutWindow;
namespace StrutRules = X11::StrutRules;

namespace {

using Items = std::optional<std::vector<uint32_t>>;

// Without spans, a strut does not say which stretch of the edge it means, so the rows below rely
// on the window's rectangle to tell the monitors apart.
Strut plain(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
    return Strut{{left, right, top, bottom}, std::nullopt};
}

/// Room along one edge, on the stretch [first, last].
Strut partial(Strut::Edge edge, uint32_t width, uint32_t first, uint32_t last) {
    Strut s;
    s.widths[edge] = width;
    // One optional covers all four edges, so it has to be filled before a single edge can be set
    // through it.
    s.spans = std::array<Strut::Span, 4>{};
    (*s.spans)[edge] = Strut::Span{first, last};
    return s;
}

} // namespace

TEST(StrutRules, ThePartialPropertyWinsAndOneThatKeepsNoRoomIsNone) {
    // The first four numbers are the widths for left, right, top and bottom; then comes a first
    // and last pixel for each edge in the same order. So this is 26 at the bottom, from 0 to 1279.
    const std::vector<uint32_t> twelve{0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 1279};
    struct Row {
        const char* name;
        // An absent property is nullopt, which differs from one that is present but too short.
        Items partial, plainItems;
        std::optional<Strut> want;
    };
    // The first row gives the two properties different widths, 26 and 40, to show which one was
    // used. Five numbers are too few for a partial strut, so the older property is read instead;
    // three are too few for that one, and nothing is left to fall back on.
    const Row rows[] = {
        {"partial", twelve, std::vector<uint32_t>{0, 0, 0, 40}, partial(Strut::bottom, 26, 0, 1279)},
        {"the older one alone", std::nullopt, std::vector<uint32_t>{0, 0, 0, 26}, plain(0, 0, 0, 26)},
        {"a partial one cut short", std::vector<uint32_t>{0, 0, 0, 26, 0}, std::vector<uint32_t>{30, 0, 0, 0},
         plain(30, 0, 0, 0)},
        {"the older one cut short", std::nullopt, std::vector<uint32_t>{0, 0, 26}, std::nullopt},
        {"no room", std::vector<uint32_t>(12, 0), std::nullopt, std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(StrutRules::read(r.partial, r.plainItems), r.want) << r.name;
}

TEST(StrutRules, RoomCountsOnTheMonitorsItsWindowStandsOn) {
    // Two monitors side by side, or one above the other, or a shorter one beside a taller one.
    const Rect left{0, 0, 1280, 1024}, right{1280, 0, 1280, 1024}, shortRight{1280, 0, 1280, 768};
    const Rect upper{0, 0, 1280, 1024}, lower{0, 1024, 1280, 1024};
    // Widths are measured from the edge of the whole screen, not of the monitor. On the wide
    // screen a right width of 1320 reaches x = 2560 - 1320 = 1240, which takes 40 columns from the
    // left monitor. A bottom width of 286 reaches y = 1024 - 286 = 738, which takes 30 rows from
    // the shorter monitor.
    const Size wide{2560, 1024}, tall{1280, 2048};
    struct Row {
        const char* name;
        Rect monitor;
        Size screen;
        std::vector<StrutWindow> windows;
        Rect want;
    };
    // A strut that would leave nothing is skipped by itself: in the last row the huge width is
    // dropped, yet the other window's 26 rows still come off, giving 998. That width is also above
    // the largest signed 32-bit number, so the sum must not be done in int.
    const Row rows[] = {
        {"nothing keeps room", left, wide, {}, left},
        // A taskbar on the left monitor names the whole bottom edge, as the older property does.
        {"a taskbar on this monitor",
         left,
         wide,
         {{1, {0, 998, 1280, 26}, plain(0, 0, 0, 26)}},
         {0, 0, 1280, 998}},
        {"a taskbar on the other monitor", right, wide, {{1, {0, 998, 1280, 26}, plain(0, 0, 0, 26)}}, right},
        {"a panel along the top of its stretch",
         right,
         wide,
         {{1, {1280, 0, 1280, 30}, partial(Strut::top, 30, 1280, 2559)}},
         {1280, 30, 1280, 994}},
        {"the stretch of another monitor",
         left,
         wide,
         {{1, {1280, 0, 1280, 30}, partial(Strut::top, 30, 1280, 2559)}},
         left},
        {"a stretch that holds no pixel",
         right,
         wide,
         {{1, {1280, 0, 1280, 30}, partial(Strut::top, 30, 2559, 1280)}},
         right},
        {"a dock at this monitor's inner right edge",
         left,
         wide,
         {{1, {1240, 0, 40, 1024}, plain(0, 1320, 0, 0)}},
         {0, 0, 1240, 1024}},
        {"a dock along the left edge",
         left,
         wide,
         {{1, {0, 0, 48, 1024}, plain(48, 0, 0, 0)}},
         {48, 0, 1232, 1024}},
        {"at the bottom of a shorter monitor",
         shortRight,
         wide,
         {{1, {1280, 738, 1280, 30}, partial(Strut::bottom, 286, 1280, 2559)}},
         {1280, 0, 1280, 738}},
        {"under the lower monitor, seen from the upper",
         upper,
         tall,
         {{1, {0, 2018, 1280, 30}, plain(0, 0, 0, 30)}},
         upper},
        {"under the lower monitor",
         lower,
         tall,
         {{1, {0, 2018, 1280, 30}, plain(0, 0, 0, 30)}},
         {0, 1024, 1280, 994}},
        {"room for two edges and two windows",
         left,
         wide,
         {{1, {0, 998, 1280, 26}, plain(0, 0, 0, 26)}, {2, {0, 0, 1280, 20}, plain(0, 0, 20, 0)}},
         {0, 20, 1280, 978}},
        {"room that would leave nothing",
         left,
         wide,
         {{1, {0, 0, 1280, 1024}, plain(0, 0, 0, 4000000000u)}, {2, {0, 998, 1280, 26}, plain(0, 0, 0, 26)}},
         {0, 0, 1280, 998}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(StrutRules::visibleFrame(r.monitor, r.screen, r.windows), r.want) << r.name;
}

TEST(StrutRules, WhatIsLeftHoldsABarWhateverRoomIsClaimed) {
    // The limit is inclusive and applies to width and height alike: exactly 104 rows left are kept
    // as they are.
    constexpr double least = 104;
    const Rect fullHD{0, 0, 1920, 1080}, sxga{0, 0, 1280, 1024}, right{1280, 0, 1280, 1024};
    struct Row {
        const char* name;
        Rect visible, monitor;
        // Used only for an axis that falls below the limit; nullopt means that the manager
        // published none.
        std::optional<Rect> workarea;
        Rect want;
    };
    // A short axis first takes the work area's stretch on this monitor, as with 540 rows in place
    // of 40. If that is missing, lies elsewhere or is also too short, the axis gets the monitor's
    // full length. The other axis is untouched: 30 columns grow to 1280 while y = 30 and the 994
    // rows stay. A monitor of 80 by 60 cannot reach 104, so the result stops at its own size.
    const Row rows[] = {
        {"a taskbar's room is kept", {0, 0, 1280, 998}, sxga, Rect{0, 0, 1280, 998}, {0, 0, 1280, 998}},
        {"just enough is left", {0, 0, 1280, 104}, sxga, std::nullopt, {0, 0, 1280, 104}},
        // The manager caps the room it believes: its work area says what it left.
        {"1,040 of 1,080 rows, the work area capped at half",
         {0, 0, 1920, 40},
         fullHD,
         Rect{0, 0, 1920, 540},
         {0, 0, 1920, 540}},
        {"1,040 of 1,080 rows, no work area", {0, 0, 1920, 40}, fullHD, std::nullopt, fullHD},
        {"1,000 of 1,024 rows, believed by the manager too",
         {0, 0, 1280, 24},
         sxga,
         Rect{0, 0, 1280, 24},
         sxga},
        {"1,000 of 1,024 rows, the work area on the other monitor",
         {1280, 0, 1280, 24},
         right,
         Rect{0, 0, 1280, 1024},
         right},
        // One rectangle over both monitors: only its stretch on this one counts.
        {"a work area over two monitors",
         {1280, 0, 1280, 24},
         right,
         Rect{0, 0, 2560, 512},
         {1280, 0, 1280, 512}},
        {"1,250 of 1,280 columns, only that axis", {0, 30, 30, 994}, sxga, std::nullopt, {0, 30, 1280, 994}},
        {"a monitor smaller than a bar needs", {0, 0, 80, 60}, {0, 0, 80, 60}, std::nullopt, {0, 0, 80, 60}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(StrutRules::leavingAtLeast(r.visible, r.monitor, r.workarea, least), r.want) << r.name;
}

} // namespace StrutRulesTestFile
