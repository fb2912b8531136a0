// The app itself on the private X server beside real clients: its bars as the window manager
// sees them, and clicks on them made with xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb_keysyms.h>

#include <QColor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstring>

#include "App/Root/ProcessEntry.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Support/PlistJson.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"
#include "X11Ask.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11EndToEndTestFile {

using namespace Platform;
using X11Test::Session;
using X11Test::waitUntil;

namespace {

class X11EndToEnd : public X11Test::DesktopFixture {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(TAVRELIN_APP_BINARY))
            GTEST_SKIP() << "no app at " << TAVRELIN_APP_BINARY;
        DesktopFixture::SetUp();
        if (!setUpHeld()) return;
        useTwoDesktops();
        if (!setUpHeld()) return;
        // A user who has been through Setup, so the bars show at once.
        const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
        std::filesystem::create_directories(config / "tavrelin");
        settings("");
    }
    /// The app's settings file: Setup done, and `more` fields.
    void settings(const std::string& more) {
        const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
        std::ofstream(config / "tavrelin/com.tavrelin.app.json")
            << R"({"setupCompleted": true, "onboardingCompleted": true)" << more << "}";
    }
    void TearDown() override {
        if (app_ > 0 && desk_) {
            ::kill(app_, SIGCONT); // a test that stopped it may have ended early
            Session::get().kill(app_);
            // Its windows leave the server before the next test's may take their numbers.
            waitUntil([&] {
                for (const auto& [id, c] : desk_->state().clients)
                    if (c.pid == app_) return false;
                return true;
            });
        }
        DesktopFixture::TearDown();
    }

    /// An xterm that is an app of its own, with `more` arguments.
    static std::vector<std::string> ownXterm(const std::string& name, const std::vector<std::string>& more) {
        std::vector<std::string> argv = Session::xtermOfItsOwn(name);
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
    }

    uint32_t startClient(std::vector<std::string> argv, const std::string& title) {
        clients_.push_back(Session::get().spawn(argv));
        uint32_t id = 0;
        waitUntil([&] {
            for (const auto& [wid, c] : desk_->state().clients)
                if (c.title == title && c.viewable) id = wid;
            return id != 0;
        });
        return id;
    }

    void startApp() {
        app_ =
            Session::get().spawn({"env", "QT_QPA_PLATFORM=xcb", "TAVRELIN_DESKTOP=x11", TAVRELIN_APP_BINARY});
        ASSERT_GT(app_, 0);
    }

    /// The app's bar windows on `desktop` that are shown now, left to right.
    std::vector<X11::X11Client> bars(int64_t desktop) {
        std::vector<X11::X11Client> out;
        for (const auto& [id, c] : desk_->state().clients)
            if (c.pid == app_ && c.title == "Tavrelin Bar" && c.desktop == desktop && c.viewable)
                out.push_back(c);
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.clientRect.x < b.clientRect.x; });
        return out;
    }

    /// Moves the pointer to root pixel (x, y) as a hand on the mouse does. A warp alone moves no
    /// device, and the app hears of the pointer elsewhere only from the device's own motion.
    bool movePointer(double x, double y) {
        return Session::get().run({"xdotool", "mousemove", std::to_string(int(x) - 1),
                                   std::to_string(int(y) - 1), "mousemove_relative", "1", "1"}) == 0;
    }
    void pointTo(double x, double y) {
        auto& c = desk_->connection();
        ASSERT_TRUE(X11Test::askUntil([&] { return movePointer(x, y); },
                                      [&] {
                                          auto r = c.reply<xcb_query_pointer_reply_t>(
                                              xcb_query_pointer(c.raw(), c.root()));
                                          return r && r->root_x == int(x) && r->root_y == int(y);
                                      }));
    }
    /// The same, until the app shows it heard of the move: `seen`.
    ::testing::AssertionResult pointTo(double x, double y, const std::function<bool()>& seen) {
        return X11Test::askUntil([&] { return movePointer(x, y); }, seen);
    }

    void click(double x, double y) {
        ASSERT_EQ(Session::get().run(
                      {"xdotool", "mousemove", std::to_string(int(x)), std::to_string(int(y)), "click", "1"}),
                  0);
    }

    /// Whether the horizontal `bar` holds `icons` icons of one group and nothing else: each icon is as
    /// long as the bar is thick less its padding, with a gap between two. The app may show an empty bar
    /// before it has listed the windows already open, and that one is 120 long, as two icons are, so a
    /// test that waits for its icons waits for one or for three.
    static bool holdsIcons(const X11::X11Client& bar, int icons) {
        constexpr double padding = 8, gap = 8;
        const double icon = bar.clientRect.height - 2 * padding;
        return bar.clientRect.width == 2 * padding + icons * icon + (icons - 1) * gap;
    }
    static bool holdsOneIcon(const X11::X11Client& bar) { return holdsIcons(bar, 1); }

    /// Presses at (x0, y0), moves to (x1, y1) in ten steps and releases there, as a person drags.
    void drag(int x0, int y0, int x1, int y1) {
        ASSERT_EQ(Session::get().run(
                      {"xdotool", "mousemove", std::to_string(x0), std::to_string(y0), "mousedown", "1"}),
                  0);
        for (int i = 1; i <= 10; ++i)
            ASSERT_EQ(Session::get().run({"xdotool", "mousemove", std::to_string(x0 + (x1 - x0) * i / 10),
                                          std::to_string(y0 + (y1 - y0) * i / 10)}),
                      0);
        ASSERT_EQ(Session::get().run({"xdotool", "mouseup", "1"}), 0);
    }

    bool minimized(uint32_t window) { return hasState(window, X11::Atom::netWMStateHidden); }

    Point twoXtermsAndTheApp(uint32_t& term, uint32_t& other);

    /// Runs `argv` and asks again each second, within the one deadline, until `done` holds: the
    /// window manager may pass over a request that meets it busy.
    bool askUntil(const std::vector<std::string>& argv, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + TestSupport::eventDeadline;
        while (std::chrono::steady_clock::now() < end) {
            if (Session::get().run(argv) != 0) return false;
            if (waitUntil(done, std::chrono::seconds(1))) return true;
        }
        return false;
    }

    /// The app's bar windows as the window manager's own list counts them: per desktop, and per
    /// monitor (0 left, 1 right) by where each stands.
    static std::map<std::pair<int, int>, int> listedBars() {
        std::string listed;
        if (Session::get().run({"wmctrl", "-lG"}, &listed) != 0) return {};
        std::map<std::pair<int, int>, int> count;
        std::istringstream lines(listed);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Tavrelin Bar") == std::string::npos) continue;
            std::istringstream fields(line);
            std::string id;
            int desktop = -2, x = 0, y = 0, w = 0;
            fields >> id >> desktop >> x >> y >> w;
            ++count[{desktop, x + w / 2 >= Session::monitorWidth ? 1 : 0}];
        }
        return count;
    }

    pid_t app_ = -1;
};

/// The desktop's picture as wallpaper setters leave it: a pixmap of one colour named by the root's
/// `_XROOTPMAP_ID` and shown as the root's background. Removed again by `clearDesktopPicture`.
class DesktopPicture {
  public:
    DesktopPicture(X11::Connection& x, uint32_t rgb) : x_(x) {
        xcb_connection_t* c = x.raw();
        xcb_screen_t* s = x.screen();
        pixmap_ = xcb_generate_id(c);
        xcb_create_pixmap(c, s->root_depth, pixmap_, s->root, s->width_in_pixels, s->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap_, XCB_GC_FOREGROUND, &rgb);
        const xcb_rectangle_t all{0, 0, s->width_in_pixels, s->height_in_pixels};
        xcb_poly_fill_rectangle(c, pixmap_, gc, 1, &all);
        xcb_free_gc(c, gc);
        atom_ = x.intern("_XROOTPMAP_ID");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, atom_, XCB_ATOM_PIXMAP, 32, 1, &pixmap_);
        xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap_);
        xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
        sync(c);
    }
    ~DesktopPicture() {
        xcb_connection_t* c = x_.raw();
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_delete_property(c, x_.root(), atom_);
        xcb_change_window_attributes(c, x_.root(), XCB_CW_BACK_PIXMAP, &none);
        xcb_free_pixmap(c, pixmap_);
        sync(c);
    }
    /// Waits until the server has done what was sent.
    static void sync(xcb_connection_t* c) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

  private:
    X11::Connection& x_;
    xcb_pixmap_t pixmap_ = 0;
    xcb_atom_t atom_ = 0;
};

/// One pixel of `drawable` as the server holds it: 0xAARRGGBB (alpha 0xff for drawables without one).
uint32_t pixelOf(X11::Connection& x, uint32_t drawable, int px, int py, uint8_t depth = 24) {
    auto r = x.reply<xcb_get_image_reply_t>(
        xcb_get_image(x.raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(px), int16_t(py), 1, 1, ~0u));
    if (!r || xcb_get_image_data_length(r.get()) < 4) return 0;
    uint32_t v = 0;
    std::memcpy(&v, xcb_get_image_data(r.get()), 4);
    return depth == 32 ? v : (v | 0xff000000u);
}

/// The compositor's selection owner on screen 0, 0 without one.
uint32_t compositorOwner(X11::Connection& x) {
    auto r =
        x.reply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(x.raw(), x.intern("_NET_WM_CM_S0")));
    return r ? r->owner : 0;
}

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr uint32_t wallpaper = 0xff3c8c5au; // a green no bar draws

TEST_F(X11EndToEnd, EachDisplayAndDesktopGetsOneDockWindowLeftOutOfTaskbars) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2; }));
    auto& x = desk_->connection();
    const auto shown = bars(0);
    for (const auto& bar : shown) {
        SCOPED_TRACE(bar.id);
        EXPECT_EQ(bar.types, std::vector<uint32_t>{x.atom(X11::Atom::netWMWindowTypeDock)});
        EXPECT_TRUE(hasAtom(bar.states, x.atom(X11::Atom::netWMStateSkipTaskbar)));
        EXPECT_TRUE(hasAtom(bar.states, x.atom(X11::Atom::netWMStateSkipPager)));
        EXPECT_TRUE(hasAtom(bar.states, x.atom(X11::Atom::netWMStateAbove)));
    }
    // One on each monitor.
    EXPECT_LT(shown[0].clientRect.maxX(), Session::monitorWidth + 1);
    EXPECT_GE(shown[1].clientRect.x, Session::monitorWidth);
    // Our bars are no app of the desktop's.
    for (const auto& app : desk_->workspace().runningApplications())
        EXPECT_NE(app.pid, app_) << app.name.value_or("");

    showDesktop(1);
    ASSERT_TRUE(waitUntil([&] { return bars(1).size() == 2; }));
    EXPECT_TRUE(bars(0).empty()) << "the first desktop's bars are not shown on the second";
    // The window manager's own list puts two bars on each desktop.
    std::string listed;
    ASSERT_EQ(Session::get().run({"wmctrl", "-l"}, &listed), 0);
    std::map<int, int> perDesktop;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Tavrelin Bar") != std::string::npos) {
            std::istringstream fields(line);
            std::string id;
            int desktop = -2;
            fields >> id >> desktop;
            ++perDesktop[desktop];
        }
    EXPECT_EQ(perDesktop, (std::map<int, int>{{0, 2}, {1, 2}})) << listed;
}

TEST_F(X11EndToEnd, DesktopsThatGoAwayTakeTheirBarsAlong) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2; }));
    // Four desktops, each visited: each has a bar on each monitor.
    ASSERT_TRUE(askUntil({"wmctrl", "-n", "4"}, [&] { return desk_->state().desktopCount == 4; }));
    for (int desktop : {1, 2, 3})
        ASSERT_TRUE(
            askUntil({"wmctrl", "-s", std::to_string(desktop)}, [&] { return bars(desktop).size() == 2; }))
            << "desktop " << desktop;
    // The window manager keeps two: it moves the windows of the last two onto the second.
    ASSERT_TRUE(askUntil({"wmctrl", "-n", "2"}, [&] { return desk_->state().desktopCount == 2; }));
    const std::map<std::pair<int, int>, int> oneEach{{{0, 0}, 1}, {{0, 1}, 1}, {{1, 0}, 1}, {{1, 1}, 1}};
    std::map<std::pair<int, int>, int> listed;
    // The server's list and this process's model of it agree only once its events are read too.
    EXPECT_TRUE(waitUntil([&] { return (listed = listedBars()) == oneEach && bars(1).size() == 2; }))
        << "bars per (desktop, monitor): " << [&] {
               std::string text;
               for (const auto& [where, n] : listed)
                   text += "(" + std::to_string(where.first) + "," + std::to_string(where.second) +
                           "):" + std::to_string(n) + " ";
               return text;
           }();
    EXPECT_EQ(bars(1).size(), 2u);
}

TEST_F(X11EndToEnd, ABarDraggedToANewPlaceMovesThereOnTheOtherDesktopToo) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    // Both desktops visited: each has its own bar on the left monitor, this one with the xterm.
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2 && holdsOneIcon(bars(0)[0]); }));
    showDesktop(1);
    ASSERT_TRUE(waitUntil([&] { return bars(1).size() == 2; }));
    showDesktop(0);
    ASSERT_TRUE(
        waitUntil([&] { return bars(0).size() == 2 && bars(1).empty() && holdsOneIcon(bars(0)[0]); }));
    const Rect start = bars(0)[0].clientRect;
    ASSERT_GT(start.y, Session::monitorHeight / 2);

    // Taken by its empty end and dragged to the top right of its monitor.
    const int x0 = static_cast<int>(start.maxX()) - 3, y0 = static_cast<int>(start.midY());
    const int x1 = Session::monitorWidth - static_cast<int>(start.width) / 2 - 40, y1 = 60;
    drag(x0, y0, x1, y1);
    auto atTopRight = [](const Rect& r) {
        return r.y < 100 && r.maxX() > Session::monitorWidth - 100 && r.maxX() <= Session::monitorWidth;
    };
    ASSERT_TRUE(waitUntil([&] { return !bars(0).empty() && atTopRight(bars(0)[0].clientRect); }))
        << "the dragged bar stands at " << bars(0)[0].clientRect.x << "," << bars(0)[0].clientRect.y;

    // The other desktop's bar of that monitor stands there as well.
    showDesktop(1);
    EXPECT_TRUE(waitUntil([&] { return bars(1).size() == 2 && atTopRight(bars(1)[0].clientRect); }))
        << "the other desktop's bar stands at " << (bars(1).empty() ? -1 : bars(1)[0].clientRect.y);
    // The right monitor's bars did not move.
    ASSERT_EQ(bars(1).size(), 2u);
    EXPECT_GT(bars(1)[1].clientRect.y, Session::monitorHeight / 2);
}

TEST_F(X11EndToEnd, ABarDraggedWhileTheAppIsBusyStillMovesWhereItWasDropped) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2 && holdsOneIcon(bars(0)[0]); }));
    const Rect start = bars(0)[0].clientRect;
    ASSERT_GT(start.y, Session::monitorHeight / 2);
    // The whole gesture is over before the app reads any of it, as when it is slow to be scheduled.
    ASSERT_EQ(::kill(app_, SIGSTOP), 0);
    const int x0 = static_cast<int>(start.maxX()) - 3, y0 = static_cast<int>(start.midY());
    drag(x0, y0, Session::monitorWidth - static_cast<int>(start.width) / 2 - 40, 60);
    ASSERT_EQ(::kill(app_, SIGCONT), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto shown = bars(0);
        return !shown.empty() && shown[0].clientRect.y < 100 &&
               shown[0].clientRect.maxX() > Session::monitorWidth - 100;
    })) << "the dragged bar stands at "
        << bars(0)[0].clientRect.x << "," << bars(0)[0].clientRect.y;
}

// Whether another client holds the root's grab of the key of `keysym` with `mask`: a grab of our own
// then fails. A key pressed before the app holds it goes to no one.
bool keyHeldElsewhere(X11::Connection& x, uint32_t keysym, uint16_t mask) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x.raw());
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    const xcb_keycode_t key = codes ? codes[0] : XCB_NO_SYMBOL;
    std::free(codes);
    if (symbols) xcb_key_symbols_free(symbols);
    if (key == XCB_NO_SYMBOL) return false;
    const bool ours = x.check(
        xcb_grab_key_checked(x.raw(), 1, x.root(), mask, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (ours) {
        xcb_ungrab_key(x.raw(), key, x.root(), mask);
        x.flush();
    }
    return !ours;
}

TEST_F(X11EndToEnd, BarsHaveTheirWindowStatesAfterTheHotKeyHidesAndShowsThemAndAfterADesktopSwitch) {
    // Control-Option-T, as stored: T's key code and the Control and Option bits.
    settings(R"(, "toggleBarsShortcut": "17:6144")");
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    auto& x = desk_->connection();
    auto withStates = [&](const std::vector<X11::X11Client>& shown) {
        if (shown.size() != 2) return false;
        for (const auto& bar : shown)
            for (auto state : {X11::Atom::netWMStateSkipTaskbar, X11::Atom::netWMStateSkipPager,
                               X11::Atom::netWMStateAbove})
                if (!hasAtom(bar.states, x.atom(state))) return false;
        return true;
    };
    ASSERT_TRUE(waitUntil([&] { return withStates(bars(0)); }));
    // The app may show its bars before it holds the key: a press before that would be lost.
    ASSERT_TRUE(waitUntil([&] { return keyHeldElsewhere(x, 't', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }))
        << "the app holds control-alt-T";
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Session::get().run({"xdotool", "key", "ctrl+alt+t"}), 0);
        ASSERT_TRUE(waitUntil([&] { return bars(0).empty(); }))
            << "the hot key hid the bars, round " << round;
        ASSERT_EQ(Session::get().run({"xdotool", "key", "ctrl+alt+t"}), 0);
        EXPECT_TRUE(waitUntil([&] { return withStates(bars(0)); })) << "shown again, round " << round;
    }
    for (int desktop : {1, 0, 1, 0}) {
        showDesktop(desktop);
        EXPECT_TRUE(waitUntil([&] { return withStates(bars(desktop)); })) << "on desktop " << desktop;
    }
}

TEST_F(X11EndToEnd, AFadedBarLetsThePointerThroughAndKeepsItsDockStatesUntilHovered) {
    settings(R"(, "fadeUntilHovered": true)");
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    // The pointer rests in the middle of the left monitor, away from every bar.
    pointTo(640, 400);
    startApp();
    auto& x = desk_->connection();
    const uint32_t dock = x.atom(X11::Atom::netWMWindowTypeDock);
    auto docked = [&](const X11::X11Client& bar) {
        if (bar.types != std::vector<uint32_t>{dock}) return false;
        for (auto state :
             {X11::Atom::netWMStateSkipTaskbar, X11::Atom::netWMStateSkipPager, X11::Atom::netWMStateAbove})
            if (!hasAtom(bar.states, x.atom(state))) return false;
        return true;
    };
    // Whether a pointer at the bar's middle would be over the bar, or pass through to what is below.
    auto takesPointer = [&](const X11::X11Client& bar) {
        return windowUnderPoint(x, int(bar.clientRect.midX()), int(bar.clientRect.midY())) == bar.id;
    };
    // Both bars of `desktop` shown as docks, each faded or not as asked.
    auto barsAre = [&](int64_t desktop, bool leftFaded, bool rightFaded) {
        const auto shown = bars(desktop);
        return shown.size() == 2 && docked(shown[0]) && docked(shown[1]) &&
               takesPointer(shown[0]) != leftFaded && takesPointer(shown[1]) != rightFaded;
    };
    // What the bars of `desktop` are now, for a failure's message.
    auto describe = [&](int64_t desktop) {
        std::ostringstream out;
        for (const auto& bar : bars(desktop))
            out << " [" << bar.id << " at " << bar.clientRect.x << "," << bar.clientRect.y << " "
                << bar.clientRect.width << "x" << bar.clientRect.height
                << (docked(bar) ? " dock" : " NOT a dock") << " types " << bar.types.size() << " states "
                << bar.states.size() << (takesPointer(bar) ? " takes" : " lets through") << " the pointer]";
        return out.str();
    };
    ASSERT_TRUE(waitUntil([&] { return barsAre(0, true, true); }))
        << "both bars fade while the pointer is away:" << describe(0);
    const auto first = bars(0);
    const Rect left = first[0].clientRect;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(pointTo(left.midX(), left.midY(), [&] { return barsAre(0, false, true); }))
            << "the hovered bar comes back:" << describe(0);
        ASSERT_TRUE(pointTo(640, 400, [&] { return barsAre(0, true, true); }))
            << "and fades when left:" << describe(0);
    }
    // The same windows all along: none was made anew or mapped again for a fade.
    const auto last = bars(0);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].id, first[0].id);
    EXPECT_EQ(last[1].id, first[1].id);

    for (int desktop : {1, 0, 1, 0}) {
        showDesktop(desktop);
        EXPECT_TRUE(waitUntil([&] { return barsAre(desktop, true, true); }))
            << "on desktop " << desktop << ":" << describe(desktop);
    }
    // A bar on the other desktop is hovered as well, and still a dock when it fades again.
    showDesktop(1);
    ASSERT_TRUE(waitUntil([&] { return barsAre(1, true, true); }));
    const Rect other = bars(1)[1].clientRect;
    EXPECT_TRUE(pointTo(other.midX(), other.midY(), [&] { return barsAre(1, true, false); }));
    EXPECT_TRUE(pointTo(640, 400, [&] { return barsAre(1, true, true); }));
}

/// Two xterms, each an app of its own (the second by an entry that claims its class), the second in
/// front; the first one's window, and the second's in `other`. A third app's xterm after them, so that the
/// bar that holds them all cannot be taken for an empty one. Then the app, whose left bar holds them in that
/// order; the first icon's centre.
Point X11EndToEnd::twoXtermsAndTheApp(uint32_t& term, uint32_t& other) {
    term = startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term");
    // Every xterm is one app; these two are apps of their own by their classes.
    other = startClient(ownXterm("TavrelinOther", {"-title", "tav-e2e-other", "-geometry", "40x10+700+300"}),
                        "tav-e2e-other");
    const uint32_t third =
        startClient(ownXterm("TavrelinThird", {"-title", "tav-e2e-third", "-geometry", "40x10+700+600"}),
                    "tav-e2e-third");
    if (!term || !other || !third) return {};
    activate(other);
    if (HasFatalFailure()) return {};
    startApp();
    if (!waitUntil([&] { return bars(0).size() == 2 && holdsIcons(bars(0)[0], 3); })) return {};
    const Rect bar = bars(0)[0].clientRect;
    // The first icon is as long as the bar is thick less the padding, which starts it as well.
    return Point{bar.x + bar.height / 2, bar.y + bar.height / 2};
}

TEST_F(X11EndToEnd, ClickingAnXtermsIconActivatesItAndASecondClickSendsItBack) {
    uint32_t term = 0, other = 0;
    const Point icon = twoXtermsAndTheApp(term, other);
    ASSERT_NE(icon, Point{});

    click(icon.x, icon.y);
    ASSERT_TRUE(waitUntil([&] { return desk_->state().activeWindow == term; }))
        << "active: " << desk_->state().activeWindow;
    // The bar took no focus from it.
    EXPECT_NE(desk_->state().activeWindow, bars(0)[0].id);

    // As set by default, a second click sends it back behind the app that was in front before.
    click(icon.x, icon.y);
    ASSERT_TRUE(waitUntil([&] { return desk_->state().activeWindow == other; }))
        << "active: " << desk_->state().activeWindow;
    const auto stacking = desk_->state().stacking; // bottom to top
    const auto at = [&](uint32_t id) {
        return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
    };
    EXPECT_LT(at(term), at(other));
    EXPECT_FALSE(minimized(term));
}

TEST_F(X11EndToEnd, WhenSetToMinimizeASecondClickMinimizesTheWindow) {
    settings(R"(, "secondClick": "minimize")");
    uint32_t term = 0, other = 0;
    const Point icon = twoXtermsAndTheApp(term, other);
    ASSERT_NE(icon, Point{});
    click(icon.x, icon.y);
    ASSERT_TRUE(waitUntil([&] { return desk_->state().activeWindow == term; }));
    click(icon.x, icon.y);
    ASSERT_TRUE(waitUntil([&] { return minimized(term); }));
    EXPECT_NE(desk_->state().activeWindow, term);
}

TEST_F(X11EndToEnd, TwoXtermsShowOneIconWhoseClickReachesTheWindowsOfBoth) {
    settings(R"(, "multiWindowClick": "allWindows")");
    // Two xterms, a process each, and two apps of their own, so that the bar holds three icons.
    const uint32_t one =
        startClient({"xterm", "-title", "tav-e2e-one", "-geometry", "60x20+100+100"}, "tav-e2e-one");
    const uint32_t two =
        startClient({"xterm", "-title", "tav-e2e-two", "-geometry", "60x20+300+250"}, "tav-e2e-two");
    const uint32_t other =
        startClient(ownXterm("TavrelinOther", {"-title", "tav-e2e-other", "-geometry", "40x10+700+300"}),
                    "tav-e2e-other");
    const uint32_t third =
        startClient(ownXterm("TavrelinThird", {"-title", "tav-e2e-third", "-geometry", "40x10+700+600"}),
                    "tav-e2e-third");
    ASSERT_TRUE(one && two && other && third);
    Session::get().run({"wmctrl", "-i", "-a", std::to_string(other)});
    ASSERT_TRUE(waitUntil([&] { return desk_->state().activeWindow == other; }));
    startApp();
    // One icon for both xterms: three in all.
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2 && holdsIcons(bars(0)[0], 3); }))
        << "bars: " << bars(0).size() << ", first bar " << (bars(0).empty() ? 0 : bars(0)[0].clientRect.width)
        << " long";
    const Rect bar = bars(0)[0].clientRect;
    click(bar.x + bar.height / 2, bar.y + bar.height / 2);
    // Set to bring all its windows, the click brings both processes' windows in front of the other app.
    const auto above = [&](uint32_t window) {
        const auto stacking = desk_->state().stacking;
        const auto at = [&](uint32_t id) {
            return std::find(stacking.begin(), stacking.end(), id) - stacking.begin();
        };
        return at(window) > at(other);
    };
    EXPECT_TRUE(waitUntil([&] {
        const uint32_t active = desk_->state().activeWindow;
        return (active == one || active == two) && above(one) && above(two);
    })) << "active: "
        << desk_->state().activeWindow;
}

TEST_F(X11EndToEnd, ABarShowsItsRoundGlassOverTheDesktopWithOrWithoutACompositor) {
    if (!onPath("xcompmgr")) GTEST_SKIP() << "xcompmgr is not installed";
    auto& x = desk_->connection();
    ASSERT_EQ(compositorOwner(x), 0u) << "a compositor runs already";
    DesktopPicture picture(x, wallpaper & 0xffffff);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2; }));
    const Rect r = bars(0)[0].clientRect;
    const int left = int(r.x), top = int(r.y), midX = int(r.midX()), midY = int(r.midY());
    // What the screen shows: the glass inside, and the desktop's picture in the cut-off corner.
    ASSERT_TRUE(waitUntil([&] { return pixelOf(x, x.root(), midX, midY) != wallpaper; }));
    EXPECT_EQ(pixelOf(x, x.root(), left + 1, top + 1), wallpaper) << "the corner is cut out of the window";
    // The glass lets the picture through: its body is tinted by it.
    const uint32_t body = pixelOf(x, x.root(), midX, top + int(r.height) - 3);
    EXPECT_GT(qGreen(body), qRed(body)) << std::hex << body;

    // A compositor starts: the window turns translucent, its corner clear in its own alpha channel.
    const pid_t compositor = Session::get().spawn({"xcompmgr"});
    ASSERT_GT(compositor, 0);
    ASSERT_TRUE(waitUntil([&] { return compositorOwner(x) != 0; }));
    const uint32_t bar = bars(0)[0].id;
    auto geometry = x.reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x.raw(), bar));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->depth, 32) << "the bar's window has an alpha channel";
    EXPECT_TRUE(waitUntil([&] { return qAlpha(pixelOf(x, bar, 1, 1, 32)) == 0; }))
        << std::hex << pixelOf(x, bar, 1, 1, 32);
    EXPECT_GT(qAlpha(pixelOf(x, bar, int(r.width / 2), int(r.height / 2), 32)), 0);

    // And when it ends, the corner is cut again and shows the picture.
    Session::get().kill(compositor);
    ASSERT_TRUE(waitUntil([&] { return compositorOwner(x) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return pixelOf(x, x.root(), left + 1, top + 1) == wallpaper; }))
        << std::hex << pixelOf(x, x.root(), left + 1, top + 1);
}

TEST_F(X11EndToEnd, AnAppWithoutAnEntryShowsTheIconOfItsWindow) {
    // A window of this process with a picture of its own (solid red) and a class no entry matches.
    auto& x = desk_->connection();
    xcb_connection_t* c = x.raw();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 300, 300, 200, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char wmClass[] = "tavnoentry\0TavNoEntry";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    const std::string title = "tav-icon-only";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(X11::Atom::netWMName),
                        x.atom(X11::Atom::utf8String), 8, uint32_t(title.size()), title.data());
    const uint32_t pid = uint32_t(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(X11::Atom::netWMPid), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    std::vector<uint32_t> icon = {16, 16};
    icon.resize(2 + 16 * 16, 0xffe01010u);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(X11::Atom::netWMIcon), XCB_ATOM_CARDINAL, 32,
                        uint32_t(icon.size()), icon.data());
    xcb_map_window(c, w);
    x.flush();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& [id, cl] : desk_->state().clients)
            if (cl.title == title && cl.viewable) return true;
        return false;
    }));

    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2; }));
    // Somewhere along the bar's middle line the icon's red shows.
    auto redOnTheBar = [&] {
        for (const auto& bar : bars(0)) {
            const Rect r = bar.clientRect;
            for (int px = int(r.x) + 8; px < int(r.maxX()) - 8; px += 2) {
                const uint32_t v = pixelOf(x, x.root(), px, int(r.midY()));
                if (qRed(v) > 200 && qGreen(v) < 60 && qBlue(v) < 60) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(redOnTheBar));
    xcb_destroy_window(c, w);
    x.flush();
}

// A day on a real desktop: reaching the app, quitting it, one instance, what a desktop it cannot
// use gets.

/// How long a sanitized start of the app may take to show its first window on a loaded machine.
constexpr std::chrono::seconds appStartLimit{60};

/// The windows below `window` on `c` (the window itself first), depth first.
std::vector<xcb_window_t> windowsBelow(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_window_t> out{window};
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        for (xcb_window_t w : windowsBelow(c, children[i]))
            out.push_back(w);
    std::free(tree);
    return out;
}

/// A window's WM_CLASS as "instance.Class".
std::string windowClass(xcb_connection_t* c, xcb_window_t w) {
    auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                                     nullptr);
    std::string out;
    if (p) {
        const char* v = static_cast<const char*>(xcb_get_property_value(p));
        const int n = xcb_get_property_value_length(p);
        out.assign(v, static_cast<size_t>(n));
        std::replace(out.begin(), out.end(), '\0', '.');
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    std::free(p);
    return out;
}

/// A window's WM_NAME.
std::string windowName(xcb_connection_t* c, xcb_window_t w) {
    auto* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
    std::string out;
    if (p) out.assign(static_cast<const char*>(xcb_get_property_value(p)), xcb_get_property_value_length(p));
    std::free(p);
    return out;
}

bool isViewable(xcb_connection_t* c, xcb_window_t w) {
    auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
}

/// Our icon inside the tray's window, as the X server holds it: its centre on the screen, or none.
std::optional<Point> trayIconCentre(X11::Connection& x) {
    xcb_connection_t* c = x.raw();
    for (xcb_window_t tray : windowsBelow(c, x.root())) {
        if (windowClass(c, tray) != "panel.trayer") continue;
        for (xcb_window_t w : windowsBelow(c, tray)) {
            if (windowClass(c, w) != "tavrelin.Tavrelin" || !isViewable(c, w)) continue;
            auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            auto* t =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, x.root(), 0, 0), nullptr);
            std::optional<Point> centre;
            if (g && t) centre = Point{double(t->dst_x + g->width / 2), double(t->dst_y + g->height / 2)};
            std::free(g);
            std::free(t);
            return centre;
        }
    }
    return std::nullopt;
}

/// The app's shown top-level windows that no window manager frames (its menus and pop-ups).
std::vector<xcb_window_t> appPopUps(X11::Connection& x) {
    xcb_connection_t* c = x.raw();
    std::vector<xcb_window_t> out;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr);
    if (!tree) return out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE &&
            windowClass(c, children[i]) == "tavrelin.Tavrelin" &&
            windowName(c, children[i]) != "Tavrelin Bar")
            out.push_back(children[i]);
        std::free(a);
    }
    std::free(tree);
    return out;
}

int shownPopUps(X11::Connection& x) {
    return int(appPopUps(x).size());
}

/// A window's picture as the server shows it; empty when it shows none.
std::string pictureOf(X11::Connection& x, xcb_window_t w) {
    xcb_connection_t* c = x.raw();
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g) return {};
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, ~0u), nullptr);
    std::free(g);
    if (!image) return {};
    std::string out(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                    size_t(xcb_get_image_data_length(image)));
    std::free(image);
    return out;
}

TEST_F(X11EndToEnd, AltHeldInAnIconsMenuShowsForceQuitThereAndTheMenuStaysOpen) {
    uint32_t term = 0, other = 0;
    const Point icon = twoXtermsAndTheApp(term, other);
    ASSERT_NE(icon, Point{});
    auto& x = desk_->connection();
    // The window manager takes Alt with a button for itself, so the menu is opened with a plain
    // right click and Alt pressed while it is open.
    ASSERT_EQ(Session::get().run({"xdotool", "mousemove", std::to_string(int(icon.x)),
                                  std::to_string(int(icon.y)), "click", "3"}),
              0);
    xcb_window_t menu = 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = appPopUps(x);
        menu = shown.size() == 1 ? shown[0] : 0;
        return menu != 0;
    }));
    // Away from the bar and the menu: no preview opens, and no row is lit.
    pointTo(1000, 300);
    std::string plain;
    // Drawn once it shows more than one colour and stops changing: a menu not yet painted is all one.
    const auto painted = [](const std::string& p) {
        for (size_t i = 4; i + 4 <= p.size(); i += 4)
            if (p.compare(i, 4, p, 0, 4) != 0) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] {
        const std::string now = pictureOf(x, menu);
        const bool same = painted(now) && now == plain;
        plain = now;
        return same;
    }));
    ASSERT_EQ(Session::get().run({"xdotool", "keydown", "alt"}), 0);
    const bool swapped = waitUntil([&] {
        const std::string now = pictureOf(x, menu);
        return !now.empty() && now != plain;
    });
    EXPECT_TRUE(isViewable(x.raw(), menu)) << "Alt closed the menu";
    EXPECT_TRUE(swapped) << "the menu looks the same with Alt held";
    ASSERT_EQ(Session::get().run({"xdotool", "keyup", "alt"}), 0);
    EXPECT_TRUE(waitUntil([&] { return pictureOf(x, menu) == plain; })) << "Quit is not back";

    // Held again, the last row is Force Quit…: chosen, it asks first.
    ASSERT_EQ(Session::get().run({"xdotool", "keydown", "alt", "key", "Up", "key", "Return", "keyup", "alt"}),
              0);
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& [id, c] : desk_->state().clients)
            if (c.pid == app_ && c.viewable && c.title != "Tavrelin Bar") return true;
        return false;
    })) << "no confirmation";
    EXPECT_EQ(::kill(desk_->state().clients.at(term).pid, 0), 0)
        << "the xterm ended before the person confirmed";
}

class X11AppSession : public X11EndToEnd {
  protected:
    /// The app as it runs, with its bars on the first desktop.
    void startAndWaitForBars() {
        startApp();
        ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2; }, appStartLimit)) << "no bars";
    }
    /// Starts the program again, as the launcher or a desktop action does; its exit status.
    int startAgain(std::vector<std::string> arguments) {
        std::vector<std::string> argv{"env", "QT_QPA_PLATFORM=xcb", "TAVRELIN_DESKTOP=x11",
                                      TAVRELIN_APP_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Session::get().waitForExit(Session::get().spawn(argv), appStartLimit);
    }
    /// The first instance's shown window titled `title`; 0 when none shows within the start limit.
    uint32_t appWindow(const std::string& title) {
        uint32_t id = 0;
        waitUntil(
            [&] {
                for (const auto& [wid, c] : desk_->state().clients)
                    if (c.pid == app_ && c.title == title && c.viewable) id = wid;
                return id != 0;
            },
            appStartLimit);
        return id;
    }
    /// The app ended by itself: its exit status (-1 when it did not within the limit).
    int appExit() {
        const int status = Session::get().waitForExit(app_, appStartLimit);
        if (status != -1) {
            waitUntil([&] {
                for (const auto& [id, c] : desk_->state().clients)
                    if (c.pid == app_) return false;
                return true;
            });
            app_ = -1;
        }
        return status;
    }
    int barsOfAnyInstance(int64_t desktop) {
        int n = 0;
        for (const auto& [id, c] : desk_->state().clients)
            if (c.title == "Tavrelin Bar" && c.desktop == desktop && c.viewable) ++n;
        return n;
    }
};

TEST_F(X11AppSession, ASecondStartHandsItsCommandToTheFirstAndEndsAtOnce) {
    startAndWaitForBars();
    EXPECT_EQ(startAgain({}), 0);
    EXPECT_EQ(startAgain({"--settings"}), 0);
    EXPECT_NE(appWindow("General (Tavrelin Settings)"), 0u) << "the first instance opened Settings";
    // Still one set of bars: two displays, one bar each, all the first instance's.
    EXPECT_EQ(barsOfAnyInstance(0), 2);
    EXPECT_EQ(bars(0).size(), 2u);
    EXPECT_EQ(startAgain({"--about"}), 0);
    EXPECT_NE(appWindow("About Tavrelin"), 0u);
}

// Openbox alone has no status area: a start from the menu is the only way a person has to reach
// the app, and it opens Settings. Beside a tray the icon is the way, and the start opens nothing.
TEST_F(X11AppSession, APlainSecondStartOpensSettingsWhereNoStatusAreaShowsTheIcon) {
    startAndWaitForBars();
    EXPECT_FALSE(trayIconCentre(desk_->connection()));
    EXPECT_EQ(startAgain({}), 0);
    EXPECT_NE(appWindow("General (Tavrelin Settings)"), 0u) << "a plain start opened no Settings";
    ASSERT_EQ(startAgain({"--quit"}), 0);
    ASSERT_EQ(appExit(), 0);

    if (Session::get().run({"sh", "-c", "command -v trayer"}) != 0)
        GTEST_SKIP() << "'trayer' is not installed (scripts/setup.sh installs it)";
    clients_.push_back(Session::get().spawn(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28"}));
    startAndWaitForBars();
    ASSERT_TRUE(waitUntil([&] { return trayIconCentre(desk_->connection()).has_value(); }, appStartLimit))
        << "our icon never reached the tray";
    EXPECT_EQ(startAgain({}), 0);
    // The first instance does what it is asked in the order it was asked: once About shows, the plain
    // start before it has been answered.
    EXPECT_EQ(startAgain({"--about"}), 0);
    ASSERT_NE(appWindow("About Tavrelin"), 0u);
    for (const auto& [id, c] : desk_->state().clients)
        EXPECT_FALSE(c.pid == app_ && c.title == "General (Tavrelin Settings)")
            << "Settings opened beside a tray";
}

// The "cannot start" alert of a start whose first instance does not answer ends on a termination,
// as a logout sends it, with the failure status.
TEST_F(X11AppSession, ATerminationEndsTheCannotStartAlertWithTheFailureStatus) {
    /// Takes every call and never answers it, as a hung owner of the name would.
    class SilentObject final : public QDBusVirtualObject {
      public:
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    };
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(address && *address) << "the session has no bus";
    const QString connection = "hung-owner";
    {
        QDBusConnection owner = QDBusConnection::connectToBus(QString::fromLocal8Bit(address), connection);
        ASSERT_TRUE(owner.isConnected());
        ASSERT_EQ(owner.interface()->registerService(ProcessEntry::busName).value(),
                  QDBusConnectionInterface::ServiceRegistered);
        SilentObject silent;
        ASSERT_TRUE(owner.registerVirtualObject(ProcessEntry::busPath, &silent));
        startApp();
        EXPECT_NE(appWindow("Tavrelin"), 0u) << "no alert showed";
        ::kill(app_, SIGTERM);
        EXPECT_EQ(appExit(), 1);
        owner.unregisterObject(ProcessEntry::busPath);
        owner.interface()->unregisterService(ProcessEntry::busName);
    }
    QDBusConnection::disconnectFromBus(connection);
}

TEST_F(X11AppSession, QuitEndsTheAppWithSettingsOpen) {
    const char* ways[] = {"Ctrl+Q in Settings", "the desktop entry's Quit action", "SIGTERM"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        startAndWaitForBars();
        ASSERT_EQ(startAgain({"--settings"}), 0);
        const uint32_t settings = appWindow("General (Tavrelin Settings)");
        ASSERT_NE(settings, 0u);
        if (way == ways[0])
            ASSERT_EQ(Session::get().run({"xdotool", "windowactivate", "--sync", std::to_string(settings),
                                          "key", "--clearmodifiers", "ctrl+q"}),
                      0);
        else if (way == ways[1])
            EXPECT_EQ(startAgain({"--quit"}), 0);
        else
            ::kill(app_, SIGTERM);
        EXPECT_EQ(appExit(), 0);
        if (app_ > 0) return; // still running: the next way would meet it
    }
}

TEST_F(X11AppSession, ABarTheWindowManagerMovesGoesBackAndNoPositionIsSaved) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bars(0).size() == 2 && holdsOneIcon(bars(0)[0]); }));
    const X11::X11Client placed = bars(0)[0];
    // The window manager moves the bar to the top left corner, as a pager asks it to, while the app
    // is too busy to see it happen; it reads of the move afterwards, with no button down.
    ASSERT_EQ(::kill(app_, SIGSTOP), 0);
    std::ostringstream id;
    id << "0x" << std::hex << placed.id;
    auto at = [&](const Rect& where) {
        for (const auto& bar : bars(0))
            if (bar.id == placed.id) return bar.clientRect.origin() == where.origin();
        return false;
    };
    const Rect corner{0, 0, placed.clientRect.width, placed.clientRect.height};
    ASSERT_TRUE(askUntil({"wmctrl", "-i", "-r", id.str(), "-e", "0,0,0,-1,-1"}, [&] { return at(corner); }))
        << "the window manager did not move the bar";
    ASSERT_EQ(::kill(app_, SIGCONT), 0);
    EXPECT_TRUE(waitUntil([&] { return at(placed.clientRect); }))
        << "the bar stays where it was moved: " << [&] {
               std::ostringstream where;
               for (const auto& bar : bars(0))
                   where << " " << bar.id << " at " << bar.clientRect.x << "," << bar.clientRect.y;
               return where.str() + ", placed at " + std::to_string(placed.clientRect.x) + "," +
                      std::to_string(placed.clientRect.y);
           }();
    // The app quits and has saved no position.
    ASSERT_EQ(startAgain({"--quit"}), 0);
    ASSERT_EQ(appExit(), 0);
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tavrelin/com.tavrelin.app.json";
    const auto saved = PlistJson::decodeDomain(TestSupport::readFile(file));
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->contains("barSnaps"));
}

TEST_F(X11AppSession, StartsWithNoInputSaveNoBarPosition) {
    ASSERT_NE(startClient({"xterm", "-title", "tav-e2e-term", "-geometry", "60x20+100+100"}, "tav-e2e-term"),
              0u);
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "tavrelin/com.tavrelin.app.json";
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        startApp();
        // Shown with the xterm's icon, and done with its start: it hands a command over only from
        // its running event loop, and by then it has read what the server told it of its bars.
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto shown = bars(0);
                return shown.size() == 2 && holdsOneIcon(shown[0]);
            },
            appStartLimit));
        ASSERT_EQ(startAgain({"--settings"}), 0);
        ASSERT_NE(appWindow("General (Tavrelin Settings)"), 0u);
        ASSERT_EQ(startAgain({"--quit"}), 0);
        ASSERT_EQ(appExit(), 0);
        const auto saved = PlistJson::decodeDomain(TestSupport::readFile(file));
        ASSERT_TRUE(saved.has_value());
        EXPECT_FALSE(saved->contains("barSnaps")) << "a bar position was saved with no input at all";
        EXPECT_FALSE(saved->contains("barPositions"));
    }
}

TEST_F(X11AppSession, ATrayStartedAfterTheAppOrRestartedGetsItsIconAndALeftClickOpensTheMenu) {
    if (Session::get().run({"sh", "-c", "command -v trayer"}) != 0)
        GTEST_SKIP() << "'trayer' is not installed (scripts/setup.sh installs it)";
    startAndWaitForBars();
    EXPECT_FALSE(trayIconCentre(desk_->connection()));
    const std::vector<std::string> tray{"trayer",      "--edge",  "top",      "--align", "right",
                                        "--widthtype", "request", "--height", "28"};
    // The tray starts after the app, as at a login where the panel comes up late.
    const pid_t first = Session::get().spawn(tray);
    clients_.push_back(first);
    std::optional<Point> icon;
    ASSERT_TRUE(
        waitUntil([&] { return (icon = trayIconCentre(desk_->connection())).has_value(); }, appStartLimit))
        << "our icon never reached the tray";
    // The panel restarts: the icon goes with the old tray and comes back in the new one.
    ::kill(first, SIGTERM);
    (void)Session::get().waitForExit(first, appStartLimit); // ended by the signal: no exit status
    clients_.erase(std::remove(clients_.begin(), clients_.end(), first), clients_.end());
    EXPECT_TRUE(waitUntil([&] { return !trayIconCentre(desk_->connection()); }, appStartLimit));
    clients_.push_back(Session::get().spawn(tray));
    ASSERT_TRUE(
        waitUntil([&] { return (icon = trayIconCentre(desk_->connection())).has_value(); }, appStartLimit))
        << "our icon did not come back to the restarted tray";
    ASSERT_EQ(shownPopUps(desk_->connection()), 0);
    click(icon->x, icon->y); // the left button
    ASSERT_TRUE(waitUntil([&] { return shownPopUps(desk_->connection()) == 1; }, appStartLimit))
        << "a left click opened no menu";
    // The menu's last item is "Quit Tavrelin".
    ASSERT_EQ(Session::get().run({"xdotool", "key", "Up", "Return"}), 0);
    EXPECT_EQ(appExit(), 0);
}

TEST_F(X11AppSession, ThePermissionsWindowShowsItsPage) {
    startAndWaitForBars();
    ASSERT_EQ(startAgain({"--permissions"}), 0);
    const uint32_t id = appWindow("Permissions (Tavrelin)");
    ASSERT_NE(id, 0u);
    // What the X server shows in it: dark text on the light page, not an empty window.
    int dark = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto s = desk_->state();
            const auto it = s.clients.find(id);
            if (it == s.clients.end()) return false;
            const Rect r = it->second.clientRect;
            ImageRef picture;
            desk_->screenCapture().captureWindow(id, int(r.width), int(r.height), {},
                                                 [&](ImageRef img) { picture = img; });
            dark = 0;
            if (picture)
                for (uint32_t p : picture->argb)
                    if (((p >> 16) & 0xff) < 90 && ((p >> 8) & 0xff) < 90 && (p & 0xff) < 90) ++dark;
            return dark > 300;
        },
        appStartLimit))
        << dark << " dark pixels";
    const auto window = desk_->state().clients.at(id);
    EXPECT_EQ(window.clientRect.width, 520);
    EXPECT_GT(window.clientRect.height, 150);
}

/// One line of a process's /proc status in KiB ("VmRSS:" resident now, "VmHWM:" at its peak); -1
/// when it cannot be read.
long statusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

/// Writes the root's desktop count as any client may, past the window manager; puts the count it
/// found back when it goes.
class RootDesktopCount {
  public:
    explicit RootDesktopCount(uint32_t count) : was_(X11Test::cardinalOf(0, "_NET_NUMBER_OF_DESKTOPS")) {
        ok_ = set(count);
    }
    ~RootDesktopCount() {
        if (was_) set(*was_);
    }
    bool ok() const { return ok_; }

  private:
    static bool set(uint32_t count) {
        return Session::get().run({"xprop", "-root", "-f", "_NET_NUMBER_OF_DESKTOPS", "32c", "-set",
                                   "_NET_NUMBER_OF_DESKTOPS", std::to_string(count)}) == 0;
    }
    std::optional<uint32_t> was_;
    bool ok_ = false;
};

TEST_F(X11AppSession, AMillionDesktopsWrittenOnTheRootCostLittleAndTheAppStillAnswers) {
    startAndWaitForBars();
    ASSERT_EQ(startAgain({"--settings"}), 0);
    ASSERT_NE(appWindow("General (Tavrelin Settings)"), 0u);
    // The peak is measured from here on.
    std::ofstream("/proc/" + std::to_string(app_) + "/clear_refs") << "5";
    const long before = statusKiB(app_, "VmRSS:");
    ASSERT_GT(before, 0);
    const RootDesktopCount hostile(1000000);
    ASSERT_TRUE(hostile.ok());
    ASSERT_TRUE(waitUntil([&] { return desk_->state().desktopCount != 2; })) << "the count was not seen";
    // The loop is free for the bus: the command is handed over and carried out.
    EXPECT_EQ(startAgain({"--about"}), 0);
    EXPECT_NE(appWindow("About Tavrelin"), 0u);
    const long grown = statusKiB(app_, "VmHWM:") - before;
    EXPECT_LT(grown, 100 * 1024) << "the app grew by " << grown / 1024 << " MB";
}

TEST_F(X11AppSession, AnXServerWithoutAWindowManagerGetsTheExplanation) {
    const std::string bare = Session::get().startBareServer();
    ASSERT_FALSE(bare.empty());
    app_ = Session::get().spawn(
        {"env", "-u", "TAVRELIN_DESKTOP", "DISPLAY=" + bare, "QT_QPA_PLATFORM=xcb", TAVRELIN_APP_BINARY});
    xcb_connection_t* c = xcb_connect(bare.c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto named = [&](const std::string& name) {
        int n = 0;
        for (xcb_window_t w : windowsBelow(c, root))
            if (windowName(c, w) == name && isViewable(c, w)) ++n;
        return n;
    };
    const bool explained = waitUntil([&] { return named("Tavrelin") == 1; }, appStartLimit);
    const int bars = named("Tavrelin Bar"), world = named("Tavrelin \u2013 simulated desktop");
    xcb_disconnect(c);
    ASSERT_TRUE(explained) << "no explanation shown";
    EXPECT_EQ(bars, 0) << "no bars of a simulated world";
    EXPECT_EQ(world, 0);
    // Its Quit button is the default one; the app ends with the window.
    // No window manager gives it the keyboard: the test does, then presses Return.
    ASSERT_EQ(Session::get().run({"env", "DISPLAY=" + bare, "xdotool", "search", "--onlyvisible", "--name",
                                  "^Tavrelin$", "windowfocus"}),
              0);
    ASSERT_EQ(Session::get().run({"env", "DISPLAY=" + bare, "xdotool", "key", "Return"}), 0);
    const int status = Session::get().waitForExit(app_, appStartLimit);
    EXPECT_EQ(status, 1);
    if (status != -1) app_ = -1;
}

} // namespace

// The X server going away ends the app from inside its event loop (Qt's xcb plugin calls exit()),
// so the flush after the loop never runs: what the app changed just before is on disk all the same.
TEST(ProcessEntry, AChangeMadeJustBeforeTheXServerDiesIsOnDiskAfter) {
    if (!std::filesystem::exists(TAVRELIN_APP_BINARY)) GTEST_SKIP() << "no app at " << TAVRELIN_APP_BINARY;
    if (Session::get().run({"sh", "-c", "command -v Xvfb"}) != 0) GTEST_SKIP() << "Xvfb is missing";
    TestSupport::TempDir dir;
    const auto file = dir / "config/tavrelin/com.tavrelin.app.json";
    PlistValue::Dictionary settings{
        {"setupCompleted", true}, {"onboardingCompleted", true}, {"iconSize", 60}};
    // Notes of another version, kept as they are: a few megabytes, so that writing the settings
    // takes long enough that the server's end comes while the write is on its way, every time.
    PlistValue::Array notes;
    for (int i = 0; i < 40000; ++i)
        notes.emplace_back("note " + std::to_string(i) + ": " + std::string(100, 'x'));
    settings["notes"] = PlistValue(std::move(notes));
    // The file is damaged and its last good generation is kept: the start writes the settings anew.
    TestSupport::writeFile(file, R"({"setupCompleted": tr)");
    TestSupport::writeFile(file.string() + ".last-good", PlistJson::encodeDomain(settings));

    // A server of its own, so that its end takes no other test's windows with it.
    TestSupport::ChildProcess server(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
    // It names its display on a line of its own, among whatever else it says.
    std::string display;
    while (display.empty() && server.waitForOutput("\n", 60)) {
        std::istringstream lines(server.output());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                display = ":" + line;
    }
    ASSERT_FALSE(display.empty()) << server.output();
    TestSupport::ChildProcess app({TAVRELIN_APP_BINARY}, {{"DISPLAY", display},
                                                          {"QT_QPA_PLATFORM", "xcb"},
                                                          {"TAVRELIN_DESKTOP", "sim"},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()},
                                                          {"TAVRELIN_SIM_VIEW", std::nullopt}});
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(app.waitForOutput("loaded the last good generation", 120)) << app.output();
    // Connected to the server by now: its first log line comes after the application object.
    ::kill(server.pid(), SIGKILL);
    const auto end = app.end(120);
    ASSERT_FALSE(end.timedOut) << "the app outlived its X server: " << app.output();
    EXPECT_TRUE(WIFEXITED(end.status)) << "status " << end.status << "\n" << app.output();
    const std::string text = TestSupport::readFile(file);
    const auto read = PlistJson::decodeDomain(text);
    ASSERT_TRUE(read.has_value()) << "the settings file holds " << text.size() << " bytes that do not read";
    for (const auto& [key, value] : settings)
        EXPECT_TRUE(read->count(key) && read->at(key) == value) << key;
}

} // namespace X11EndToEndTestFile
