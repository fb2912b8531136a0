#include "UI/Bar/Panel/BarPanelWorld.h"

#include <QPainterPath>
#include <QWidget>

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
