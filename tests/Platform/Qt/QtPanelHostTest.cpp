#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "Platform/Qt/QtPanelHost.h"
#include "Platform/Qt/QtPointer.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtPanelHostTestFile {

using namespace Platform;

namespace {

/// The offscreen platform's one screen, described as display 5.
class OffscreenScreens final : public Screens {
  public:
    std::vector<ScreenInfo> screens() const override {
        const QRect g = QGuiApplication::primaryScreen()->geometry();
        ScreenInfo s;
        s.displayID = 5;
        s.frame = Rect{0, 0, double(g.width()), double(g.height())};
        // No part is set aside for a desktop bar, so the visible frame is the whole screen.
        s.visibleFrame = s.frame;
        return {s};
    }
    NotificationCenter& notificationCenter() override { return center_; }

  private:
    NotificationCenter center_;
};

PanelStyle qtStyleAt(int level) {
    PanelStyle s;
    s.level = level;
    return s;
}

} // namespace

TEST(QtPanelHost, FrameIsYUpAndZeroSizeKeepsThePanelOffScreen) {
    // Declared before the host in each test, so it is destroyed after it.
    OffscreenScreens screens;
    QtPanelHost host(screens);
    auto bar = host.makePanel(qtStyleAt(PanelLevel::bar));
    const int h = QGuiApplication::primaryScreen()->geometry().height();
    int moved = 0;
    bar->onMoved = [&] { ++moved; };
    bar->setFrame(Rect{100, 20, 300, 50});
    EXPECT_FALSE(bar->widget()->isVisible()) << "not ordered front yet";
    bar->orderFront();
    EXPECT_TRUE(bar->widget()->isVisible());
    // The frame's y is its bottom edge and Qt wants the top one. On a screen 800 high, y 20 and
    // height 50 give 800 - 20 - 50 = 730.
    EXPECT_EQ(bar->widget()->geometry(), QRect(100, h - 20 - 50, 300, 50));
    EXPECT_EQ(bar->display(), std::optional<uint32_t>(5));
    // Setting the frame and then ordering front report one move together, not one each.
    EXPECT_EQ(moved, 1);

    // A zero size hides the panel but does not undo orderFront, which is why the next real frame
    // shows it again without another call.
    bar->setFrame(Rect{100, 20, 0, 0});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->widget()->isVisible());
    bar->setFrame(Rect{100, 20, 300, 50});
    EXPECT_TRUE(bar->widget()->isVisible());
    bar->orderOut();
    EXPECT_FALSE(bar->widget()->isVisible());
}

TEST(QtPanelHost, VisiblePanelsByLevelThenLastOrderedFront) {
    OffscreenScreens screens;
    QtPanelHost host(screens);
    auto popup = host.makePanel(qtStyleAt(PanelLevel::popup));
    auto bar1 = host.makePanel(qtStyleAt(PanelLevel::bar));
    auto bar2 = host.makePanel(qtStyleAt(PanelLevel::bar));
    // The popup is ordered front first, yet it must lead the list: level decides before recency.
    // Among the two bars the later one, bar2, comes ahead until bar1 is ordered front again.
    for (auto* p : {popup.get(), bar1.get(), bar2.get()}) {
        p->setFrame(Rect{0, 0, 10, 10});
        p->orderFront();
    }
    EXPECT_EQ(host.visiblePanels(), (std::vector<PanelWindow*>{popup.get(), bar2.get(), bar1.get()}));
    bar1->orderFront();
    EXPECT_EQ(host.visiblePanels(), (std::vector<PanelWindow*>{popup.get(), bar1.get(), bar2.get()}));
    EXPECT_NE(bar1->windowNumber(), bar2->windowNumber());
    EXPECT_EQ(host.panel(bar2->windowNumber()), bar2.get());
}

TEST(QtPanelHost, AWindowSystemThatLetsThePointerThroughKeepsTheShownWindowAsItIs) {
    OffscreenScreens screens;
    QtPanelHost host(screens);
    std::vector<std::pair<uint64_t, bool>> asked;
    std::vector<bool> ordered; // each `ordering` before a map: whether the style let the pointer through
    QtPanelHost::NativeHooks hooks;
    // The hook is also told of windows already mapped. Those calls are left out, so the list grows
    // only when a window is about to be mapped.
    hooks.ordering = [&](uint64_t, const PanelStyle& style, bool mapped) {
        if (!mapped) ordered.push_back(style.ignoresMouse);
    };
    hooks.ignoresMouse = [&](uint64_t window, bool ignores) { asked.emplace_back(window, ignores); };
    // Set before the panel is made, so that its first map already goes through the hooks.
    host.setNativeHooks(hooks);

    PanelStyle style = qtStyleAt(PanelLevel::bar);
    style.ignoresMouse = true;
    auto bar = host.makePanel(style);
    // Not made yet: the window system hears of it right before the first map.
    bar->setIgnoresMouse(false);
    bar->setIgnoresMouse(true);
    EXPECT_TRUE(asked.empty());
    bar->setFrame(Rect{0, 0, 300, 50});
    bar->orderFront();
    EXPECT_EQ(ordered, std::vector<bool>{true});

    int hides = 0;
    // Watches the widget for Hide events, since a window hidden and shown again at once would look
    // unchanged afterwards. Returning false lets each event go on to the widget.
    struct HideCounter : QObject {
        int* count;
        explicit HideCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide) ++*count;
            return false;
        }
    } counter(&hides);
    bar->widget()->installEventFilter(&counter);
    const uint64_t id = bar->widget()->winId();
    bar->setIgnoresMouse(false);
    bar->setIgnoresMouse(true);
    bar->setIgnoresMouse(true); // no change, nothing asked
    // One request for each real change, in order and with the widget's native window id. The
    // repeated true adds none.
    EXPECT_EQ(asked, (std::vector<std::pair<uint64_t, bool>>{{id, false}, {id, true}}));
    EXPECT_TRUE(bar->ignoresMouse());
    // The toolkit's flag stays off: changing it would hide the window and show it anew.
    EXPECT_FALSE(bar->widget()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(bar->widget()->isVisible());
    EXPECT_EQ(ordered.size(), 1u) << "never mapped again";
    bar->widget()->removeEventFilter(&counter);
}

TEST(QtPanelHost, WithoutTheWindowSystemsWayThePointerPassesByTheToolkitsFlag) {
    OffscreenScreens screens;
    QtPanelHost host(screens);
    auto bar = host.makePanel(qtStyleAt(PanelLevel::bar));
    bar->setFrame(Rect{0, 0, 300, 50});
    bar->orderFront();
    bar->setIgnoresMouse(true);
    EXPECT_TRUE(bar->widget()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Qt hides a widget when its window flags change, so the panel has to show it again by itself.
    EXPECT_TRUE(bar->widget()->isVisible()) << "shown again after the flag's change";
    bar->setIgnoresMouse(false);
    EXPECT_FALSE(bar->widget()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

TEST(QtPointer, LocalMonitorSeesOurPanelsButNotOurMenus) {
    OffscreenScreens screens;
    QtPanelHost host(screens);
    QtPointer pointer(host);
    auto bar = host.makePanel(qtStyleAt(PanelLevel::bar));
    bar->setFrame(Rect{100, 20, 300, 50});
    bar->orderFront();

    // A global monitor cannot be had here, and the caller learns it from an inactive token.
    EXPECT_FALSE(pointer.addGlobalMonitor(~PointerEventMask{0}, [](const PointerEvent&) {}).isActive());
    std::vector<PointerEvent> seen;
    auto token = pointer.addLocalMonitor(PointerEventMasks::presses,
                                         [&](const PointerEvent& e) { seen.push_back(e); });

    // The global position decides the reported location: (105, 0) is the top edge in Qt and so y =
    // h counted upwards. The local (5, 5) would give a point inside the panel instead, 65 above
    // the bottom.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(105, 0), Qt::RightButton,
                      Qt::RightButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(bar->widget(), &press);
    QMenu menu;
    // A left press passes the same mask of presses, so the menu's event is missing from the list
    // because of where it went, not because of its kind.
    QMouseEvent inMenu(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &inMenu);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, PointerEventType::rightDown);
    EXPECT_EQ(seen[0].windowNumber, bar->windowNumber());
    EXPECT_EQ(seen[0].modifierFlags, PointerModifier::control);
    const int h = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(seen[0].location, (Point{105, double(h)}));

    // The monitor lasts as long as its token. The same press sent once more must leave the count
    // at one.
    token.reset();
    QCoreApplication::sendEvent(bar->widget(), &press);
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace QtPanelHostTestFile
