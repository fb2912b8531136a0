#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimWorldView.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SimWorldViewTestFile {

using namespace Platform;
using Platform::Sim::SimDesktop;
using Platform::Sim::SimWorldView;

namespace {

// The second display stands to the right and 200 pt higher than the main one.
constexpr const char* backdropScenario = R"({
  "displays": [
    {"id": 1, "bounds": [0, 0, 1440, 900]},
    {"id": 2, "bounds": [1440, -200, 1920, 1080]}
  ],
  "apps": [{"pid": 200, "name": "Editor", "windows": [{"id": 10, "frame": [1600, 100, 600, 400], "title": "Draft"}]}]
})";

struct BackdropWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    BackdropWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(backdropScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
    }
};

} // namespace

TEST(SimWorldView, CoversTheDisplaysOneToOneBelowOurPanels) {
    BackdropWorld w;
    SimWorldView view(*w.desk);
    // The world's top-left corner (x 0, y −200) is the screen's origin.
    EXPECT_EQ(view.geometry(), QRect(0, 0, 3360, 1100));

    // A bar 10 pt above the main display's bottom (y up) stands where the view draws that spot.
    auto bar = w.desk->panelHost().makePanel(PanelStyle{});
    bar->setFrame(Rect{100, 10, 400, 50});
    bar->orderFront();
    const Rect worldFrame = w.desk->window(bar->windowNumber())->frame; // y down: (100, 840)
    EXPECT_EQ(bar->widget()->geometry().topLeft() - view.geometry().topLeft(),
              QPoint(int(worldFrame.x), int(worldFrame.y + 200)));

    // The editor's window is drawn at its world place, in its app's colour, not the desktop's.
    const QImage image = view.grab().toImage();
    const QColor inWindow = image.pixelColor(1600 + 300, 100 + 200 + 200);
    const QColor onDesktop = image.pixelColor(1600 + 700, 100 + 200 + 200);
    EXPECT_NE(inWindow, onDesktop);
}

TEST(SimWorldView, FollowsWorldChangesWithoutATimer) {
    BackdropWorld w;
    SimWorldView view(*w.desk);
    EXPECT_TRUE(view.findChildren<QTimer*>().empty()) << "nothing ticks while the world is still";
    Sim::SimDisplay left;
    left.bounds = Rect{-1280, 0, 1280, 800};
    w.desk->plugDisplay(left);
    w.loop.runPending();
    EXPECT_EQ(view.geometry().size(), QSize(4640, 1100));
}

} // namespace SimWorldViewTestFile
