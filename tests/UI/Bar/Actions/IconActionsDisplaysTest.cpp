#include <gtest/gtest.h>

#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsDisplaysTestFile {

using namespace IconActionsWorld;

namespace {

constexpr uint32_t mailOnMain = 3001, mailOnSide = 2001;

enum class Here { window, minimized, nothing };

bool isMinimized(World& w, uint32_t id) {
    const auto win = w.desk->window(id);
    return win && win->minimized;
}

bool listedMinimized(const WindowSnapshot& snapshot, uint32_t id, uint32_t display) {
    for (const auto& m : snapshot.minimizedWindows)
        if (m.windowID == id) return m.displayID == display;
    return false;
}

} // namespace

// Mail, pinned on both bars, has a minimized window on the display not clicked, minimized after
// anything of Mail on the clicked one: the newest of all, the one a click that looked past its
// own display would bring back.
TEST(IconActions, AClickOnOneDisplayNeverRestoresAMinimizedWindowOfAnother) {
    struct Row {
        const char* name;
        Here here;
        uint32_t clicked;
        bool hidden;
    };
    const Row rows[] = {
        {"a window here", Here::window, mainDisplay, false},
        {"nothing here", Here::nothing, mainDisplay, false},
        {"an older minimized window here", Here::minimized, mainDisplay, false},
        {"an older minimized window here, clicked on the side display", Here::minimized, sideDisplay, false},
        {"hidden, with an older minimized window here", Here::minimized, mainDisplay, true},
        {"hidden, with nothing here", Here::nothing, mainDisplay, true},
    };
    for (const auto& r : rows) {
        const uint32_t other = r.clicked == mainDisplay ? sideDisplay : mainDisplay;
        const uint32_t hereWindow = r.clicked == mainDisplay ? mailOnMain : mailOnSide;
        const uint32_t thereWindow = r.clicked == mainDisplay ? mailOnSide : mailOnMain;
        auto sim = world();
        sim.windows.push_back(
            window(mailOnMain, mailPID, Rect{300, 200, 500, 400}, mainDesk, std::string("Inbox")));
        sim.zOrder = {1001, mailOnMain, mailOnSide};
        if (r.here == Here::nothing) {
            std::erase_if(sim.windows, [&](const auto& win) { return win.id == hereWindow; });
            std::erase(sim.zOrder, hereWindow);
        }
        World w(sim);
        w.defaults->set(Preferences::Keys::showMinimizedWindows, true);
        w.look(); // every window seen on screen, and a first scan
        if (r.here == Here::minimized) {
            w.desk->minimizeWindow(hereWindow);
            w.look();
        }
        w.desk->minimizeWindow(thereWindow);
        w.look();
        w.advance(3.0); // the next scan of the minimized windows
        const auto snapshot = w.look();
        ASSERT_TRUE(listedMinimized(snapshot, thereWindow, other)) << r.name;
        if (r.here == Here::minimized) {
            ASSERT_TRUE(listedMinimized(snapshot, hereWindow, r.clicked)) << r.name;
        }
        if (r.hidden) {
            w.desk->hideApp(mailPID);
            w.look();
        }
        for (uint32_t display : {mainDisplay, sideDisplay})
            w.show(display, {w.pinnedApp("com.example.mail", "/Applications/Mail.app", mailPID)});

        w.actions->handleIconClick(w.panel(r.clicked), w.pinnedSlot(r.clicked, "com.example.mail"));
        w.advance(2.0); // the activator's follow-ups; an unhidden app's eight looks for a window here

        EXPECT_TRUE(isMinimized(w, thereWindow)) << r.name;
        if (r.here != Here::nothing) {
            EXPECT_FALSE(isMinimized(w, hereWindow)) << r.name;
        }
        EXPECT_FALSE(w.desk->app(mailPID)->hidden) << r.name;
        EXPECT_EQ(w.desk->world().frontmost, mailPID) << r.name;
    }
}

} // namespace IconActionsDisplaysTestFile
