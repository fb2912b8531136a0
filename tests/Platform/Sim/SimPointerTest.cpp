/*
 * Moves and clicks the pointer of a simulated desktop and checks who hears of it: a global
 * monitor, a local monitor or the Qt widget inside a panel. All tests but the scenario one start
 * from a PointerWorld, whose monitors fill two vectors while its widget keeps its own record, so
 * one press can be compared in screen and in widget coordinates. Scenario text measures y down
 * from the display's top, while Point and panel frames measure it up from the bottom. On the
 * 900-high display, y-down 820 is therefore y-up 80, the bar's top edge.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimPointerTestFile {

using namespace Platform;
using Platform::Sim::SimDesktop;

namespace {

// Both windows end at y-down 500 and the bar starts at 820, so a hit on the bar never depends on
// how the windows are stacked. Editor spans x 100 to 700 and Mail 800 to 1200, so they do not
// overlap either.
constexpr const char* pointerScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
  "apps": [
    {"pid": 200, "name": "Editor", "windows": [{"id": 10, "frame": [100, 100, 600, 400]}]},
    {"pid": 300, "name": "Mail", "windows": [{"id": 20, "frame": [800, 100, 400, 400]}]}
  ],
  "zOrder": [10, 20],
  "frontmost": 200
})";

/// Records the mouse events it gets, in its own coordinates.
class RecordingPointerWidget final : public QWidget {
  public:
    using QWidget::QWidget;
    std::vector<std::pair<QEvent::Type, QPoint>> got;
    std::vector<Qt::MouseButtons> buttons;

  protected:
    void mousePressEvent(QMouseEvent* e) override { record(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { record(e); }
    void mouseMoveEvent(QMouseEvent* e) override { record(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { record(e); }

  private:
    // Adds to both vectors, so one index describes the same event in each. The base handlers are
    // not called: QWidget's would ignore the event and let it pass on to the parent widget.
    void record(QMouseEvent* e) {
        got.emplace_back(e->type(), e->position().toPoint());
        buttons.push_back(e->buttons());
    }
};

// Members are destroyed in reverse order: the tokens go before the vectors their callbacks write
// to, and the bar before the desktop that made it. The callbacks hold `this`, so the object must
// stay where it was built.
struct PointerWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<PanelWindow> bar;
    // Not owned here: its Qt parent, the bar's widget, deletes it.
    RecordingPointerWidget* content = nullptr;
    std::vector<PointerEvent> global, local;
    ObserverToken globalToken, localToken;

    PointerWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(pointerScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
        // A bar at the bottom: y-up (100, 20), 400 × 60; y-down (100, 820).
        bar = desk->panelHost().makePanel(PanelStyle{});
        // Made before the bar is shown, so it appears together with it. Children added later need
        // their own show().
        content = new RecordingPointerWidget(bar->widget());
        content->setGeometry(0, 0, 400, 60);
        bar->setFrame(Rect{100, 20, 400, 60});
        bar->orderFront();
        Pointer& p = desk->pointer();
        // Inverting an empty mask sets every bit, so no event type is filtered out.
        globalToken =
            p.addGlobalMonitor(~PointerEventMask{0}, [this](const PointerEvent& e) { global.push_back(e); });
        localToken =
            p.addLocalMonitor(~PointerEventMask{0}, [this](const PointerEvent& e) { local.push_back(e); });
    }
};

} // namespace

TEST(SimPointer, MonitorsGetEventsByWhereThePointerIs) {
    PointerWorld w;
    // This is y-down 400, inside the Editor's window, yet the event below carries window number 0
    // and not that window's id 10.
    w.desk->movePointer(Point{300, 500});
    EXPECT_EQ(w.desk->pointer().location(), (Point{300, 500}));
    ASSERT_EQ(w.global.size(), 1u);
    EXPECT_EQ(w.global[0].type, PointerEventType::moved);
    EXPECT_EQ(w.global[0].windowNumber, 0u);
    EXPECT_TRUE(w.local.empty());

    w.desk->movePointer(Point{150, 50}); // over the bar
    ASSERT_EQ(w.local.size(), 1u);
    EXPECT_EQ(w.local[0].windowNumber, w.bar->windowNumber());
    EXPECT_EQ(w.local[0].location, (Point{150, 50}));
    // The count is still one from the first move: the move over the bar went to the local monitor
    // alone.
    EXPECT_EQ(w.global.size(), 1u);
}

TEST(SimPointer, PressOnAPanelReachesItsWidgetAndHoldsThePointerUntilRelease) {
    PointerWorld w;
    // Without tracking, Qt delivers moves only while a button is down. The first move therefore
    // reaches the local monitor but not the widget.
    w.content->setMouseTracking(false);
    w.desk->movePointer(Point{150, 50});
    w.desk->pressButton(PointerButton::left, PointerModifier::control);
    EXPECT_EQ(w.desk->pointer().pressedButtons(), PointerButton::left);
    // Dragged out of the bar: still the bar's, as the press holds the pointer.
    w.desk->movePointer(Point{150, 300});
    w.desk->releaseButton(PointerButton::left);

    ASSERT_EQ(w.content->got.size(), 3u) << "no move without a button: the widget does not track";
    // The bar's left edge is x 100 and its top edge y-up 80, so (150, 50) becomes (150 - 100, 80 -
    // 50) = (50, 30).
    EXPECT_EQ(w.content->got[0], std::make_pair(QEvent::MouseButtonPress, QPoint(50, 30)));
    // 80 - 300 = -220: a held pointer is still reported in the widget's coordinates, even above
    // its top edge.
    EXPECT_EQ(w.content->got[1], std::make_pair(QEvent::MouseMove, QPoint(50, -220)));
    EXPECT_EQ(w.content->buttons[1], Qt::MouseButtons(Qt::LeftButton));
    EXPECT_EQ(w.content->got[2].first, QEvent::MouseButtonRelease);

    std::vector<PointerEventType> kinds;
    for (const auto& e : w.local)
        kinds.push_back(e.type);
    EXPECT_EQ(kinds,
              (std::vector<PointerEventType>{PointerEventType::moved, PointerEventType::leftDown,
                                             PointerEventType::leftDragged, PointerEventType::leftUp}));
    EXPECT_EQ(w.local[1].modifierFlags, PointerModifier::control);
    EXPECT_EQ(w.local[1].clickCount, 1);
    // Not even the drag to (150, 300), well outside the bar, counts as an event for somebody else.
    EXPECT_TRUE(w.global.empty());
    EXPECT_EQ(w.desk->pointer().pressedButtons(), 0u);
}

TEST(SimPointer, SecondQuickPressIsADoubleClick) {
    PointerWorld w;
    w.desk->movePointer(Point{150, 50});
    w.desk->pressButton();
    w.desk->releaseButton();
    // Virtual time, so nothing really waits. A gap of 0.2 s still makes a double click; the 1.0 s
    // gap further down starts the count again.
    w.clock.advance(0.2);
    w.desk->pressButton();
    w.desk->releaseButton();
    w.clock.advance(1.0);
    w.desk->pressButton();
    // Press, release, double click, release, press. Qt sends the double click in place of the
    // second press, so index 2 holds it and index 4 is the fresh single press.
    ASSERT_EQ(w.content->got.size(), 5u);
    EXPECT_EQ(w.content->got[2].first, QEvent::MouseButtonDblClick);
    EXPECT_EQ(w.content->got[4].first, QEvent::MouseButtonPress);
    EXPECT_EQ(w.local.back().clickCount, 1);
}

TEST(SimPointer, PressOnAnotherAppsWindowBringsItForward) {
    PointerWorld w;
    // Mail's window: y-down (800, 100, 400, 400) → y-up (800, 400).
    w.desk->movePointer(Point{900, 600});
    w.desk->pressButton(PointerButton::right);
    // Gives queued work a turn before the world's front app and window order are read.
    w.loop.runPending();
    ASSERT_FALSE(w.global.empty());
    EXPECT_EQ(w.global.back().type, PointerEventType::rightDown);
    EXPECT_EQ(w.desk->world().frontmost, 300);
    const auto z = w.desk->onScreenWindowIDs();
    EXPECT_EQ(z.front(), w.bar->windowNumber()) << "our bar stays above";
    // The scenario lists window 10 ahead of 20; after the press, 20 comes directly behind the bar.
    EXPECT_EQ(z[1], 20u);
}

TEST(SimPointer, IgnoresMousePanelIsSeenThrough) {
    PointerWorld w;
    PanelStyle style;
    style.level = PanelLevel::above;
    style.ignoresMouse = true;
    auto ghost = w.desk->panelHost().makePanel(style);
    // Covers x 140 to 180 and y 40 to 80, so (150, 50) lies in both panels. The ghost has the
    // higher level, and only ignoresMouse lets the press through to the bar.
    ghost->setFrame(Rect{140, 40, 40, 40});
    ghost->orderFront();
    w.desk->movePointer(Point{150, 50});
    w.desk->pressButton();
    ASSERT_FALSE(w.local.empty());
    EXPECT_EQ(w.local.back().windowNumber, w.bar->windowNumber());
    EXPECT_EQ(w.content->got.back().first, QEvent::MouseButtonPress);
}

TEST(SimPointer, MasksFilterAndRemovedMonitorsStaySilent) {
    PointerWorld w;
    std::vector<PointerEventType> presses;
    auto token = w.desk->pointer().addGlobalMonitor(
        PointerEventMasks::presses, [&](const PointerEvent& e) { presses.push_back(e.type); });
    // Outside the bar and both windows, so what follows goes to global monitors. Of one move, two
    // presses and two releases, the mask lets just the presses through.
    w.desk->movePointer(Point{5, 5});
    w.desk->pressButton(PointerButton::left);
    w.desk->releaseButton(PointerButton::left);
    w.desk->pressButton(PointerButton::right);
    w.desk->releaseButton(PointerButton::right);
    EXPECT_EQ(presses,
              (std::vector<PointerEventType>{PointerEventType::leftDown, PointerEventType::rightDown}));
    // Resetting the token removes the monitor, so the next press leaves the count at two.
    token.reset();
    w.desk->pressButton();
    EXPECT_EQ(presses.size(), 2u);
}

TEST(SimPointer, GlobalMonitorRefusedWhereUnavailable) {
    PointerWorld w;
    // Switched off before the new monitor is asked for. The refusal shows as an inactive token,
    // and the callback is never run.
    w.desk->setGlobalPointerMonitorAvailable(false);
    bool called = false;
    auto token =
        w.desk->pointer().addGlobalMonitor(~PointerEventMask{0}, [&](const PointerEvent&) { called = true; });
    EXPECT_FALSE(token.isActive());
    w.desk->movePointer(Point{5, 5});
    EXPECT_FALSE(called);
}

TEST(SimPointer, ScenarioPlacesThePointerAndItsTimelineClicks) {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::string error;
    // Positions here are y-down: the start at 880 reads back as 900 - 880 = 20, and the move to
    // 850 as 50.
    auto desk = SimDesktop::fromScenario(R"({
      "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
      "pointer": {"at": [10, 880], "globalMonitor": false},
      "timeline": [
        {"at": 1, "event": "movePointer", "to": [150, 850]},
        {"at": 2, "event": "click", "button": "right"}
      ]
    })",
                                         loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    EXPECT_EQ(desk->pointer().location(), (Point{10, 20}));
    EXPECT_FALSE(
        desk->pointer().addGlobalMonitor(~PointerEventMask{0}, [](const PointerEvent&) {}).isActive());

    auto bar = desk->panelHost().makePanel(PanelStyle{});
    auto* content = new RecordingPointerWidget(bar->widget());
    content->setGeometry(0, 0, 400, 60);
    bar->setFrame(Rect{100, 20, 400, 60});
    bar->orderFront();
    // The panel is already in place when the timeline starts, so both steps find it. Advancing 2.5
    // s passes the move at 1 s and the click at 2 s.
    desk->start();
    loop.advance(2.5);
    EXPECT_EQ(desk->pointer().location(), (Point{150, 50}));
    // Only the click's press and release: the move is not recorded, as a QWidget does not track
    // the mouse by default.
    ASSERT_EQ(content->got.size(), 2u);
    EXPECT_EQ(content->got[0], std::make_pair(QEvent::MouseButtonPress, QPoint(50, 30)));
    EXPECT_EQ(content->got[1].first, QEvent::MouseButtonRelease);

    std::string bad;
    EXPECT_FALSE(SimDesktop::fromScenario(
        R"({"displays": [{"bounds": [0, 0, 10, 10]}], "timeline": [{"at": 0, "event": "press", "button": "middle"}]})",
        loop, clock, &bad));
    // The message names the path of the rejected value, with its index in the timeline.
    EXPECT_NE(bad.find("timeline[0].button"), std::string::npos) << bad;
}

namespace {
/// Counts the enters and leaves it gets.
class HoverCountingWidget final : public QWidget {
  public:
    using QWidget::QWidget;
    int enters = 0, leaves = 0;

  protected:
    void enterEvent(QEnterEvent*) override { ++enters; }
    void leaveEvent(QEvent*) override { ++leaves; }
};
} // namespace

TEST(SimPointer, EnterAndLeaveFollowThePointerAcrossWidgets) {
    PointerWorld w;
    // Two icons side by side in the bar: x 0…40 and 40…80 of its content.
    auto* first = new HoverCountingWidget(w.content);
    // The bar starts at screen x 100, so this icon covers 100 to 140 and the next one 140 to 180.
    first->setGeometry(0, 0, 40, 60);
    auto* second = new HoverCountingWidget(w.content);
    second->setGeometry(40, 0, 40, 60);
    first->show(); // added to a shown bar
    second->show();

    w.desk->movePointer(Point{110, 50}); // over the first
    w.desk->movePointer(Point{115, 50}); // still the first
    EXPECT_EQ(first->enters, 1);
    w.desk->movePointer(Point{150, 50}); // over the second
    EXPECT_EQ(first->leaves, 1);
    EXPECT_EQ(second->enters, 1);
    w.desk->movePointer(Point{150, 500}); // off the bar
    EXPECT_EQ(second->leaves, 1);
    EXPECT_EQ(first->enters, 1);
}

TEST(SimPointer, AnOpenPopUpMenuHoldsThePointerUntilItCloses) {
    PointerWorld w;
    auto* icon = new HoverCountingWidget(w.content);
    icon->setGeometry(0, 0, 40, 60);
    icon->show();
    w.desk->movePointer(Point{110, 50});
    ASSERT_EQ(icon->enters, 1);
    // A menu opens beside the pointer: the window system hands the pointer to it.
    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    menu.popup(QPoint(600, 300));
    ASSERT_TRUE(menu.isVisible());
    // Checked without running the loop: the leave has to arrive within popup() itself. The second
    // enter, after hide(), is checked the same way.
    EXPECT_EQ(icon->leaves, 1);
    w.desk->movePointer(Point{112, 50});
    EXPECT_EQ(icon->enters, 1) << "nothing of ours is under a held pointer";
    // It closes with the pointer still over the icon, which gets it back.
    menu.hide();
    EXPECT_EQ(icon->enters, 2);
    // Still one: the move under the open menu gave the icon neither an enter nor another leave.
    EXPECT_EQ(icon->leaves, 1);
}

} // namespace SimPointerTestFile
