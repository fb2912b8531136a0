#include "BarPanelWorld.h"

#include <QPainterPath>
#include <QWidget>

#include "UI/Bar/Panel/DragGhostWindow.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DragGhostWindowTestFile {

using BarTest::World;

namespace {
const Rect screen{0, 0, 1000, 800};

struct Ghost {
    World w;
    DragGhostWindow ghost{w.desk->panelHost(), w.animator, [] { return std::vector<Rect>{screen}; }};
    Rect labelAt(Point centre, const std::string& text) {
        ghost.show(BarTest::colourIcon(0xff3070c0u), 48, centre);
        ghost.setLabel(text);
        return ghost.labelWindow().frame();
    }
};
} // namespace

TEST(DragGhostWindow, TheLabelStandsEightPointsBesideTheIconAndFitsItsText) {
    Ghost g;
    // To the right of the icon: the box starts 8 pt past its edge, 22 high, centred on it.
    const Rect right = g.labelAt({500, 400}, "Remove");
    EXPECT_EQ(right.x, 500 + 24 + 8);
    EXPECT_EQ(right.y, 400 - 11);
    EXPECT_EQ(right.height, 22);
    // The text's width plus 10 on each side.
    EXPECT_GT(right.width, 20 + 30);
    EXPECT_LT(right.width, 20 + 70);

    // With 10 pt to spare on the right it stays there.
    const double w = right.width;
    const double centreX = screen.maxX() - (24 + 8 + w + 10);
    EXPECT_EQ(g.labelAt({centreX, 400}, "Remove").x, centreX + 24 + 8);
    // Without room it goes to the left, 8 pt from the icon.
    const Rect left = g.labelAt({980, 400}, "Remove");
    EXPECT_EQ(left.maxX(), 980 - 24 - 8);
    EXPECT_EQ(left.width, w);

    // A long text gets the widest box, 170.
    EXPECT_EQ(g.labelAt({300, 400}, std::string(80, 'M')).width, 170);
}

TEST(DragGhostWindow, TheGhostWindowShowsTheIconAndTheLabelItsRoundBoxOnly) {
    Ghost g;
    // An icon whose left half is clear shows only its right half.
    auto icon = Platform::Image::filled(8, 8, {8, 8}, 0xff3070c0u);
    auto half = std::make_shared<Platform::Image>(*icon);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            half->argb[size_t(y * 8 + x)] = 0;
    g.ghost.show(half, 48, {500, 400});
    const QPainterPath shape = g.ghost.window().shape();
    EXPECT_TRUE(shape.contains(QPointF(36, 24)));
    EXPECT_FALSE(shape.contains(QPointF(12, 24)));
    g.ghost.setLabel("Remove");
    const QPainterPath box = g.ghost.labelWindow().shape();
    EXPECT_TRUE(box.contains(QPointF(20, 11)));
    EXPECT_FALSE(box.contains(QPointF(0.5, 0.5))) << "round corners";
}

} // namespace DragGhostWindowTestFile
