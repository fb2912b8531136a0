/*
 * Checks the window around the panes: its toolbar, title, scrolling, size and what it tells
 * assistive tools. Tests build a World and a Window over it, work the controller or its widgets,
 * and read the result from the controller, the model or Qt's accessibility interfaces. Refitting
 * after a model change waits on the simulated loop, so that test moves the loop's clock itself,
 * while a display change must take effect at once. The sizing rule is also tested apart from any
 * window, as a function from rectangles to a rectangle. The last test sends wheel events to a
 * slider that has no focus.
 */
#include <gtest/gtest.h>

#include <QScreen>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include "AccessibilityEvents.h"
#include "SettingsPaneWorld.h"
#include "UI/AccessibilityProbe.h"
#include "UI/Settings/SettingsWindowFit.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SettingsWindowControllerTestFile {

using namespace SettingsWorld;

TEST(SettingsWindowController, SwitchingPanesRetitlesReselectsAndStartsAtTheTop) {
    World world;
    Window window(world);
    auto& c = window.controller;
    EXPECT_EQ(c.selectedPane(), SettingsPane::general);
    EXPECT_EQ(c.window()->windowTitle(), "General (Tavrelin Settings)");
    ASSERT_EQ(c.toolbar()->actions().size(), 5);
    c.show(SettingsPane::bar);
    // Moves away from the top first, so that the 0 expected after the switch proves the position
    // was reset.
    c.scrollView()->verticalScrollBar()->setValue(200);
    // Goes through the toolbar's action, as a person's click does, where the step to the Bar pane
    // called show() directly.
    c.toolbarItem("TavrelinSettings.windows")->trigger();
    EXPECT_EQ(c.selectedPane(), SettingsPane::windows);
    EXPECT_EQ(c.hosting()->pane(), SettingsPane::windows);
    EXPECT_EQ(c.window()->windowTitle(), "Windows (Tavrelin Settings)");
    EXPECT_TRUE(c.toolbarItem("TavrelinSettings.windows")->isChecked());
    EXPECT_FALSE(c.toolbarItem("TavrelinSettings.bar")->isChecked());
    EXPECT_EQ(c.scrollView()->verticalScrollBar()->value(), 0);

    // An identifier that names no pane has no item, and selecting it leaves the current pane in
    // place.
    EXPECT_EQ(c.toolbarItem("TavrelinSettings.sideways"), nullptr);
    c.paneSelected("TavrelinSettings.sideways");
    EXPECT_EQ(c.selectedPane(), SettingsPane::windows);
}

// Each toolbar item is one button for the keyboard and a screen reader: Tab reaches it, and its
// Press, Space or Return shows its pane, which alone is then selected.
TEST(SettingsWindowController, ToolbarItemsShowTheirPaneWhenPressedWithoutAPointer) {
    enum class How { screenReader, space, enter };
    for (const How how : {How::screenReader, How::space, How::enter}) {
        SCOPED_TRACE(how == How::screenReader ? "Press" : how == How::space ? "Space" : "Return");
        World world;
        Window window(world);
        auto& c = window.controller;
        c.showWindow();
        // Qt gives keyboard focus only inside the active window; without this the Tab check and
        // the key presses below would find no focused item.
        QApplication::setActiveWindow(c.window());
        // A pane leads to its identifier, that to its action, and the action to the button the
        // toolbar made for it, which holds the focus and the accessibility interface.
        const auto itemOf = [&](SettingsPane pane) {
            return c.toolbar()->widgetForAction(c.toolbarItem(identifier(pane)));
        };
        // Both flags are required: a state that says selected without being selectable does not
        // count.
        const auto selected = [&](SettingsPane pane) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(itemOf(pane));
            return a->state().selectable && a->state().selected;
        };
        for (SettingsPane pane : allSettingsPanes) {
            QWidget* item = itemOf(pane);
            ASSERT_NE(item, nullptr);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->role(), QAccessible::Button);
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(title(pane).data()));
            ASSERT_NE(a->actionInterface(), nullptr);
            EXPECT_TRUE(
                a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Choosing a pane is not an on and off switch, so the item must not offer Toggle
            // beside Press.
            EXPECT_FALSE(
                a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            EXPECT_EQ(selected(pane), pane == SettingsPane::general);
        }
        // Tab walks from the first item to the next.
        itemOf(SettingsPane::general)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(itemOf(SettingsPane::general), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), itemOf(SettingsPane::bar));

        // Focus now rests on Bar while General is still selected, so Clicks can become the pane
        // only through the press that follows.
        QWidget* clicks = itemOf(SettingsPane::clicks);
        // The accessibility action needs no focus; the key presses do, so only they set it first.
        if (how == How::screenReader) {
            QAccessible::queryAccessibleInterface(clicks)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        } else {
            clicks->setFocus(Qt::TabFocusReason);
            QTest::keyClick(clicks, how == How::space ? Qt::Key_Space : Qt::Key_Return);
        }
        EXPECT_EQ(c.selectedPane(), SettingsPane::clicks);
        EXPECT_EQ(c.hosting()->pane(), SettingsPane::clicks);
        for (SettingsPane pane : allSettingsPanes)
            EXPECT_EQ(selected(pane), pane == SettingsPane::clicks) << title(pane);
    }
}

// Every item was announced at each pane switch, and the chosen one told as not checked, since Qt
// announces a toolbar button's checked state. The item left and the item shown are announced, and
// each reads checked as Qt tells it.
TEST(SettingsWindowController, ShowingAPaneAnnouncesTheItemsWhoseChoiceChanged) {
    World world;
    Window window(world);
    auto& c = window.controller;
    const auto itemOf = [&](SettingsPane pane) {
        return c.toolbar()->widgetForAction(c.toolbarItem(identifier(pane)));
    };
    // Listening starts after the window is built, so announcements made while it opened on General
    // are not counted.
    TestSupport::AccessibilityEvents heard;
    c.show(SettingsPane::bar);
    EXPECT_TRUE(heard.has(QAccessible::SelectionRemove, itemOf(SettingsPane::general)));
    EXPECT_TRUE(heard.has(QAccessible::SelectionAdd, itemOf(SettingsPane::bar)));
    // These three are neither left nor shown by the step from General to Bar, so they must stay
    // silent.
    for (SettingsPane pane : {SettingsPane::windows, SettingsPane::clicks, SettingsPane::permissions}) {
        EXPECT_FALSE(heard.has(QAccessible::SelectionRemove, itemOf(pane))) << title(pane);
        EXPECT_FALSE(heard.has(QAccessible::StateChanged, itemOf(pane))) << title(pane);
    }
    for (SettingsPane pane : allSettingsPanes)
        EXPECT_EQ(AccessibilityProbe::readAsChecked(itemOf(pane)), pane == SettingsPane::bar) << title(pane);
    // Without clearing, the SelectionAdd heard from the first switch to Bar would still be found
    // and the check below would fail.
    heard.clear();
    c.show(SettingsPane::bar);
    EXPECT_FALSE(heard.has(QAccessible::SelectionAdd, itemOf(SettingsPane::bar))) << "nothing changed";
}

TEST(SettingsWindowController, ClosingForgetsTheBarChoiceAndReopeningRefreshesEverything) {
    World world;
    Window window(world);
    auto& c = window.controller;
    c.showWindow();
    c.show(SettingsPane::clicks);
    // Picks a bar other than the start one, so that closing has a choice to forget.
    world.model->selectedBarKey = BarKey{sideUUID, "first"};
    c.window()->close();
    EXPECT_FALSE(c.window()->isVisible());
    EXPECT_EQ(world.model->selectedBarKey(), (BarKey{mainUUID, "first"})) << "back on the start bar";

    // Written to the defaults and not through the model, so the picker shows it only if the new
    // value is read in again.
    world.defaults->set("secondClick", "nothing"); // changed elsewhere meanwhile
    c.showWindow();
    // Called by hand after showWindow, so the test proves that the two together bring in the new
    // value, not which of them does.
    c.windowDidBecomeKey();
    // The pane outlives closing, unlike the bar choice.
    EXPECT_EQ(c.selectedPane(), SettingsPane::clicks);
    EXPECT_EQ(window.find<QComboBox>("secondClick")->currentText(), "Do nothing");
}

TEST(SettingsWindowController, AModelChangeRefitsTheWindowAMomentLater) {
    World world;
    Window window(world);
    auto& c = window.controller;
    c.showWindow();
    c.show(SettingsPane::windows);
    const int fitted = c.window()->height();
    // Stretched by something other than the fit (the person cannot: the size is fixed).
    c.window()->setMinimumSize(0, 0);
    // The fixed size is a minimum equal to a maximum, and Qt holds resize() within them; both
    // limits must be lifted for the stretch to happen.
    c.window()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    c.window()->resize(520, fitted + 150);
    // The switch leaves the pane's height as it was, so the refit has to come back to exactly the
    // fitted height.
    world.model->showMinimized = true;
    EXPECT_EQ(c.window()->height(), fitted + 150) << "not inside the change itself";
    // Moves the simulated clock far enough for the delayed refit to run; no real time passes.
    world.loop.advance(0.06);
    EXPECT_EQ(c.window()->height(), fitted);
    EXPECT_EQ(c.window()->width(), 520);
}

TEST(SettingsWindowController, ThePersonCannotResizeItAndADisplayChangeRefitsIt) {
    World world;
    Window window(world);
    auto& c = window.controller;
    c.showWindow();
    c.show(SettingsPane::clicks);
    const QSize fitted = c.window()->size();
    EXPECT_EQ(c.window()->minimumSize(), fitted);
    EXPECT_EQ(c.window()->maximumSize(), fitted);
    c.window()->resize(fitted.width() + 100, fitted.height() + 100);
    EXPECT_EQ(c.window()->size(), fitted) << "a drag on the frame changes nothing";

    c.window()->setMinimumSize(0, 0);
    c.window()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    c.window()->resize(520, fitted.height() + 150);
    // The work area of its display changed (a panel came or went): the window fits again.
    QScreen* screen = c.window()->screen();
    ASSERT_NE(screen, nullptr);
    // Emitted by hand with the geometry unchanged, so the signal alone must cause the fit. The
    // size is checked with no loop step between, unlike the delayed refit after a model change.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(c.window()->size(), fitted);
}

TEST(SettingsWindowController, TheHeightLimitCountsTheTitleBar) {
    World world;
    Window window(world);
    auto& c = window.controller;
    c.showWindow();
    c.show(SettingsPane::bar); // taller than any limit here
    c.windowDidBecomeKey();
    QWidget* w = c.window();
    // frameGeometry() includes the title bar and borders, geometry() only the inside. The limit is
    // meant for the first, and the two must differ for this test to tell them apart.
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    ASSERT_GT(outer.height(), inner.height()) << "the window has a frame with a title bar";
    ASSERT_GT(c.hosting()->height(), inner.height()) << "the pane scrolls: the limit applies";
    QScreen* screen = w->screen();
    ASSERT_NE(screen, nullptr);
    const int visible = screen->availableGeometry().height();
    // The smallest of the three wins: 800 of visible height gives 640, from the share of 0.8, and
    // 1000 gives 720, from the fixed cap. The margin of 12 decides only below a height of 60.
    const double limit = std::min({0.8 * visible, 720.0, visible - 12.0});
    // The share of 0.8 need not be a whole number while a window's height is, hence the tolerance
    // of 1.
    EXPECT_NEAR(outer.height(), limit, 1.0) << "the whole window, title bar included, is the limit";
    // Fitting again changes nothing.
    c.fitWindow(false);
    // A fit that miscounted the frame would grow or shrink the window each time it ran.
    EXPECT_EQ(w->frameGeometry(), outer);
}

// Here y is the bottom edge and grows upward, and the fit keeps the top edge where it can. In the
// first row the top is 900 + 300 = 1200 and the new height 50 + 150 = 200, so y becomes 1000.
TEST(SettingsWindowFit, TheWindowFollowsItsContentWithinItsScreen) {
    using SettingsWindowFit::Input;
    const Rect big{0, 0, 2000, 1400};
    struct Row {
        const char* name;
        Input in;
        Rect want;
    };
    // Where the top cannot stay, the screen decides. The tall pane would reach down to 400 - 720 =
    // -320 and is raised to 0. On the small screen 50 + 200 = 250 exceeds 240, so the top sits at
    // 240 and the bottom at -10. The window off the right edge moves to x = 2000 - 520 = 1480.
    const Row rows[] = {
        {"short pane: exactly its height", {{100, 900, 520, 300}, 50, 150, big}, {100, 1000, 520, 200}},
        {"tall pane: 720 at most",
         {{100, 100, 520, 300}, 50, 900, Rect{0, 0, 2000, 1000}},
         {100, 0, 520, 720}},
        {"small screen: 200 points of content even past the margin",
         {{0, 100, 520, 200}, 50, 900, Rect{0, 0, 1000, 240}},
         {0, -10, 520, 250}},
        {"dragged off the right edge comes back",
         {{1800, 900, 520, 300}, 50, 150, big},
         {1480, 1000, 520, 200}},
        {"no screen: content and chrome", {{10, 500, 520, 300}, 50, 400, std::nullopt}, {10, 350, 520, 450}},
    };
    for (const auto& r : rows) {
        const Rect got = SettingsWindowFit::frame(r.in);
        EXPECT_FALSE(SettingsWindowFit::differs(got, r.want))
            << r.name << ": " << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

} // namespace SettingsWindowControllerTestFile

namespace SettingsWindowWheelTestFile {

using namespace SettingsWorld;

// Scrolling down the Bar pane with the pointer resting on "Number of recent apps" once turned it
// from 8 to 3; the page scrolls instead, and the setting stays what it was.
TEST(SettingsWindowController, TheWheelOverAnUnfocusedSliderScrollsThePage) {
    World world;
    Window window(world);
    auto& c = window.controller;
    c.showWindow();
    c.show(SettingsPane::bar);
    QScrollBar* bar = c.scrollView()->verticalScrollBar();
    // Without room to scroll, the final check that the page moved could not succeed.
    ASSERT_GT(bar->maximum(), 0) << "the pane is taller than its window";
    auto* slider = window.find<QSlider>("recentAppCount");
    ASSERT_NE(slider, nullptr);
    ASSERT_FALSE(slider->hasFocus());
    for (int step = 0; step < 3; ++step) {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        // An angle delta of -120 is one notch of an ordinary wheel toward the person; the pixel
        // delta stays empty, as for a plain mouse.
        QWheelEvent e(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // Sent to the slider itself. Qt passes a wheel event on to the parent widgets only when
        // the receiver ignores it, so the page scrolls only if the slider lets the event go.
        QApplication::sendEvent(slider, &e);
    }
    EXPECT_EQ(world.model->recentAppCount(), 8);
    // Stricter than the check for 8: writing the same 8 back to the defaults would fail here too.
    EXPECT_TRUE(world.defaults->object("recentAppCount").isAbsent()) << "nothing was stored";
    EXPECT_GT(bar->value(), 0);
}

} // namespace SettingsWindowWheelTestFile
