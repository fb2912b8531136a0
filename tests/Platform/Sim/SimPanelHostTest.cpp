/*
 * Checks how panels made by the simulated panel host appear in the simulated world: as windows
 * with a number, layer, Space and frame, and as Qt widgets shown or hidden to match. Panels take
 * frames with y up from the main display's bottom, while the world and the widgets use y down from
 * its top, so many expectations convert between the two. Most tests show a panel, change it or the
 * desktop, and compare the panel's own answers with the world's. The last ones look at masks and
 * painted pixels, with and without a compositor.
 */
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QWidget>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimPanelHostTestFile {

using namespace Platform;
using Platform::Sim::SimDesktop;

namespace {

// Main display 1440×900 with two desktops (1, 2); a second display 1920×1080 to its right (Space 3).
constexpr const char* panelScenario = R"({
  "displays": [
    {"id": 1, "bounds": [0, 0, 1440, 900], "spaces": [{"id": 1}, {"id": 2, "uuid": "D2"}]},
    {"id": 2, "bounds": [1440, 0, 1920, 1080], "spaces": [{"id": 3}]}
  ],
  "apps": [{"pid": 200, "name": "Editor", "windows": [{"id": 10, "frame": [100, 100, 600, 400], "space": 1}]}],
  "frontmost": 200
})";

// A panel from this world belongs to the test. The tests declare it after the world, so it is
// destroyed while its host still exists.
struct PanelWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    PanelWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(panelScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
    }
    PanelHost& host() { return desk->panelHost(); }
    // The frame is set before the panel is ordered front, because a panel without a size is not
    // put on screen. The loop is then turned, so the caller gets a panel that has settled.
    std::unique_ptr<PanelWindow> shown(PanelStyle style, Rect frameYUp) {
        auto p = host().makePanel(style);
        p->setFrame(frameYUp);
        p->orderFront();
        loop.runPending();
        return p;
    }
};

PanelStyle styleAt(int level, bool allDesktops = false) {
    PanelStyle s;
    s.level = level;
    s.joinsAllDesktops = allDesktops;
    return s;
}

} // namespace

TEST(SimPanelHost, BarPanelIsAWindowOfOurOwnAtItsLayerWithItsYDownFrame) {
    PanelWorld w;
    // 20 pt above the bottom of the main display (y up) is 900 − 20 − 60 = 820 from its top.
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    const auto window = w.desk->window(bar->windowNumber());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pid, w.desk->world().ownPID);
    EXPECT_EQ(window->layer, PanelLevel::bar);
    EXPECT_EQ(window->frame, (Rect{100, 820, 400, 60}));
    EXPECT_EQ(window->space, 1);
    EXPECT_EQ(w.desk->onScreenWindowIDs().front(), bar->windowNumber()) << "above the app's window";
    EXPECT_EQ(bar->display(), std::optional<uint32_t>(1));
    EXPECT_TRUE(bar->widget()->isVisible());
    EXPECT_EQ(bar->widget()->geometry(), QRect(100, 820, 400, 60));

    // The window list (what the app's own sensing reads) reports it too.
    const PlistValue list = w.desk->windowServer().windowList(WindowListOption::onScreenOnly);
    // Without this flag the loop would pass on a list that lacks the panel.
    bool listed = false;
    for (const auto& e : *list.asArray()) {
        const auto& d = *e.asDictionary();
        if (*d.at(WindowKey::number).asInteger() == bar->windowNumber()) {
            listed = true;
            EXPECT_EQ(*d.at(WindowKey::layer).asInteger(), PanelLevel::bar);
        }
    }
    EXPECT_TRUE(listed);
}

TEST(SimPanelHost, SpaceSwitchHidesThePanelAndItsReturnShowsIt) {
    PanelWorld w;
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    // The counterpart that joins all desktops; the same switch must leave it on screen.
    auto everywhere = w.shown(styleAt(PanelLevel::popup, true), Rect{600, 20, 100, 100});

    ASSERT_TRUE(w.desk->switchSpace(1, 2));
    w.loop.runPending();
    EXPECT_FALSE(bar->isOnActiveDesktop());
    // isVisible answers whether the panel is ordered front, and the widget's visibility whether it
    // can be seen now. A switch of desktop changes the second and leaves the first.
    EXPECT_TRUE(bar->isVisible()) << "still ordered front, on its own desktop";
    EXPECT_FALSE(bar->widget()->isVisible());
    EXPECT_TRUE(everywhere->isOnActiveDesktop());
    EXPECT_TRUE(everywhere->widget()->isVisible());
    const auto onScreen = w.desk->onScreenWindowIDs();
    EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), bar->windowNumber()), 0);
    EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), everywhere->windowNumber()), 1);

    ASSERT_TRUE(w.desk->switchSpace(1, 1));
    w.loop.runPending();
    EXPECT_TRUE(bar->isOnActiveDesktop());
    EXPECT_TRUE(bar->widget()->isVisible());
}

TEST(SimPanelHost, APanelOnADesktopThatGoesAwayGoesWithItsWindowsToTheOneBefore) {
    // The desktop goes while it is shown, or while the first one is.
    for (const bool whileShown : {true, false}) {
        SCOPED_TRACE(whileShown ? "while shown" : "while the first is shown");
        PanelWorld w;
        ASSERT_TRUE(w.desk->switchSpace(1, 2));
        w.loop.runPending();
        // Made after the switch, so the panel belongs to Space 2, the one about to be removed.
        auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
        if (!whileShown) {
            ASSERT_TRUE(w.desk->switchSpace(1, 1));
            w.loop.runPending();
            ASSERT_FALSE(bar->isOnActiveDesktop());
        }
        ASSERT_TRUE(w.desk->removeSpace(2));
        w.loop.runPending();
        EXPECT_EQ(w.desk->world().displays[0].spaces.size(), 1u);
        EXPECT_EQ(w.desk->world().displays[0].currentSpace, 1);
        // In both cases the panel moves to Space 1, the desktop shown afterwards, so it can be
        // seen without being ordered front again.
        EXPECT_EQ(w.desk->window(bar->windowNumber())->space, 1);
        EXPECT_TRUE(bar->isOnActiveDesktop());
        EXPECT_TRUE(bar->widget()->isVisible());
        // A display keeps its last desktop; full-screen and unknown Spaces are not desktops to close.
        EXPECT_FALSE(w.desk->removeSpace(1));
        // Space 3 is the second display's only one, just as Space 1 is now the only one left on
        // the first.
        EXPECT_FALSE(w.desk->removeSpace(3));
        EXPECT_FALSE(w.desk->removeSpace(99));
    }
}

TEST(SimPanelHost, AFrameTheWindowManagerGivesAPanelIsReportedAsAMove) {
    PanelWorld w;
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    int moves = 0, resizes = 0;
    // Attached once the panel is up, so its first placement is not counted.
    bar->onMoved = [&] { ++moves; };
    bar->onResized = [&] { ++resizes; };
    auto& host = w.desk->panelHost();
    // This frame is y up like the panel's own: 840 + 60 = 900 is the main display's top edge, so
    // the world's y is 0. The size is unchanged, so a move is reported and no resize.
    ASSERT_TRUE(host.windowManagerSetsFrame(bar->windowNumber(), Rect{0, 840, 400, 60}));
    EXPECT_EQ(bar->frame(), (Rect{0, 840, 400, 60}));
    EXPECT_EQ(w.desk->window(bar->windowNumber())->frame, (Rect{0, 0, 400, 60})) << "the top left, y down";
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resizes, 0);
    // No panel has this number, so the host refuses it.
    EXPECT_FALSE(host.windowManagerSetsFrame(bar->windowNumber() + 1000, Rect{0, 0, 10, 10}));
}

TEST(SimPanelHost, LevelsStayInOrderWhateverIsOrderedFrontLast) {
    PanelWorld w;
    // Shown from the highest level down, so an order that merely put the latest in front would
    // come out wrong.
    auto ghost = w.shown(styleAt(PanelLevel::above), Rect{100, 20, 50, 50});
    auto popup = w.shown(styleAt(PanelLevel::popup), Rect{100, 20, 200, 200});
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    auto bar2 = w.shown(styleAt(PanelLevel::bar), Rect{100, 200, 400, 60});
    // The app activating brings its windows forward, but not over ours.
    w.desk->activateApp(200);
    w.loop.runPending();

    // Front to back. The two bars share a level, where the one shown later is in front.
    const std::vector<PanelWindow*> want{ghost.get(), popup.get(), bar2.get(), bar.get()};
    EXPECT_EQ(w.host().visiblePanels(), want);
    const auto z = w.desk->onScreenWindowIDs();
    // Four panels and the Editor's window.
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(z.back(), 10u) << "the app's window stays below our panels";

    // Ordering front works within a level: bar passes bar2 but stays behind the popup.
    bar->orderFront();
    EXPECT_EQ(w.host().visiblePanels(),
              (std::vector<PanelWindow*>{ghost.get(), popup.get(), bar.get(), bar2.get()}));
    // The new level counts at once, without another orderFront.
    popup->setLevel(PanelLevel::belowBars);
    EXPECT_EQ(w.host().visiblePanels().back(), popup.get());
    EXPECT_EQ(w.desk->window(popup->windowNumber())->layer, PanelLevel::belowBars);
}

TEST(SimPanelHost, ZeroSizeFrameOrOrderOutTakesItOffScreenAndKeepsItsNumber) {
    PanelWorld w;
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    // Kept apart from the panel, as it is still needed after the panel is destroyed.
    const uint32_t number = bar->windowNumber();

    bar->setFrame(Rect{100, 20, 400, 0});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(w.desk->window(number));
    EXPECT_FALSE(bar->widget()->isVisible());
    // The panel keeps the empty frame as given, though the world has no window for it.
    EXPECT_EQ(bar->frame(), (Rect{100, 20, 400, 0}));

    // A window opened meanwhile does not take the panel's number.
    Sim::SimWindow other;
    other.pid = 200;
    other.frame = {0, 0, 10, 10};
    EXPECT_NE(w.desk->openWindow(other), number);

    // No orderFront is needed here: the panel was still ordered front and lacked only a size.
    bar->setFrame(Rect{100, 20, 400, 60});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(w.desk->window(number));

    bar->orderOut();
    EXPECT_FALSE(w.desk->window(number));
    EXPECT_TRUE(w.host().visiblePanels().empty());
    // Destroying the panel makes the host forget its number, which hiding it did not.
    bar.reset();
    EXPECT_EQ(w.host().panel(number), nullptr);
}

// The reports of moves and resizes are the panel host contract's; here, what the simulated world makes
// of a frame on another display.
TEST(SimPanelHost, SetFrameOnTheSecondDisplayPutsTheWindowOnItsSpaceInWorldCoordinates) {
    PanelWorld w;
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    // Onto the second display (x 1440…3360; its bottom is 180 below the main display's in y-up).
    bar->setFrame(Rect{2000, -160, 420, 60});
    EXPECT_EQ(bar->display(), std::optional<uint32_t>(2));
    EXPECT_EQ(w.desk->window(bar->windowNumber())->space, 3);
    // The main display's height converts frames on both displays: 900 − (−160) − 60 = 1000, within
    // the second display's 1080.
    EXPECT_EQ(w.desk->window(bar->windowNumber())->frame, (Rect{2000, 1000, 420, 60}));
}

TEST(SimPanelHost, AlphaReachesTheWorld) {
    PanelWorld w;
    auto bar = w.shown(styleAt(PanelLevel::bar), Rect{100, 20, 400, 60});
    bar->setAlpha(0.25);
    EXPECT_DOUBLE_EQ(w.desk->window(bar->windowNumber())->alpha, 0.25);
    EXPECT_DOUBLE_EQ(bar->alpha(), 0.25);
}

namespace {
/// A panel of 200 × 60 at the main display's bottom left whose content is one red child, cut to a
/// rounded rectangle of radius 14.
std::unique_ptr<PanelWindow> redRoundedPanel(PanelWorld& w) {
    auto p = w.shown(styleAt(PanelLevel::bar), Rect{0, 0, 200, 60});
    // The panel's widget is the parent and deletes this child, so nothing here has to hold it.
    auto* content = new QWidget(p->widget());
    content->setGeometry(0, 0, 200, 60);
    // A plain QWidget does not paint its palette's background unless told to, and the pixel checks
    // need the red.
    content->setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    // A child added to a widget that is already visible stays hidden until it is shown.
    content->show();
    p->setRoundedShape(14);
    return p;
}
} // namespace

TEST(SimPanelHost, WithoutACompositorAPanelIsCutToItsShapeOverTheDesktopPicture) {
    PanelWorld w;
    ASSERT_FALSE(w.host().compositing());
    auto p = redRoundedPanel(w);
    QWidget* top = p->widget();
    EXPECT_FALSE(top->mask().isEmpty());
    // The corner's arc is centred on (14, 14). The point (1, 1) is about 18 away from it, more
    // than the radius of 14, so it is outside.
    EXPECT_FALSE(top->mask().contains(QPoint(1, 1))) << "the corner is cut off";
    EXPECT_TRUE(top->mask().contains(QPoint(100, 30)));
    EXPECT_TRUE(p->shape().contains(QPointF(100, 30)));
    EXPECT_FALSE(p->shape().contains(QPointF(1, 1)));

    // Faded, the content blends over the desktop's picture the window paints below it.
    p->setAlpha(0.25);
    const QImage faded = top->grab().toImage();
    const QColor desk = Sim::SimPanelHost::desktopColour();
    const QColor mixed = faded.pixelColor(100, 30);
    // A quarter of the red and three quarters of the desktop's colour. Pure red has no blue, so
    // the blue below comes from the desktop alone; the margin of 3 allows for rounding.
    EXPECT_NEAR(mixed.red(), 0.25 * 255 + 0.75 * desk.red(), 3);
    EXPECT_NEAR(mixed.blue(), 0.75 * desk.blue(), 3);
    EXPECT_EQ(top->windowOpacity(), 1.0) << "nothing blends windows here";
}

TEST(SimPanelHost, APanelFollowsACompositorAsItComesAndGoes) {
    PanelWorld w;
    auto p = redRoundedPanel(w);
    p->setAlpha(0.25);
    w.desk->setCompositor(true);
    EXPECT_TRUE(w.host().compositing());
    QWidget* top = p->widget();
    // In Qt an empty mask means no mask at all, so the window is a full rectangle again.
    EXPECT_TRUE(top->mask().isEmpty()) << "the compositor shows the clear corners as they are";
    EXPECT_NEAR(top->windowOpacity(), 0.25, 0.01);
    // The window's opacity does the fading now; content painted faded as well would be faded
    // twice.
    EXPECT_EQ(top->grab().toImage().pixelColor(100, 30), QColor(Qt::red)) << "the content is drawn whole";
    w.desk->setCompositor(false);
    // The mask and the full opacity return without the shape or alpha being set again, so the
    // panel has to remember both.
    EXPECT_FALSE(top->mask().contains(QPoint(1, 1)));
    EXPECT_EQ(top->windowOpacity(), 1.0);
}

TEST(SimPanelHost, AnEmptyShapeShowsNothingOfThePanel) {
    PanelWorld w;
    auto p = redRoundedPanel(w);
    p->setShape(QPainterPath());
    // An empty region would remove the mask and show the whole panel. To hide everything, the mask
    // must hold some area that lies outside the widget.
    EXPECT_FALSE(p->widget()->mask().isEmpty());
    EXPECT_FALSE(p->widget()->mask().intersects(p->widget()->rect()));
}

} // namespace SimPanelHostTestFile
