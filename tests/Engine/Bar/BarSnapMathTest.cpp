#include <gtest/gtest.h>

#include "Engine/Bar/BarSnapMath.h"
#include "Engine/Rules/BarLayout.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarSnapMathTestFile {

namespace {

enum class Dock { none, bottom, left };

// A 1440 × 900 display with a 25 pt menu bar; the Dock, when present, reserves 70 pt on its edge.
const Rect screenFrame{0, 0, 1440, 900};

Rect visibleFor(Dock d) {
    switch (d) {
    case Dock::none:
        return {0, 0, 1440, 875};
    case Dock::bottom:
        return {0, 70, 1440, 805};
    case Dock::left:
        return {70, 0, 1370, 875};
    }
    return {};
}

std::optional<DockPlacement> placementFor(Dock d) {
    switch (d) {
    case Dock::none:
        return std::nullopt;
    case Dock::bottom:
        return DockPlacement{{420, 4, 600, 62}, BarEdge::bottom};
    case Dock::left:
        return DockPlacement{{4, 380, 62, 120}, BarEdge::left};
    }
    return std::nullopt;
}

} // namespace

// Two pinned items, three open apps and one tail item: two separators.
TEST(BarSnapMath, EveryPositionBesideAndWithoutTheDock) {
    struct Row {
        const char* name;
        SnapPosition position;
        double iconSize;
        Dock dock;
        Rect want;
    };
    const Row rows[] = {
        {"bottom-start s32 dock none", {BarEdge::bottom, BarSpot::start}, 32, Dock::none, {12, 12, 258, 48}},
        {"bottom-middle s32 dock none",
         {BarEdge::bottom, BarSpot::middle},
         32,
         Dock::none,
         {591, 12, 258, 48}},
        {"bottom-end s32 dock none", {BarEdge::bottom, BarSpot::end}, 32, Dock::none, {1170, 12, 258, 48}},
        {"top-start s32 dock none", {BarEdge::top, BarSpot::start}, 32, Dock::none, {12, 815, 258, 48}},
        {"top-middle s32 dock none", {BarEdge::top, BarSpot::middle}, 32, Dock::none, {591, 815, 258, 48}},
        {"top-end s32 dock none", {BarEdge::top, BarSpot::end}, 32, Dock::none, {1170, 815, 258, 48}},
        {"left-start s32 dock none", {BarEdge::left, BarSpot::start}, 32, Dock::none, {12, 605, 48, 258}},
        {"left-middle s32 dock none", {BarEdge::left, BarSpot::middle}, 32, Dock::none, {12, 309, 48, 258}},
        {"left-end s32 dock none", {BarEdge::left, BarSpot::end}, 32, Dock::none, {12, 12, 48, 258}},
        {"right-start s32 dock none", {BarEdge::right, BarSpot::start}, 32, Dock::none, {1380, 605, 48, 258}},
        {"right-middle s32 dock none",
         {BarEdge::right, BarSpot::middle},
         32,
         Dock::none,
         {1380, 309, 48, 258}},
        {"right-end s32 dock none", {BarEdge::right, BarSpot::end}, 32, Dock::none, {1380, 12, 48, 258}},
        {"bottom-start s48 dock none", {BarEdge::bottom, BarSpot::start}, 48, Dock::none, {12, 12, 354, 64}},
        {"bottom-middle s48 dock none",
         {BarEdge::bottom, BarSpot::middle},
         48,
         Dock::none,
         {543, 12, 354, 64}},
        {"bottom-end s48 dock none", {BarEdge::bottom, BarSpot::end}, 48, Dock::none, {1074, 12, 354, 64}},
        {"top-start s48 dock none", {BarEdge::top, BarSpot::start}, 48, Dock::none, {12, 799, 354, 64}},
        {"top-middle s48 dock none", {BarEdge::top, BarSpot::middle}, 48, Dock::none, {543, 799, 354, 64}},
        {"top-end s48 dock none", {BarEdge::top, BarSpot::end}, 48, Dock::none, {1074, 799, 354, 64}},
        {"left-start s48 dock none", {BarEdge::left, BarSpot::start}, 48, Dock::none, {12, 509, 64, 354}},
        {"left-middle s48 dock none", {BarEdge::left, BarSpot::middle}, 48, Dock::none, {12, 261, 64, 354}},
        {"left-end s48 dock none", {BarEdge::left, BarSpot::end}, 48, Dock::none, {12, 12, 64, 354}},
        {"right-start s48 dock none", {BarEdge::right, BarSpot::start}, 48, Dock::none, {1364, 509, 64, 354}},
        {"right-middle s48 dock none",
         {BarEdge::right, BarSpot::middle},
         48,
         Dock::none,
         {1364, 261, 64, 354}},
        {"right-end s48 dock none", {BarEdge::right, BarSpot::end}, 48, Dock::none, {1364, 12, 64, 354}},
        {"bottom-start s64 dock none", {BarEdge::bottom, BarSpot::start}, 64, Dock::none, {12, 12, 450, 80}},
        {"bottom-middle s64 dock none",
         {BarEdge::bottom, BarSpot::middle},
         64,
         Dock::none,
         {495, 12, 450, 80}},
        {"bottom-end s64 dock none", {BarEdge::bottom, BarSpot::end}, 64, Dock::none, {978, 12, 450, 80}},
        {"top-start s64 dock none", {BarEdge::top, BarSpot::start}, 64, Dock::none, {12, 783, 450, 80}},
        {"top-middle s64 dock none", {BarEdge::top, BarSpot::middle}, 64, Dock::none, {495, 783, 450, 80}},
        {"top-end s64 dock none", {BarEdge::top, BarSpot::end}, 64, Dock::none, {978, 783, 450, 80}},
        {"left-start s64 dock none", {BarEdge::left, BarSpot::start}, 64, Dock::none, {12, 413, 80, 450}},
        {"left-middle s64 dock none", {BarEdge::left, BarSpot::middle}, 64, Dock::none, {12, 213, 80, 450}},
        {"left-end s64 dock none", {BarEdge::left, BarSpot::end}, 64, Dock::none, {12, 12, 80, 450}},
        {"right-start s64 dock none", {BarEdge::right, BarSpot::start}, 64, Dock::none, {1348, 413, 80, 450}},
        {"right-middle s64 dock none",
         {BarEdge::right, BarSpot::middle},
         64,
         Dock::none,
         {1348, 213, 80, 450}},
        {"right-end s64 dock none", {BarEdge::right, BarSpot::end}, 64, Dock::none, {1348, 12, 80, 450}},
        {"bottom-start s48 dock bottom",
         {BarEdge::bottom, BarSpot::start},
         48,
         Dock::bottom,
         {12, 12, 354, 64}},
        {"bottom-middle s48 dock bottom",
         {BarEdge::bottom, BarSpot::middle},
         48,
         Dock::bottom,
         {543, 82, 354, 64}},
        {"bottom-end s48 dock bottom",
         {BarEdge::bottom, BarSpot::end},
         48,
         Dock::bottom,
         {1074, 12, 354, 64}},
        {"top-start s48 dock bottom", {BarEdge::top, BarSpot::start}, 48, Dock::bottom, {12, 799, 354, 64}},
        {"top-middle s48 dock bottom",
         {BarEdge::top, BarSpot::middle},
         48,
         Dock::bottom,
         {543, 799, 354, 64}},
        {"top-end s48 dock bottom", {BarEdge::top, BarSpot::end}, 48, Dock::bottom, {1074, 799, 354, 64}},
        {"left-start s48 dock bottom", {BarEdge::left, BarSpot::start}, 48, Dock::bottom, {12, 509, 64, 354}},
        {"left-middle s48 dock bottom",
         {BarEdge::left, BarSpot::middle},
         48,
         Dock::bottom,
         {12, 296, 64, 354}},
        {"left-end s48 dock bottom", {BarEdge::left, BarSpot::end}, 48, Dock::bottom, {12, 82, 64, 354}},
        {"right-start s48 dock bottom",
         {BarEdge::right, BarSpot::start},
         48,
         Dock::bottom,
         {1364, 509, 64, 354}},
        {"right-middle s48 dock bottom",
         {BarEdge::right, BarSpot::middle},
         48,
         Dock::bottom,
         {1364, 296, 64, 354}},
        {"right-end s48 dock bottom", {BarEdge::right, BarSpot::end}, 48, Dock::bottom, {1364, 82, 64, 354}},
        {"bottom-start s48 dock left", {BarEdge::bottom, BarSpot::start}, 48, Dock::left, {82, 12, 354, 64}},
        {"bottom-middle s48 dock left",
         {BarEdge::bottom, BarSpot::middle},
         48,
         Dock::left,
         {578, 12, 354, 64}},
        {"bottom-end s48 dock left", {BarEdge::bottom, BarSpot::end}, 48, Dock::left, {1074, 12, 354, 64}},
        {"top-start s48 dock left", {BarEdge::top, BarSpot::start}, 48, Dock::left, {82, 799, 354, 64}},
        {"top-middle s48 dock left", {BarEdge::top, BarSpot::middle}, 48, Dock::left, {578, 799, 354, 64}},
        {"top-end s48 dock left", {BarEdge::top, BarSpot::end}, 48, Dock::left, {1074, 799, 354, 64}},
        {"left-start s48 dock left", {BarEdge::left, BarSpot::start}, 48, Dock::left, {82, 509, 64, 354}},
        {"left-middle s48 dock left", {BarEdge::left, BarSpot::middle}, 48, Dock::left, {82, 261, 64, 354}},
        {"left-end s48 dock left", {BarEdge::left, BarSpot::end}, 48, Dock::left, {12, 12, 64, 354}},
        {"right-start s48 dock left", {BarEdge::right, BarSpot::start}, 48, Dock::left, {1364, 509, 64, 354}},
        {"right-middle s48 dock left",
         {BarEdge::right, BarSpot::middle},
         48,
         Dock::left,
         {1364, 261, 64, 354}},
        {"right-end s48 dock left", {BarEdge::right, BarSpot::end}, 48, Dock::left, {1364, 12, 64, 354}},
        {"bottom-start s32 dock bottom",
         {BarEdge::bottom, BarSpot::start},
         32,
         Dock::bottom,
         {12, 12, 258, 48}},
        {"bottom-middle s32 dock bottom",
         {BarEdge::bottom, BarSpot::middle},
         32,
         Dock::bottom,
         {591, 82, 258, 48}},
        {"bottom-end s32 dock bottom",
         {BarEdge::bottom, BarSpot::end},
         32,
         Dock::bottom,
         {1170, 12, 258, 48}},
        {"bottom-start s64 dock bottom",
         {BarEdge::bottom, BarSpot::start},
         64,
         Dock::bottom,
         {12, 82, 450, 80}},
        {"bottom-middle s64 dock bottom",
         {BarEdge::bottom, BarSpot::middle},
         64,
         Dock::bottom,
         {495, 82, 450, 80}},
        {"bottom-end s64 dock bottom", {BarEdge::bottom, BarSpot::end}, 64, Dock::bottom, {978, 82, 450, 80}},
    };
    for (const auto& r : rows) {
        const Size size = BarSnapMath::barSize(r.position.edge, r.iconSize, 3, 2, 1, 0);
        EXPECT_EQ(BarSnapMath::frameBesideDock(r.position, size, screenFrame, visibleFor(r.dock),
                                               placementFor(r.dock)),
                  r.want)
            << r.name;
    }
}

TEST(BarSnapMath, BarSizeFollowsContents) {
    EXPECT_EQ(BarSnapMath::barSize(BarEdge::bottom, 48, 3, 2, 1, 0), (Size{354, 64}));
    EXPECT_EQ(BarSnapMath::barSize(BarEdge::right, 48, 3, 2, 1, 0), (Size{64, 354}));
    // An empty bar makes room for its text: 16 pt each side of it.
    EXPECT_EQ(BarSnapMath::barSize(BarEdge::bottom, 48, 0, 0, 0, 150), (Size{182, 64}));
    EXPECT_EQ(BarSnapMath::barSize(BarEdge::left, 48, 0, 0, 0, 150), (Size{64, 182}));
}

TEST(BarSnapMath, MiddleRoundsHalvesAwayFromZero) {
    // Visible frame midpoint 150.5 minus half of 50: 100.5 -> 101.
    EXPECT_EQ(BarSnapMath::frame({BarEdge::bottom, BarSpot::middle}, {100, 40}, {0, 0, 301, 500}).x, 101);
    // On a display left of the primary one: -100.5 -> -101.
    EXPECT_EQ(BarSnapMath::frame({BarEdge::bottom, BarSpot::middle}, {100, 40}, {-301, 0, 301, 500}).x, -201);
    EXPECT_EQ(BarSnapMath::frame({BarEdge::top, BarSpot::middle}, {99, 40}, {-201, 0, 100, 500}).x, -201);
    EXPECT_EQ(BarSnapMath::frame({BarEdge::left, BarSpot::middle}, {40, 100}, {0, 0, 500, 301}).y, 101);
}

TEST(BarSnapMath, BarWiderThanTheScreenStartsAtItsEdge) {
    const Rect f = BarSnapMath::frame({BarEdge::bottom, BarSpot::end}, {900, 64}, {100, 50, 800, 600});
    EXPECT_EQ(f, (Rect{100, 62, 900, 64}));
}

// A dock of another program may keep more room than a bar needs is left (a bottom strut of 1,040 of
// 1,080 rows): the bar then stands on its display, 12 pt in from the screen's edge, never beyond it.
TEST(BarSnapMath, ABarStaysOnItsDisplayWhateverRoomOthersKeep) {
    struct Row {
        const char* name;
        SnapPosition position;
        Size size;
        Rect screen, visible;
        Rect want;
    };
    const Size horizontal{354, 64}, vertical{64, 354};
    const Rect fullHD{0, 0, 1920, 1080}, sxga{0, 0, 1280, 1024};
    const Row rows[] = {
        {"a 40 pt dock at the bottom",
         {BarEdge::bottom, BarSpot::middle},
         horizontal,
         fullHD,
         {0, 40, 1920, 1040},
         {783, 52, 354, 64}},
        {"1,040 of 1,080 rows kept at the bottom",
         {BarEdge::bottom, BarSpot::middle},
         horizontal,
         fullHD,
         {0, 1040, 1920, 40},
         {783, 12, 354, 64}},
        {"1,000 of 1,024 rows kept at the bottom",
         {BarEdge::bottom, BarSpot::start},
         horizontal,
         sxga,
         {0, 1000, 1280, 24},
         {12, 12, 354, 64}},
        {"the same, for a bar on the top",
         {BarEdge::top, BarSpot::end},
         horizontal,
         sxga,
         {0, 1000, 1280, 24},
         {914, 948, 354, 64}},
        {"just enough left",
         {BarEdge::bottom, BarSpot::start},
         horizontal,
         sxga,
         {0, 936, 1280, 88},
         {12, 948, 354, 64}},
        {"1,250 of 1,280 columns kept on the right",
         {BarEdge::left, BarSpot::end},
         vertical,
         sxga,
         {0, 0, 30, 1024},
         {12, 12, 64, 354}},
        {"a bar longer than the room, which stands beside it",
         {BarEdge::bottom, BarSpot::end},
         {1200, 64},
         sxga,
         {200, 0, 1080, 1024},
         {80, 12, 1200, 64}},
    };
    for (const auto& r : rows) {
        const Rect got = BarSnapMath::frameBesideDock(r.position, r.size, r.screen, r.visible, std::nullopt);
        EXPECT_EQ(got, r.want) << r.name;
        EXPECT_EQ(got.intersected(r.screen), got) << r.name << ": off its display";
    }
}

TEST(BarSnapMath, DockOnTheTopOrElsewhereIsIgnored) {
    const SnapPosition bottomStart{BarEdge::bottom, BarSpot::start};
    const Size size{200, 64};
    const Rect v{0, 70, 1440, 805};
    const Rect base = BarSnapMath::frame(bottomStart, size, v);
    // A Dock on another screen, without area, or auto-hidden (the visible frame reserves nothing).
    EXPECT_EQ(BarSnapMath::frameBesideDock(bottomStart, size, screenFrame, v,
                                           DockPlacement{{2000, 4, 600, 62}, BarEdge::bottom}),
              base);
    EXPECT_EQ(BarSnapMath::frameBesideDock(bottomStart, size, screenFrame, v,
                                           DockPlacement{{420, 4, 0, 62}, BarEdge::bottom}),
              base);
    EXPECT_EQ(BarSnapMath::frameBesideDock(bottomStart, size, screenFrame, {0, 0, 1440, 875},
                                           DockPlacement{{420, 4, 600, 62}, BarEdge::bottom}),
              BarSnapMath::frame(bottomStart, size, {0, 0, 1440, 875}));
    EXPECT_EQ(BarSnapMath::frameBesideDock({BarEdge::top, BarSpot::start}, size, screenFrame, v,
                                           DockPlacement{{420, 820, 600, 62}, BarEdge::top}),
              BarSnapMath::frame({BarEdge::top, BarSpot::start}, size, v));
}

TEST(BarSnapMath, SharedEdge) {
    struct Row {
        const char* name;
        BarEdge edge;
        Rect shown;
        std::vector<Rect> others;
        bool want;
    };
    const Rect screen{0, 0, 1000, 800};
    const Rect bottomBar{100, 12, 300, 64};
    const Rect rightBar{924, 200, 64, 300};
    const Row rows[] = {
        {"display below, under the bar", BarEdge::bottom, bottomBar, {{0, -600, 800, 600}}, true},
        {"display below, within 1 pt", BarEdge::bottom, bottomBar, {{0, -601, 800, 600}}, true},
        {"display below, 2 pt apart", BarEdge::bottom, bottomBar, {{0, -602, 800, 600}}, false},
        {"display below, beside the bar", BarEdge::bottom, bottomBar, {{400, -600, 800, 600}}, false},
        {"display above, bar at the bottom", BarEdge::bottom, bottomBar, {{0, 800, 800, 600}}, false},
        {"display above, bar at the top", BarEdge::top, {100, 724, 300, 64}, {{0, 800, 800, 600}}, true},
        {"display right", BarEdge::right, rightBar, {{1000, 0, 800, 600}}, true},
        {"display right, below the bar", BarEdge::right, rightBar, {{1000, -700, 800, 900}}, false},
        {"display left", BarEdge::left, {12, 200, 64, 300}, {{-800, 100, 800, 600}}, true},
        {"no other display", BarEdge::left, {12, 200, 64, 300}, {}, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarSnapMath::isSharedEdge(r.edge, r.shown, screen, r.others), r.want) << r.name;
}

TEST(BarPositionMath, Clamp) {
    const Rect c{0, 0, 100, 100};
    EXPECT_EQ(BarPositionMath::clamp({10, 10, 20, 20}, c), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(BarPositionMath::clamp({85, 10, 20, 20}, c), (Rect{80, 10, 20, 20}));
    EXPECT_EQ(BarPositionMath::clamp({-5, 95, 20, 20}, c), (Rect{0, 80, 20, 20}));
    EXPECT_EQ(BarPositionMath::clamp({30, 30, 150, 100}, c), (Rect{0, 0, 150, 100}));
}

TEST(BarSnapMath, NearestPosition) {
    const Rect v{0, 0, 1000, 800};
    const Size bar{300, 64}; // horizontal; 64 × 300 on the side edges
    struct Row {
        const char* name;
        Point centre;
        SnapPosition want;
    };
    const Row rows[] = {
        {"bottom left corner", {170, 50}, {BarEdge::bottom, BarSpot::start}},
        {"top middle", {500, 760}, {BarEdge::top, BarSpot::middle}},
        {"right, low", {950, 150}, {BarEdge::right, BarSpot::end}},
        {"left, middle", {40, 400}, {BarEdge::left, BarSpot::middle}},
        // Bottom-start centre (162, 44) and bottom-middle centre (500, 44): equally far from 331.
        {"tie goes to the earlier position", {331, 44}, {BarEdge::bottom, BarSpot::start}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarSnapMath::nearest(r.centre, bar, v), r.want) << r.name;
}

TEST(BarSnapMath, LegacyCentreIsRelativeToTheScreen) {
    EXPECT_EQ(BarSnapMath::legacyCentre({100, 20}, {-1440, 200, 1440, 900}, {354, 64}), (Point{-1163, 252}));
}

} // namespace BarSnapMathTestFile
