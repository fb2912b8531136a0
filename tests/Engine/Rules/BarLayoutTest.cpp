#include "Engine/Rules/BarLayout.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

#include "Engine/Rules/OpenAppDrag.h"
#include "Engine/Rules/PinnedReorder.h"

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

// Measured once per process, so this test sets the font before anything else in this program asks.
TEST(BarLayout, MeasuredEmptyTextWidthUsesTheAppFontAt13Points) {
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_GE(id, 0) << "fonts-dejavu-core is needed";
    QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(id).first()));

    // A monospaced font: every glyph advances 1233/2048 em, so the width follows from the pixel size
    // (13 pt at the screen's logical resolution, rasterised at whole pixels).
    const double pixels = std::round(13.0 * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0);
    const double want = std::ceil(8 * 1233.0 / 2048.0 * pixels);
    const double width = BarLayout::measuredEmptyTextWidth();
    EXPECT_NEAR(width, want, 1.0);
    EXPECT_EQ(width, std::ceil(width));

    QGuiApplication::setFont(QFont("DejaVu Serif", 40)); // kept for the life of the process
    EXPECT_EQ(BarLayout::measuredEmptyTextWidth(), width);
    EXPECT_EQ(BarLayout::length(0, 0, 48, 0), std::max(width + 32, 120.0));
    EXPECT_EQ(BarLayout::length(-1, -3, 48, -2), std::max(width + 32, 120.0));
}

TEST(BarLayout, Elements) {
    struct Row {
        const char* name;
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
        EXPECT_EQ(BarLayout::elements(r.open, r.pinned, r.tail), r.want) << r.name;
    EXPECT_NE(icon(1), icon(2));
    EXPECT_EQ(gap, BarElement::gap());
    EXPECT_NE(gap, sep);
}

TEST(BarLayout, SeparatorCount) {
    EXPECT_EQ(BarLayout::separatorCount(0, 0, 0), 0);
    EXPECT_EQ(BarLayout::separatorCount(0, 4, 0), 0);
    EXPECT_EQ(BarLayout::separatorCount(3, 0, 0), 0);
    EXPECT_EQ(BarLayout::separatorCount(0, 0, 2), 0);
    EXPECT_EQ(BarLayout::separatorCount(1, 1, 0), 1);
    EXPECT_EQ(BarLayout::separatorCount(0, 1, 1), 1);
    EXPECT_EQ(BarLayout::separatorCount(1, 1, 1), 2);
    EXPECT_EQ(BarLayout::separatorCount(-1, 2, -5), 0);
}

TEST(BarLayout, IconIndexPoints) {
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
    for (const auto& r : rows)
        EXPECT_EQ(iconIndex({r.x, 10}, bar, false, 1, 2, 48, 0), r.want) << r.name;
    EXPECT_EQ(iconIndex({8, 10}, bar, false, 0, 0, 48, 0), std::nullopt);
    // Vertical: counted from the top; the bar's width plays no part.
    EXPECT_EQ(iconIndex({5, 192}, {64, 200}, true, 1, 2, 48, 0), 0);
    EXPECT_EQ(iconIndex({5, 192.1}, {64, 200}, true, 1, 2, 48, 0), std::nullopt);
    EXPECT_EQ(iconIndex({5, 200 - 125}, {999, 200}, true, 1, 2, 48, 0), 2);
}

// Every rule that measures along a bar must agree with the one layout the view draws.
TEST(BarLayout, GeometryAgreesAcrossRules) {
    struct Contents {
        int pinned, open, tail;
    };
    const Contents table[] = {{3, 2, 1}, {0, 2, 1}, {2, 0, 1}, {2, 3, 0}, {1, 0, 0},
                              {0, 4, 0}, {0, 0, 3}, {0, 1, 1}, {5, 1, 4}, {1, 1, 1}};
    const double sizes[] = {32, 40, 48, 56, 64};
    const double tiny = 0.01;

    for (const auto& c : table) {
        for (double s : sizes) {
            for (bool vertical : {false, true}) {
                const std::string where = "P" + std::to_string(c.pinned) + " O" + std::to_string(c.open) +
                                          " T" + std::to_string(c.tail) + " s" + std::to_string(int(s)) +
                                          (vertical ? " vertical" : " horizontal");
                const double length = BarLayout::length(c.open, c.pinned, s, c.tail);
                const Size bar = vertical ? Size{16 + s, length} : Size{length, 16 + s};
                const auto at = [&](double pos) {
                    return vertical ? Point{bar.width / 2, bar.height - pos} : Point{pos, bar.height / 2};
                };
                const auto hit = [&](double pos) {
                    return iconIndex(at(pos), bar, vertical, c.open, c.pinned, s, c.tail);
                };

                // Walk the elements as the view lays them out.
                std::vector<double> starts;
                double pos = BarLayout::padding;
                EXPECT_EQ(hit(pos - tiny), std::nullopt) << where;
                for (const auto& e : BarLayout::elements(c.open, c.pinned, c.tail)) {
                    if (e.kind == BarElement::Kind::icon) {
                        ASSERT_EQ(e.index, static_cast<int>(starts.size())) << where;
                        starts.push_back(pos);
                        EXPECT_EQ(BarLayout::slotStart(e.index, c.open, c.pinned, s, c.tail), pos) << where;
                        EXPECT_EQ(hit(pos), e.index) << where << " first point of " << e.index;
                        EXPECT_EQ(hit(pos + s - tiny), e.index) << where << " last point of " << e.index;
                        pos += s;
                    } else {
                        const double width = e.kind == BarElement::Kind::gap ? 8 : 13;
                        for (double f : {0.0, 0.5, 0.99})
                            EXPECT_EQ(hit(pos + f * width), std::nullopt) << where;
                        pos += width;
                    }
                }
                EXPECT_EQ(hit(pos), std::nullopt) << where << " end padding";
                EXPECT_DOUBLE_EQ(pos + BarLayout::padding, length) << where;

                // Drops among the pinned slots split at their centres.
                const auto drop = [&](double p) {
                    return PinnedReorder::dropInsertIndex(at(p), bar, vertical, s, c.open, c.pinned, c.tail);
                };
                for (int i = 0; i < c.pinned; ++i) {
                    const double centre = starts[i] + s / 2;
                    EXPECT_EQ(drop(centre), i) << where;
                    EXPECT_EQ(drop(centre + tiny), i + 1) << where;
                }
                if (c.pinned > 0) {
                    EXPECT_EQ(drop(starts[c.pinned - 1] + s + 1), c.pinned) << where;
                }
                EXPECT_EQ(drop(BarLayout::padding - tiny), 0) << where;

                // During an open-app drag the bar shows at least one pinned slot (the drop spot); the
                // pinned area ends halfway between its last slot and whatever follows.
                const int shownPinned = std::max(c.pinned, 1);
                const double boundary = OpenAppDrag::boundary(s, c.pinned, c.tail, c.open);
                const double pinnedEnd =
                    BarLayout::slotStart(shownPinned - 1, c.open, shownPinned, s, c.tail) + s;
                if (c.open + c.tail > 0) {
                    const double next = BarLayout::slotStart(shownPinned, c.open, shownPinned, s, c.tail);
                    EXPECT_DOUBLE_EQ(boundary, (pinnedEnd + next) / 2) << where;
                    EXPECT_EQ(iconIndex(at(boundary), bar, vertical, c.open, shownPinned, s, c.tail),
                              std::nullopt)
                        << where;
                } else {
                    EXPECT_DOUBLE_EQ(boundary, pinnedEnd + 1.5) << where;
                }
            }
        }
    }
}

TEST(BarLayout, SlotEquality) {
    EXPECT_EQ(BarLayout::Slot::pinned(1), BarLayout::Slot::pinned(1));
    EXPECT_NE(BarLayout::Slot::pinned(1), BarLayout::Slot::open(1));
    EXPECT_NE(BarLayout::Slot::tail(0), BarLayout::Slot::tail(1));
}
