/*
 * Checks the pop-ups' background view: which backing widget it holds for glass on and off, how
 * that backing sits under the content, and which pixels, mask and window shape the rounded surface
 * yields. Setting the glass swaps the backing only when the value changes, so the tests reach it
 * through the view again after a change.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPointer>

#include "UI/Bar/PopUps/GlassBackgroundView.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace GlassBackgroundViewTestFile {

TEST(GlassBackgroundView, SameLookAgainRebuildsNothingAChangeReplacesTheBacking) {
    GlassBackgroundView view(GlassSurface::bar, 14, true);
    QPointer<QWidget> glass = view.backing();
    ASSERT_TRUE(glass);
    EXPECT_NE(dynamic_cast<FrostedGlassView*>(glass.data()), nullptr);
    view.setGlass(true);
    // The QPointer turns null when its widget is destroyed, so equality also shows that the first
    // backing is still alive.
    EXPECT_EQ(view.backing(), glass.data());
    view.setGlass(false);
    EXPECT_NE(dynamic_cast<SolidBackgroundView*>(view.backing()), nullptr);
    view.setGlass(true);
    EXPECT_NE(view.backing(), nullptr);
    EXPECT_NE(dynamic_cast<FrostedGlassView*>(view.backing()), nullptr);
    EXPECT_EQ(view.glassOn(), std::optional<bool>(true));
}

TEST(GlassBackgroundView, BackingStaysBelowTheContentAndFillsTheView) {
    GlassBackgroundView view(GlassSurface::preview, 14, false);
    auto* content = new QWidget(&view);
    view.resize(200, 60);
    view.setGlass(true);
    // Qt paints siblings in child order, first at the bottom. The backing made by the switch is
    // younger than the content, so it would cover the content if it were left at the end of the
    // list.
    EXPECT_LT(view.children().indexOf(view.backing()), view.children().indexOf(content));
    EXPECT_EQ(view.backing()->geometry(), QRect(0, 0, 200, 60));
}

TEST(GlassBackgroundView, DrawsOnlyItsRoundedGlassAndKeepsContentInsideIt) {
    GlassBackgroundView view(GlassSurface::bar, 14, true);
    view.resize(200, 64);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the
    // transparent corners.
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage img = canvas.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << "outside the rounded corner";
    // The body is glass: what lies behind the window shows through it.
    EXPECT_GT(qAlpha(img.pixel(100, 32)), 0);
    EXPECT_LT(qAlpha(img.pixel(100, 32)), 255);
    EXPECT_FALSE(view.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(view.mask().contains(QPoint(100, 32)));
    // Its shape in the window follows where it stands.
    QWidget window;
    window.resize(300, 100);
    view.setParent(&window);
    view.move(40, 20);
    const QPainterPath shape = view.windowShape();
    EXPECT_TRUE(shape.contains(QPointF(140, 52)));
    // The view covers x 40 to 240 and y 20 to 84. The corner's arc is centred at (54, 34), and
    // (41, 21) lies about 18.4 from it, beyond the radius of 14.
    EXPECT_FALSE(shape.contains(QPointF(41, 21))) << "its corner is round";
    EXPECT_FALSE(shape.contains(QPointF(20, 52))) << "nothing of the window around it";
    // The window is destroyed before the view and deletes its children, so the view, which lives
    // on the stack, must be detached first.
    view.setParent(nullptr);
}

TEST(GlassBackgroundView, FrostedTintFollowsLightAndDarkPalettes) {
    FrostedGlassView glass(14);
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    glass.setPalette(light);
    EXPECT_FALSE(glass.isDark());
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    glass.setPalette(dark);
    EXPECT_TRUE(glass.isDark());
}

} // namespace GlassBackgroundViewTestFile
