/*
 * Checks how BarLayout turns the counts of pinned, open and tail icons into a bar: its length, its
 * row of icons, gaps and separators, and the way from a point back to an icon. Small tables fix
 * single values first. One large test then walks the element list with a running position and
 * holds slotStart, iconIndex, length, PinnedReorder and OpenAppDrag to that same walk. The last
 * tests cover the positional overloads and slot equality.
 */
#include "Engine/Rules/BarLayout.h"

#include <cmath>
#include <gtest/gtest.h>

#include "Engine/Rules/OpenAppDrag.h"
#include "Engine/Rules/PinnedReorder.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarLayoutTestFile {

using BarLayout::iconIndex;

namespace {

std::vector<BarElement> seq(std::initializer_list<BarElement> e) {
    return e;
}
const BarElement gap = BarElement::gap();
const BarElement sep = BarElement::separator();
BarElement icon(int i) {
    return BarElement::icon(i);
}

} // namespace

// An empty bar is as long as its text plus 32, but never under 120: 150 gives 182, while 40 would
// give 72 and is lifted to 120. One 48 pt icon gives 8 + 48 + 8 = 64, whatever the text measures.
TEST(BarLayout, EmptyBarMakesRoomForTheMeasuredText) {
    struct Row {
        const char* name;
        double measured;
        double want;
    };
    const Row rows[] = {
        {"wide text: text and 16 pt each side", 150, 182},
        {"narrow text: at least 120", 40, 120},
        {"not measured yet", 0, 120},
        {"negative is taken as unmeasured", -30, 120},
        {"not a number is taken as unmeasured", std::nan(""), 120},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(BarLayout::length(BarContents{}, 48, r.measured), r.want) << r.name;
        // Negative counts must act as zero here, or the bar would be sized for icons and the text
        // would get no room.
        EXPECT_EQ(BarLayout::length(BarContents{-3, -1, -2}, 48, r.measured), r.want)
            << r.name << ", negative counts";
        // A bar with icons has no room for the text to make.
        EXPECT_EQ(BarLayout::length(BarContents{1, 0, 0}, 48, r.measured), 64) << r.name;
    }
}

TEST(BarLayout, Elements) {
    struct Row {
        const char* name;
        // The rows list open before pinned, while BarContents takes pinned first, so the call
        // below swaps them. In the first row icons 0 to 2 are therefore the pinned ones, 3 and 4
        // the open ones and 5 the tail.
        int open, pinned, tail;
        std::vector<BarElement> want;
    };
    const Row rows[] = {
        {"three groups", 2, 3, 1,
         seq({icon(0), gap, icon(1), gap, icon(2), sep, icon(3), gap, icon(4), sep, icon(5)})},
        {"empty open group adds nothing", 0, 2, 1, seq({icon(0), gap, icon(1), sep, icon(2)})},
        {"open only", 2, 0, 0, seq({icon(0), gap, icon(1)})},
        {"open and tail", 1, 0, 2, seq({icon(0), sep, icon(1), gap, icon(2)})},
        {"negative counts as empty", -2, 1, -1, seq({icon(0)})},
        {"nothing", 0, 0, 0, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarLayout::elements(BarContents{r.pinned, r.open, r.tail}), r.want) << r.name;
    // The table above proves something only if equality looks at an icon's index and an element's
    // kind, so both are checked here.
    EXPECT_NE(icon(1), icon(2));
    EXPECT_EQ(gap, BarElement::gap());
    EXPECT_NE(gap, sep);
}

// Separators stand only between groups that have icons, so the count is the number of such groups
// less one, and zero for an empty bar. A negative count is no group: {2, -1, -5} has just the
// pinned one.
TEST(BarLayout, SeparatorCount) {
    EXPECT_EQ(BarLayout::separatorCount(BarContents{0, 0, 0}), 0);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{4, 0, 0}), 0);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{0, 3, 0}), 0);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{0, 0, 2}), 0);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{1, 1, 0}), 1);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{1, 0, 1}), 1);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{1, 1, 1}), 2);
    EXPECT_EQ(BarLayout::separatorCount(BarContents{2, -1, -5}), 0);
}

TEST(BarLayout, IconIndexPoints) {
    // The bar is longer than its contents, which need 181, so these points also show that icons
    // are laid out from the start and not centred.
    const Size bar{300, 64};
    struct Row {
        const char* name;
        double x;
        std::optional<int> want;
    };
    // s = 48, two pinned, one open app: slot 2 starts at 8 + 2·56 + 5 = 125.
    const Row rows[] = {
        {"padding", 7.9, std::nullopt},
        {"first point", 8, 0},
        {"last point of slot 0", 55.9, 0},
        {"gap", 56, std::nullopt},
        {"slot 1", 64, 1},
        {"separator", 121, std::nullopt},
        {"slot 2", 125, 2},
        {"past the end", 173, std::nullopt},
        {"not a number", NAN, std::nullopt},
    };
    // Slots include their first point and leave out their last: slot 0 covers 8 up to 56, the gap
    // runs to 64, slot 1 to 112, the separator to 125 and slot 2 to 173.
    for (const auto& r : rows)
        EXPECT_EQ(iconIndex({r.x, 10}, bar, false, BarContents{2, 1, 0}, 48), r.want) << r.name;
    EXPECT_EQ(iconIndex({8, 10}, bar, false, BarContents{0, 0, 0}, 48), std::nullopt);
    // Vertical: counted from the top; the bar's width plays no part.
    EXPECT_EQ(iconIndex({5, 192}, {64, 200}, true, BarContents{2, 1, 0}, 48), 0);
    // The distance from the top is height minus y. Here 200 - 192.1 = 7.9, still inside the
    // padding of 8, while y = 192 above gives exactly 8 and hits slot 0.
    EXPECT_EQ(iconIndex({5, 192.1}, {64, 200}, true, BarContents{2, 1, 0}, 48), std::nullopt);
    EXPECT_EQ(iconIndex({5, 200 - 125}, {999, 200}, true, BarContents{2, 1, 0}, 48), 2);
}

// Every rule that measures along a bar must agree with the one layout the view draws.
TEST(BarLayout, GeometryAgreesAcrossRules) {
    // The mixes include each group empty at least once, because separators and the start of the
    // pinned area depend on which neighbours exist.
    const BarContents table[] = {{3, 2, 1}, {0, 2, 1}, {2, 0, 1}, {2, 3, 0}, {1, 0, 0},
                                 {0, 4, 0}, {0, 0, 3}, {0, 1, 1}, {5, 1, 4}, {1, 1, 1}};
    const double sizes[] = {32, 40, 48, 56, 64};
    // Small enough to stay within the same slot or gap, so that adding or taking it tests which
    // side an edge belongs to.
    const double tiny = 0.01;

    for (const auto& c : table) {
        for (double s : sizes) {
            for (bool vertical : {false, true}) {
                const std::string where = "P" + std::to_string(c.pinned) + " O" + std::to_string(c.open) +
                                          " T" + std::to_string(c.tail) + " s" + std::to_string(int(s)) +
                                          (vertical ? " vertical" : " horizontal");
                const double length = BarLayout::length(c, s, 0);
                const Size bar = vertical ? Size{16 + s, length} : Size{length, 16 + s};
                // Turns a distance along the bar into a point on its centre line. Vertical bars
                // count from the top while y grows upwards, hence the subtraction. The checks
                // below can then ignore the direction.
                const auto at = [&](double pos) {
                    return vertical ? Point{bar.width / 2, bar.height - pos} : Point{pos, bar.height / 2};
                };
                const auto hit = [&](double pos) { return iconIndex(at(pos), bar, vertical, c, s); };

                // Walk the elements as the view lays them out.
                std::vector<double> starts;
                double pos = BarLayout::padding;
                EXPECT_EQ(hit(pos - tiny), std::nullopt) << where;
                for (const auto& e : BarLayout::elements(c)) {
                    if (e.kind == BarElement::Kind::icon) {
                        // Icon indexes must run 0, 1, 2 without a break across the groups. This is
                        // an ASSERT because starts is later read by slot number.
                        ASSERT_EQ(e.index, static_cast<int>(starts.size())) << where;
                        starts.push_back(pos);
                        EXPECT_EQ(BarLayout::slotStart(e.index, c, s), pos) << where;
                        EXPECT_EQ(hit(pos), e.index) << where << " first point of " << e.index;
                        EXPECT_EQ(hit(pos + s - tiny), e.index) << where << " last point of " << e.index;
                        pos += s;
                    } else {
                        // A gap is 8 wide and a separator 13. Fraction 0.0 below is the point
                        // where the icon before has just ended, so it must already miss.
                        const double width = e.kind == BarElement::Kind::gap ? 8 : 13;
                        for (double f : {0.0, 0.5, 0.99})
                            EXPECT_EQ(hit(pos + f * width), std::nullopt) << where;
                        pos += width;
                    }
                }
                EXPECT_EQ(hit(pos), std::nullopt) << where << " end padding";
                // For {3, 2, 1} at 48 this is 8 + 6·48 + 3·8 + 2·13 + 8 = 354.
                EXPECT_DOUBLE_EQ(pos + BarLayout::padding, length) << where;

                // Drops among the pinned slots split at their centres.
                const auto drop = [&](double p) {
                    return PinnedReorder::dropInsertIndex(at(p), bar, vertical, s, c.open, c.pinned, c.tail);
                };
                // The exact centre still inserts before the slot, and anything past it inserts
                // after. At size 48, slot 0 starts at 8 and its centre is 32: a drop at 32 gives 0
                // and one at 32.01 gives 1.
                for (int i = 0; i < c.pinned; ++i) {
                    const double centre = starts[i] + s / 2;
                    EXPECT_EQ(drop(centre), i) << where;
                    EXPECT_EQ(drop(centre + tiny), i + 1) << where;
                }
                // A drop just past the last pinned slot appends to the pinned group and goes no
                // further, even when open icons follow. Without pinned slots there is no such slot
                // to read from starts.
                if (c.pinned > 0) {
                    EXPECT_EQ(drop(starts[c.pinned - 1] + s + 1), c.pinned) << where;
                }
                EXPECT_EQ(drop(BarLayout::padding - tiny), 0) << where;

                // During an open-app drag the bar shows at least one pinned slot (the drop spot); the
                // pinned area ends halfway between its last slot and whatever follows.
                const int shownPinned = std::max(c.pinned, 1);
                const BarContents shown{shownPinned, c.open, c.tail};
                // The real pinned count is passed, not shownPinned, so boundary has to allow for
                // the drop spot itself when nothing is pinned.
                const double boundary = OpenAppDrag::boundary(s, c.pinned, c.tail, c.open);
                const double pinnedEnd = BarLayout::slotStart(shownPinned - 1, shown, s) + s;
                // Example with {0, 2, 1} at 48: the drop spot covers 8 to 56, the next slot starts
                // at 69 after the separator, and the boundary is 62.5. That lies inside the
                // separator, so no icon is hit there.
                if (c.open + c.tail > 0) {
                    const double next = BarLayout::slotStart(shownPinned, shown, s);
                    EXPECT_DOUBLE_EQ(boundary, (pinnedEnd + next) / 2) << where;
                    EXPECT_EQ(iconIndex(at(boundary), bar, vertical, shown, s), std::nullopt) << where;
                } else {
                    // With nothing after the pinned area there is no midpoint to take, so the
                    // boundary sits 1.5 past the last slot.
                    EXPECT_DOUBLE_EQ(boundary, pinnedEnd + 1.5) << where;
                }
            }
        }
    }
}

// The positional form stays for older callers; its order (open, pinned, [size,] tail) is the trap.
TEST(BarLayout, PositionalFormMeansTheSameContents) {
    // The three counts differ, so an overload that mixes up two of them gives another result and
    // fails.
    const BarContents c{3, 2, 1}; // pinned, open, tail
    EXPECT_EQ(BarLayout::elements(2, 3, 1), BarLayout::elements(c));
    EXPECT_EQ(BarLayout::separatorCount(0, 3, 1), BarLayout::separatorCount(BarContents{3, 0, 1}));
    EXPECT_EQ(BarLayout::length(2, 3, 48, 1, 0), BarLayout::length(c, 48, 0));
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(BarLayout::slotStart(slot, 2, 3, 48, 1), BarLayout::slotStart(slot, c, 48)) << slot;
    // The step of 7 is less than the narrowest stretch, a gap of 8, so each slot, gap and
    // separator gets at least one sample.
    const double length = BarLayout::length(c, 48, 0);
    for (double x = 0; x < length; x += 7)
        EXPECT_EQ(iconIndex({x, 10}, {length, 64}, false, 2, 3, 48, 1),
                  iconIndex({x, 10}, {length, 64}, false, c, 48))
            << x;
}

// Two slots are equal only if both the group and the number within it match.
TEST(BarLayout, SlotEquality) {
    EXPECT_EQ(BarLayout::Slot::pinned(1), BarLayout::Slot::pinned(1));
    EXPECT_NE(BarLayout::Slot::pinned(1), BarLayout::Slot::open(1));
    EXPECT_NE(BarLayout::Slot::tail(0), BarLayout::Slot::tail(1));
}

} // namespace BarLayoutTestFile
