#include "UI/Bar/Panel/BarPanelWorld.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "UI/Bar/Placement/BarPlacementWorld.h"
#include "UI/Bar/Placement/SnapOverlayPanel.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SnapOverlayPanelTestFile {

using BarTest::World;

TEST(SnapOverlayPanel, TheOverlaysWindowIsItsOutlinesNeverASheetOverTheScreen) {
    World w;
    SnapOverlayPanel overlay(w.desk->panelHost());
    // Two places on a 1440 × 900 screen (y up): the second is the one the bar would settle at.
    overlay.show({0, 0, 1440, 900}, {{100, 100, 300, 64}, {600, 100, 300, 64}}, 1);
    const QPainterPath shape = overlay.window().shape();
    // In the window (y down) the places stand from y 736 to 800.
    bool dashed = false, gap = false;
    for (double x = 240; x < 260; x += 0.5)
        (shape.contains(QPointF(x, 736)) ? dashed : gap) = true;
    EXPECT_TRUE(dashed && gap) << "the other place's outline is dashed";
    EXPECT_FALSE(shape.contains(QPointF(250, 768))) << "inside a place";
    EXPECT_TRUE(shape.contains(QPointF(750, 799.5))) << "the highlighted frame's line";
    EXPECT_FALSE(shape.contains(QPointF(750, 768))) << "inside the highlighted place";
    EXPECT_FALSE(shape.contains(QPointF(720, 300))) << "the screen between the places";
    // Without a compositor the window is cut to that shape, so the apps below show between the lines.
    ASSERT_FALSE(w.desk->panelHost().compositing());
    EXPECT_FALSE(overlay.window().widget()->mask().contains(QPoint(720, 300)));
}

} // namespace SnapOverlayPanelTestFile

namespace SnapOverlayPanelSquareBarTestFile {

/// The points of a rounded rectangle's straight sides in a window of height `viewHeight` (y down),
/// one every half point, side by side: top, bottom, left, right.
std::vector<std::vector<QPointF>> straightSides(const Rect& place, double viewHeight) {
    constexpr double corner = 14;
    const double top = viewHeight - place.y - place.height, bottom = viewHeight - place.y;
    std::vector<std::vector<QPointF>> sides(4);
    for (double x = place.x + corner; x <= place.maxX() - corner; x += 0.5) {
        sides[0].emplace_back(x, top);
        sides[1].emplace_back(x, bottom);
    }
    for (double y = top + corner; y <= bottom - corner; y += 0.5) {
        sides[2].emplace_back(place.x, y);
        sides[3].emplace_back(place.maxX(), y);
    }
    return sides;
}

TEST(SnapOverlayPanel, ASquareBarsOverlayOutlinesEveryPlaceWhereFramesCoincide) {
    // One app and nothing else: the bar is as tall as it is long, so the corner places of two
    // edges are the same frame.
    BarPlacementWorld::World w;
    Bar& bar = w.makeBar(BarPlacementWorld::sideDisplay, 1);
    const Rect f = bar.panel->frame();
    ASSERT_EQ(f.width, f.height);
    const auto s = w.placement->screen(BarPlacementWorld::sideDisplay);
    ASSERT_TRUE(s);
    // Near the top right corner, button held: the overlay shows with that corner lit.
    w.takeBarTo(bar, {s->frame.maxX() - f.width - 30, s->visibleFrame.maxY() - f.height - 30});
    const SnapOverlayPanel* overlay = w.snapOverlay(bar);
    ASSERT_TRUE(overlay);
    const auto& places = overlay->places();
    ASSERT_EQ(places.size(), 12u);
    ASSERT_TRUE(overlay->highlighted());
    const auto lit = std::size_t(*overlay->highlighted());
    ASSERT_NE(std::count(places.begin(), places.end(), places[lit]), 1) << "the lit corner has a twin";

    const QPainterPath shape = const_cast<SnapOverlayPanel*>(overlay)->window().shape();
    const QRegion mask = const_cast<SnapOverlayPanel*>(overlay)->window().widget()->mask();
    const double height = s->frame.height;
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("place " + std::to_string(i));
        for (const auto& side : straightSides(places[i], height)) {
            ASSERT_FALSE(side.empty());
            const auto drawn = std::count_if(side.begin(), side.end(), [&](QPointF p) {
                return shape.contains(p) &&
                       mask.contains(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))));
            });
            if (i == lit)
                EXPECT_EQ(drawn, std::ptrdiff_t(side.size())) << "the lit frame's line is whole";
            else
                EXPECT_GT(drawn, 0) << "a dashed outline shows";
        }
        const QPointF middle(places[i].midX(), height - places[i].midY());
        EXPECT_FALSE(shape.contains(middle)) << "nothing over the place itself";
    }
}

} // namespace SnapOverlayPanelSquareBarTestFile
