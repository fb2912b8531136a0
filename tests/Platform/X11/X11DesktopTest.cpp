#include "Platform/X11/X11Desktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Actions/RecentFilesRules.h"
#include "Engine/Sensing/BadgeMonitor.h"
#include <QUrl>

#include "Platform/PanelHost.h"
#include "Platform/Posix/OsRelease.h"
#include "Platform/Posix/XdgAutostartLoginItems.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/XbelRecentDocuments.h"
#include "TestSupport.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11DesktopTestFile {

using namespace Platform;
using X11Test::Session;
using X11Test::waitUntil;

namespace {

const PlistValue* field(const PlistValue& entry, const char* key) {
    const auto* d = entry.asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

std::string titleOf(const PlistValue& entry) {
    const auto* v = field(entry, WindowKey::name);
    return v && v->asString() ? *v->asString() : std::string();
}

bool flagOf(const PlistValue& entry, const char* key) {
    const auto* v = field(entry, key);
    return v && v->asBool() == true;
}

int64_t numberOf(const PlistValue& entry, const char* key) {
    const auto* v = field(entry, key);
    return v && v->asNumber() ? static_cast<int64_t>(*v->asNumber()) : -1;
}

} // namespace

/// A desktop on the private server, started, with the clients it was shown. Outside the unnamed
/// namespace, as the tests derived from it further down are.
class X11Desktop : public X11Test::DesktopFixture {
  protected:
    pid_t xterm(const std::string& title, const std::string& geometry, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{"xterm", "-title", title, "-geometry", geometry};
        argv.insert(argv.end(), extra.begin(), extra.end());
        const pid_t pid = Session::get().spawn(argv);
        clients_.push_back(pid);
        return pid;
    }

    /// The window-list entries of windows titled with `prefix`, front to back.
    std::vector<PlistValue> entries(const std::string& prefix,
                                    uint32_t options = WindowListOption::allWindows) {
        std::vector<PlistValue> out;
        const PlistValue list = desk_->windowServer().windowList(options);
        if (const auto* a = list.asArray())
            for (const auto& e : *a)
                if (titleOf(e).rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    uint32_t waitForWindow(const std::string& title) {
        uint32_t id = 0;
        waitUntil([&] {
            for (const auto& e : entries(title))
                if (titleOf(e) == title && flagOf(e, WindowKey::isOnScreen))
                    id = static_cast<uint32_t>(numberOf(e, WindowKey::number));
            return id != 0;
        });
        return id;
    }

    /// Launches the entry at `path` as a pick of its icon would and waits for the answer: the process
    /// started, or none and, in `error`, why.
    std::optional<int32_t> launch(const std::string& path, std::string* error) {
        struct Answer {
            bool came = false;
            std::optional<int32_t> pid;
            std::string error;
        };
        // Shared with the completion, which may come after a wait that gave up.
        const auto answer = std::make_shared<Answer>();
        desk_->workspace().launchApplication(path, [answer](std::optional<int32_t> p, const std::string& e) {
            *answer = {true, p, e};
        });
        *error = waitUntil([&] { return answer->came; }) ? answer->error : "no answer";
        return answer->pid;
    }

    /// Two xterms titled `first` and `second`, side by side, whose windows go to `a` and `b`: one app
    /// of two processes, whose key this answers (0 when they did not come or were not gathered).
    int32_t twoXtermsOfOneApp(const std::string& first, const std::string& second, uint32_t& a, uint32_t& b) {
        xterm(first, "40x10+100+100");
        a = waitForWindow(first);
        xterm(second, "40x10+500+100");
        b = waitForWindow(second);
        return a && b ? keyOfOneApp(a, b) : 0;
    }
    /// Waits until the window manager has carried out every request sent so far: it has answered one
    /// sent after them, a move of `window`.
    void waitForEarlierRequests(uint32_t window) {
        const double at = desk_->state().clients.at(window).clientRect.x;
        const int to = at > 300 ? 160 : 400;
        ASSERT_TRUE(
            X11Test::askUntil({"xdotool", "windowmove", std::to_string(window), std::to_string(to), "120"},
                              [&] { return desk_->state().clients.at(window).clientRect.x != at; }));
    }
    /// The key of the one app that windows `a` and `b` of two processes make, once the desktop has
    /// gathered them; 0 when it did not.
    int32_t keyOfOneApp(uint32_t a, uint32_t b) {
        auto& ws = desk_->workspace();
        const auto keyOf = [&](uint32_t window) -> int32_t {
            const auto state = desk_->state(); // a copy: what is found in it stays while it does
            const auto client = state.clients.find(window);
            if (client == state.clients.end()) return 0;
            const auto app = ws.runningApplication(client->second.pid);
            return app ? app->pid : 0;
        };
        if (!waitUntil([&] { return keyOf(a) != 0 && keyOf(a) == keyOf(b); })) return 0;
        return keyOf(a);
    }

    bool isOnScreen(uint32_t id) {
        for (const auto& e : entries("", WindowListOption::onScreenOnly))
            if (numberOf(e, WindowKey::number) == id) return true;
        return false;
    }
};

namespace {

TEST_F(X11Desktop, AWindowThatComesAndGoesCostsAsFewRequestsAmongManyWindows) {
    // Bare windows of a client of the test's own, which the window manager frames and lists.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto open = [&] {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 10, 10, 60, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    };
    const auto listed = [&] { return desk_->state().clients.size(); };
    // The fewest requests our desktop sent while one window came, was listed, went and was unlisted,
    // over `rounds` rounds: how the server's events happen to batch changes a round's count on a busy
    // machine, never its least.
    const auto churnCost = [&](int rounds) -> long {
        const size_t base = listed();
        long least = -1;
        for (int i = 0; i < rounds; ++i) {
            const uint32_t start = desk_->connection().requestsSent();
            const xcb_window_t w = open();
            if (!waitUntil([&] { return listed() == base + 1; })) return -1;
            xcb_destroy_window(c, w);
            xcb_flush(c);
            if (!waitUntil([&] { return listed() == base; })) return -1;
            const long cost = static_cast<long>(desk_->connection().requestsSent() - start);
            least = least < 0 ? cost : std::min(least, cost);
        }
        return least;
    };
    // Each round waits for the window manager to list a window mapped after everything before it, so a
    // first round uncounted lets what came before be done with.
    ASSERT_GE(churnCost(1), 0);
    const long few = churnCost(5);
    ASSERT_GT(few, 0);
    const size_t before = listed();
    constexpr int many = 150;
    for (int i = 0; i < many; ++i)
        open();
    ASSERT_TRUE(waitUntil([&] { return listed() == before + many; }))
        << listed() << " windows known, " << desk_->state().stacking.size() << " listed, " << before + many
        << " wanted";
    ASSERT_GE(churnCost(1), 0);
    const long amongMany = churnCost(5);
    EXPECT_GT(amongMany, 0);
    // A request for each window known would add `many`; the batching of events adds a few at most.
    EXPECT_LT(amongMany - few, many / 3)
        << few << " requests beside no other window, " << amongMany << " beside " << many;
}

TEST_F(X11Desktop, DisplaysComeFromTheRandRMonitorsWithStableUUIDs) {
    // Bounds, screens and the UUIDs' form are the window server's contract (WindowServerContract).
    auto& ws = desk_->windowServer();
    const auto ids = ws.activeDisplays();
    // The server's own monitor covering both is no display.
    ASSERT_EQ(ids.size(), 2u);
    const auto u0 = ws.displayUUID(ids[0]), u1 = ws.displayUUID(ids[1]);
    ASSERT_TRUE(u0 && u1);

    // Another start on the same displays names them alike, so stored bar keys still match.
    X11::X11Desktop again(*loop_);
    again.start();
    EXPECT_EQ(again.windowServer().activeDisplays(), ids);
    EXPECT_EQ(again.windowServer().displayUUID(ids[0]), u0);
    EXPECT_EQ(again.windowServer().displayUUID(ids[1]), u1);
}

TEST_F(X11Desktop, AManagerWhoseCheckWindowGoesIsNoLongerTrusted) {
    // A stand-in manager: a check window of the test's own that names itself, named on the root in
    // place of the real manager's, as a manager that took over would.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto& x = desk_->connection();
    using X11::Atom;
    const auto real = x.cardinals(root, x.atom(Atom::netSupportingWMCheck));
    ASSERT_TRUE(real && !real->empty());
    const std::string realName = desk_->state().wmName;
    const auto name = [&](xcb_window_t on, uint32_t check) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, x.atom(Atom::netSupportingWMCheck), XCB_ATOM_WINDOW,
                            32, 1, &check);
        xcb_flush(c);
    };
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char standIn[] = "tav-stand-in";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, x.atom(Atom::netWMName), x.atom(Atom::utf8String), 8,
                        sizeof standIn - 1, standIn);
    name(check, check);
    name(root, check);
    EXPECT_TRUE(waitUntil([&] { return desk_->state().wmName == standIn; })) << desk_->state().wmName;
    EXPECT_TRUE(desk_->state().wmCompliant);
    // It ends without a word on the root: its check window going is what tells.
    xcb_destroy_window(c, check);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return !desk_->state().wmCompliant; }));
    EXPECT_FALSE(desk_->accessibility().isProcessTrusted());
    // The real one named again is trusted again.
    name(root, real->front());
    EXPECT_TRUE(waitUntil([&] { return desk_->state().wmCompliant && desk_->state().wmName == realName; }));
}

TEST_F(X11Desktop, AClientMappedBeforeItsFrameShowsOnceTheFrameIsMapped) {
    // A manager maps a client inside its frame and the frame a moment later: read between the two,
    // the client is mapped but not viewable. The test is that manager, on a server of its own.
    const std::string bare = Session::get().startBareServer();
    ASSERT_FALSE(bare.empty());
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> manager(
        xcb_connect(bare.c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = manager.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto atom = [&](const char* name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(r);
        return a;
    };
    const auto put = [&](xcb_window_t on, const char* name, xcb_atom_t type, std::vector<uint32_t> values) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, atom(name), type, 32, uint32_t(values.size()),
                            values.data());
    };
    const xcb_window_t check = xcb_generate_id(c), frame = xcb_generate_id(c), client = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, root, 100, 80, 300, 220, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, client, frame, 4, 20, 292, 196, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    put(check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
    put(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
    put(root, "_NET_SUPPORTED", XCB_ATOM_ATOM,
        {atom("_NET_CLIENT_LIST_STACKING"), atom("_NET_ACTIVE_WINDOW"), atom("_NET_WM_STATE_HIDDEN")});
    put(root, "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {1});
    put(root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {0});
    put(client, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, {0});
    put(root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, {client});
    xcb_map_window(c, client);
    xcb_flush(c);

    X11::X11Desktop there(*loop_, bare);
    ASSERT_TRUE(there.isUsable()) << there.whyNotUsable();
    there.start();
    const auto viewable = [&]() -> std::optional<bool> {
        const auto s = there.state();
        const auto it = s.clients.find(client);
        if (it == s.clients.end()) return std::nullopt;
        return it->second.viewable;
    };
    ASSERT_TRUE(waitUntil([&] { return viewable().has_value(); }));
    EXPECT_EQ(viewable(), false) << "mapped inside a frame not yet mapped";
    xcb_map_window(c, frame);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return viewable() == true; })) << "the frame's map shows the client";
    xcb_unmap_window(c, frame);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return viewable() == false; })) << "and its unmap hides it";
}

TEST_F(X11Desktop, SwitchingDesktopsChangesBothDisplaysAndPostsOneChange) {
    useTwoDesktops();
    const pid_t pid = xterm("tav-desk", "40x10+100+100");
    (void)pid;
    const uint32_t id = waitForWindow("tav-desk");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitUntil([&] {
        const PlistValue spaces = desk_->windowServer().managedDisplaySpaces();
        const auto* list = spaces.asArray();
        return list && !list->empty() && field((*list)[0], SpacesKey::spaces)->asArray()->size() == 2;
    }));
    int changes = 0;
    auto token = desk_->workspace().notificationCenter().observe(Workspace::activeSpaceDidChange, nullptr,
                                                                 [&](const Notification&) { ++changes; });
    showDesktop(1);
    auto currentUUIDs = [&] {
        std::vector<std::string> out;
        const auto spaces = desk_->windowServer().managedDisplaySpaces();
        for (const auto& display : *spaces.asArray())
            out.push_back(*field(*field(display, SpacesKey::currentSpace), SpacesKey::uuid)->asString());
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return changes >= 1; }));
    EXPECT_EQ(currentUUIDs(), (std::vector<std::string>{"desktop-1", "desktop-1"}));
    EXPECT_FALSE(isOnScreen(id));
    // A later change that is seen proves every event of the switch was handled: still one post.
    const pid_t other = xterm("tav-marker", "20x5+300+300");
    (void)other;
    ASSERT_NE(waitForWindow("tav-marker"), 0u);
    EXPECT_EQ(changes, 1);
    // Space ids differ per display and desktop.
    const auto spaces = desk_->windowServer().managedDisplaySpaces();
    std::set<int64_t> ids;
    for (const auto& display : *spaces.asArray())
        for (const auto& s : *field(display, SpacesKey::spaces)->asArray())
            ids.insert(numberOf(s, SpacesKey::managedSpaceID));
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(X11Desktop, ADesktopCountAnyClientWritesIsBelievedOnlyUpToABound) {
    useTwoDesktops();
    const pid_t pid = xterm("tav-sticky", "20x5+100+100");
    (void)pid;
    const uint32_t sticky = waitForWindow("tav-sticky");
    ASSERT_NE(sticky, 0u);
    ASSERT_TRUE(X11Test::askUntil({"xdotool", "set_desktop_for_window", std::to_string(sticky), "-1"}, [&] {
        const auto s = desk_->state();
        return s.clients.count(sticky) && s.clients.at(sticky).desktop == -1;
    }));
    // A client writes the count on the root past the window manager, then the count it found.
    auto& x = desk_->connection();
    const auto setCount = [&](uint32_t count) {
        xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, x.root(), x.atom(X11::Atom::netNumberOfDesktops),
                            XCB_ATOM_CARDINAL, 32, 1, &count);
        x.flush();
    };
    const auto spacesOf = [&](size_t display) {
        const PlistValue spaces = desk_->windowServer().managedDisplaySpaces();
        const auto* list = spaces.asArray();
        return list && list->size() > display ? field((*list)[display], SpacesKey::spaces)->asArray()->size()
                                              : size_t(0);
    };
    const auto bound = static_cast<size_t>(X11::X11Desktop::maxDesktops);
    const uint32_t counts[] = {100000, 0xffffffffu};
    for (const uint32_t count : counts) {
        SCOPED_TRACE(count);
        setCount(count);
        ASSERT_TRUE(waitUntil([&] { return desk_->state().desktopCount != 2; }));
        EXPECT_EQ(desk_->state().desktopCount, X11::X11Desktop::maxDesktops);
        EXPECT_EQ(spacesOf(0), bound);
        EXPECT_EQ(spacesOf(1), bound);
        // A window on every desktop is in each Space of its display once.
        const PlistValue ids = desk_->windowServer().spacesForWindows({sticky, sticky}, allSpacesMask);
        ASSERT_TRUE(ids.asArray());
        std::set<int64_t> distinct;
        for (const auto& id : *ids.asArray())
            distinct.insert(*id.asInteger());
        EXPECT_EQ(ids.asArray()->size(), bound);
        EXPECT_EQ(distinct.size(), bound);
        setCount(2);
        ASSERT_TRUE(waitUntil([&] { return desk_->state().desktopCount == 2; }));
        EXPECT_EQ(spacesOf(0), 2u);
    }
}

TEST_F(X11Desktop, EachDisplaysVisibleFrameLeavesOutTheRoomKeptByWindowsOnIt) {
    // Panels of a client of the test's own: a dock the window manager lists, or a window outside its
    // listing as a manager's own taskbar is, whose room the manager puts in the work area itself.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto& x = desk_->connection();
    using X11::Atom;
    const auto workarea = x.atom(Atom::netWorkarea);
    const auto areaWas = desk_->connection().cardinals(root, workarea);
    struct Row {
        const char* name;
        bool listed;
        /// The frames it sits in, outside the listing.
        int frames;
        Rect window; // root coordinates
        std::vector<uint32_t> partial, plain;
        Rect left, right; // the visible frames, y up
        /// Where the panel moves next, and the frames then.
        Rect movedTo, leftThen, rightThen;
    };
    constexpr double w = Session::monitorWidth, h = Session::monitorHeight;
    const Rect wholeLeft{0, 0, w, h}, wholeRight{w, 0, w, h};
    const Row rows[] = {
        {"a taskbar on the left monitor naming the whole bottom edge",
         true,
         0,
         {0, h - 26, w, 26},
         {},
         {0, 0, 0, 26},
         {0, 26, w, h - 26},
         wholeRight,
         {w, h - 26, w, 26},
         wholeLeft,
         {w, 26, w, h - 26}},
        {"a panel along the top of the right monitor",
         true,
         0,
         {w, 0, w, 30},
         {0, 0, 30, 0, 0, 0, 0, 0, uint32_t(w), uint32_t(2 * w - 1), 0, 0},
         {},
         wholeLeft,
         {w, 0, w, h - 30},
         {w, 0, w, 30},
         wholeLeft,
         {w, 0, w, h - 30}},
        {"the manager's own taskbar, outside its listing",
         false,
         0,
         {0, h - 26, w, 26},
         {},
         {0, 0, 0, 26},
         {0, 26, w, h - 26},
         wholeRight,
         {w, h - 26, w, 26},
         wholeLeft,
         {w, 26, w, h - 26}},
        {"the manager's own taskbar, two frames deep",
         false,
         2,
         {0, h - 26, w, 26},
         {},
         {0, 0, 0, 26},
         {0, 26, w, h - 26},
         wholeRight,
         {w, h - 26, w, 26},
         wholeLeft,
         {w, 26, w, h - 26}},
        // Room beyond what a bar needs is not believed: openbox caps it at half the screen in its
        // work area, and the visible frame is what that leaves of the monitor. Moved to the other
        // monitor, it keeps no room: the stretch it names is on this one.
        {"a dock claiming 1,000 of the left monitor's 1,024 rows",
         true,
         0,
         {0, h - 1000, w, 1000},
         {0, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, uint32_t(w) - 1},
         {},
         {0, h / 2, w, h / 2},
         wholeRight,
         {w, h - 1000, w, 1000},
         wholeLeft,
         wholeRight},
    };
    const auto frames = [&] {
        std::vector<Rect> out;
        for (const auto& screen : desk_->screens().screens())
            out.push_back(screen.visibleFrame);
        return out;
    };
    const auto framesText = [&] {
        std::ostringstream out;
        for (const Rect& r : frames())
            out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ") ";
        return out.str();
    };
    int changes = 0;
    auto token = desk_->screens().notificationCenter().observe(Screens::didChangeScreenParameters, nullptr,
                                                               [&](const Notification&) { ++changes; });
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(frames(), (std::vector<Rect>{wholeLeft, wholeRight})) << framesText();
        // The outermost window stands where the panel does; the frames within it and the panel fill it.
        const uint32_t unlisted = r.listed ? 0 : 1;
        xcb_window_t parent = root, outermost = 0, panel = 0;
        for (int level = 0; level <= r.frames; ++level) {
            const xcb_window_t made = xcb_generate_id(c);
            const bool top = parent == root;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, made, parent, top ? int16_t(r.window.x) : int16_t(0),
                              top ? int16_t(r.window.y) : int16_t(0), uint16_t(r.window.width),
                              uint16_t(r.window.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &unlisted);
            if (level < r.frames) xcb_map_window(c, made);
            if (top) outermost = made;
            parent = panel = made;
        }
        const uint32_t dock = x.atom(Atom::netWMWindowTypeDock);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, x.atom(Atom::netWMWindowType), XCB_ATOM_ATOM, 32,
                            1, &dock);
        if (!r.partial.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, x.atom(Atom::netWMStrutPartial),
                                XCB_ATOM_CARDINAL, 32, 12, r.partial.data());
        if (!r.plain.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, x.atom(Atom::netWMStrut), XCB_ATOM_CARDINAL,
                                32, 4, r.plain.data());
        // Where it asks to stand is where the user asked it to (USPosition), so the manager keeps it there.
        uint32_t hints[18] = {1, uint32_t(r.window.x), uint32_t(r.window.y)};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                            32, 18, hints);
        xcb_map_window(c, panel);
        // Outside the listing the manager keeps no room for it: the work area is written as the
        // manager of such a panel writes it, one rectangle over both monitors.
        const auto writeArea = [&](uint32_t bottom) {
            std::vector<uint32_t> area;
            for (int d = 0; d < 4; ++d)
                area.insert(area.end(), {0, 0, uint32_t(2 * w), uint32_t(h) - bottom});
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, workarea, XCB_ATOM_CARDINAL, 32,
                                uint32_t(area.size()), area.data());
        };
        if (!r.listed) writeArea(26);
        xcb_flush(c);
        const int changesBefore = changes;
        EXPECT_TRUE(waitUntil([&] {
            return frames() == std::vector<Rect>{r.left, r.right};
        })) << framesText();
        EXPECT_GT(changes, changesBefore);

        // The panel moves to the other monitor, and its room with it.
        const uint32_t to[] = {uint32_t(r.movedTo.x), uint32_t(r.movedTo.y)};
        xcb_configure_window(c, outermost, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
        xcb_flush(c);
        EXPECT_TRUE(waitUntil([&] {
            return frames() == std::vector<Rect>{r.leftThen, r.rightThen};
        })) << framesText();

        // Gone, it keeps no room.
        xcb_destroy_window(c, outermost);
        if (!r.listed && areaWas)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, workarea, XCB_ATOM_CARDINAL, 32,
                                uint32_t(areaWas->size()), areaWas->data());
        xcb_flush(c);
        EXPECT_TRUE(waitUntil([&] {
            return frames() == std::vector<Rect>{wholeLeft, wholeRight};
        })) << framesText();
    }
}

TEST_F(X11Desktop, AStampChangesWithItsWindowsEntryAndEveryStampWithWhatAllEntriesShare) {
    // Two processes of one app; and a window of an app of its own.
    const pid_t first = xterm("tav-stamp-first", "20x5+50+60");
    const uint32_t a = waitForWindow("tav-stamp-first");
    const pid_t second = xterm("tav-stamp-second", "20x5+300+60");
    const uint32_t b = waitForWindow("tav-stamp-second");
    std::vector<std::string> own = Session::xtermOfItsOwn("tav-stamp-moved");
    own.insert(own.end(), {"-title", "tav-stamp-moved", "-geometry", "20x5+550+60"});
    desk_->rescanEntries();
    clients_.push_back(Session::get().spawn(own));
    const uint32_t moved = waitForWindow("tav-stamp-moved");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(moved, 0u);
    auto& ws = desk_->windowServer();
    int32_t key = 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto one = desk_->workspace().runningApplication(first);
        const auto two = desk_->workspace().runningApplication(second);
        key = one ? one->pid : 0;
        return one && two && one->pid == two->pid;
    }));
    // What a reader holds: the stamps and entries it was given.
    std::map<uint32_t, std::pair<uint64_t, PlistValue>> held;
    const auto read = [&] {
        std::set<uint32_t> given;
        const auto update = ws.windowListUpdate(WindowListOption::allWindows, [&](const WindowStamp& s) {
            const auto it = held.find(s.window);
            return it != held.end() && it->second.first == s.revision;
        });
        if (!update) return given;
        for (const auto& [index, entry] : update->entries) {
            const WindowStamp& s = update->windows[index];
            held[s.window] = {s.revision, entry};
            given.insert(s.window);
        }
        return given;
    };
    const auto frameX = [&](uint32_t id) -> int64_t {
        for (const auto& e : entries("tav-stamp-"))
            if (numberOf(e, WindowKey::number) == id)
                return numberOf(*field(e, WindowKey::bounds), BoundsKey::x);
        return -1;
    };
    const auto fresh = [&](uint32_t id) {
        for (const auto& e : entries("tav-stamp-"))
            if (numberOf(e, WindowKey::number) == id) return e;
        return PlistValue();
    };
    ASSERT_TRUE(read().count(a));
    EXPECT_TRUE(read().empty()) << "nothing changed, nothing is given anew";

    // A window that moves is stamped anew; the others keep their stamps.
    const int64_t wasX = frameX(moved);
    ASSERT_TRUE(X11Test::askUntil({"xdotool", "windowmove", std::to_string(moved), "700", "200"},
                                  [&] { return frameX(moved) != wasX; }));
    const auto afterMove = read();
    EXPECT_TRUE(afterMove.count(moved));
    EXPECT_FALSE(afterMove.count(b));
    EXPECT_EQ(held[moved].second, fresh(moved));

    // The first process leaving changes the app's processes: what a reader holds of the window left
    // is its entry as it is now, which still names the app by its key.
    Session::get().kill(first);
    std::erase(clients_, first);
    ASSERT_TRUE(waitUntil([&] { return !desk_->workspace().runningApplication(first); }));
    read();
    EXPECT_EQ(numberOf(held[b].second, WindowKey::ownerPID), key);
    EXPECT_EQ(held[b].second, fresh(b));
}

TEST_F(X11Desktop, ALaunchedDesktopEntryAppearsAsAnAppWithItsNameAndIcon) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    fs::create_directories(data / "icons/hicolor/48x48/apps");
    const std::string entryPath = (data / "applications/tavrelin-probe.desktop").string();
    std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Probe Terminal\n"
                                "Exec=xterm -class TavrelinProbe -title \"tav probe window\" %U\n"
                                "Icon=tavrelin-probe\nStartupWMClass=TavrelinProbe\n";
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(200, 30, 40));
    ASSERT_TRUE(
        icon.save(QString::fromStdString((data / "icons/hicolor/48x48/apps/tavrelin-probe.png").string())));
    desk_->rescanEntries();

    std::vector<RunningApp> launched;
    auto token = desk_->workspace().notificationCenter().observe(
        Workspace::appLaunched, nullptr, [&](const RunningApp& app) { launched.push_back(app); });
    std::string error;
    const std::optional<int32_t> pid = launch(entryPath, &error);
    ASSERT_TRUE(pid) << error;
    clients_.push_back(*pid);
    // The quoted title reached xterm as one argument: no shell split it.
    const uint32_t id = waitForWindow("tav probe window");
    ASSERT_NE(id, 0u);
    const auto app = desk_->workspace().runningApplication(*pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Probe Terminal");
    EXPECT_EQ(app->bundleID, "tavrelin-probe");
    EXPECT_EQ(app->bundlePath, entryPath);
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched.front().pid, app->pid);
    const auto picture = desk_->workspace().appIcon(*pid);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth, 48);
    EXPECT_EQ(picture->argb[24 * 48 + 24], QColor(200, 30, 40).rgba());
    // The window list names the owner by the entry.
    for (const auto& e : entries("tav probe window"))
        EXPECT_EQ(*field(e, WindowKey::ownerName)->asString(), "Probe Terminal");
}

TEST_F(X11Desktop, EveryAppHasOneStableIdEntryBackedOrFromItsClass) {
    // Real clients as a person starts them, none of them through us.
    struct Client {
        std::vector<std::string> argv;
        std::string id;
        std::optional<std::string> entryPath;
    };
    const std::vector<Client> started{
        {{"uxterm", "-title", "tav-id-uxterm"},
         "debian-uxterm",
         "/usr/share/applications/debian-uxterm.desktop"},
        {{"mousepad"}, "org.xfce.mousepad", "/usr/share/applications/org.xfce.mousepad.desktop"},
        {{"xclock"}, "wmclass:XClock", std::nullopt},
    };
    for (const auto& c : started)
        if (!std::filesystem::exists("/usr/bin/" + c.argv.front()))
            GTEST_SKIP() << c.argv.front() << " missing";
    std::vector<pid_t> pids;
    for (const auto& c : started) {
        pids.push_back(Session::get().spawn(c.argv));
        clients_.push_back(pids.back());
    }
    // uxterm is a script that becomes xterm: the same process, so the pid stays.
    auto appOf = [&](size_t i) { return desk_->workspace().runningApplication(pids[i]); };
    ASSERT_TRUE(waitUntil([&] { return appOf(0) && appOf(1) && appOf(2); }));
    for (size_t i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(started[i].argv.front());
        const auto app = appOf(i);
        EXPECT_EQ(app->bundleID, started[i].id);
        EXPECT_EQ(app->bundlePath, started[i].entryPath);
    }
    EXPECT_EQ(appOf(1)->name, "Mousepad");
    EXPECT_EQ(appOf(2)->name, "XClock");
    // A second xclock is the same app.
    const pid_t again = Session::get().spawn({"xclock"});
    clients_.push_back(again);
    ASSERT_TRUE(waitUntil([&] { return desk_->workspace().runningApplication(again).has_value(); }));
    EXPECT_EQ(desk_->workspace().runningApplication(again)->bundleID, "wmclass:XClock");
}

TEST_F(X11Desktop, TheProcessesOfOneAppAreOneAppHoldingAllTheirWindows) {
    std::vector<RunningApp> launched;
    auto token = desk_->workspace().notificationCenter().observe(
        Workspace::appLaunched, nullptr, [&](const RunningApp& app) { launched.push_back(app); });
    // Two xterms, as a person starts them: a process each. They are an app of their own, which
    // xterms that other tests of this process left behind do not join.
    const std::vector<std::string> own = Session::xtermOfItsOwn("tav-group");
    desk_->rescanEntries();
    const std::vector<std::string> ownClass(own.begin() + 1, own.end());
    const pid_t first = xterm("tav-group-first", "40x10+100+100", ownClass);
    const uint32_t a = waitForWindow("tav-group-first");
    const pid_t second = xterm("tav-group-second", "40x10+500+100", ownClass);
    const uint32_t b = waitForWindow("tav-group-second");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    auto& ws = desk_->workspace();
    const auto app = ws.runningApplication(first);
    ASSERT_TRUE(app && app->bundleID);
    // Its key is a number of its own, which no process has.
    const int32_t key = app->pid;
    EXPECT_GE(key, X11::X11App::firstKey);
    // Either process names the app, as its key does; it is listed and was announced once.
    ASSERT_TRUE(ws.runningApplication(second));
    EXPECT_EQ(ws.runningApplication(second)->pid, key);
    ASSERT_TRUE(ws.runningApplication(key));
    EXPECT_EQ(ws.runningApplication(key)->bundleID, app->bundleID);
    const auto apps = ws.runningApplications();
    EXPECT_EQ(std::count_if(apps.begin(), apps.end(),
                            [&](const RunningApp& r) { return r.bundleID == app->bundleID; }),
              1);
    EXPECT_EQ(std::count_if(launched.begin(), launched.end(),
                            [&](const RunningApp& r) { return r.bundleID == app->bundleID; }),
              1);
    // The window list gives both windows to it: its icon, preview and menu read them from there.
    for (const auto& e : entries("tav-group-"))
        EXPECT_EQ(numberOf(e, WindowKey::ownerPID), key) << titleOf(e);
    const auto windows = desk_->accessibility().copyAttribute(AXElement{key, 0}, AXName::windows);
    ASSERT_TRUE(windows.ok());
    ASSERT_TRUE(windows.value.asElements());
    const std::set<uint64_t> listed = [&] {
        std::set<uint64_t> out;
        for (const auto& e : *windows.value.asElements())
            if (e.pid == key) out.insert(e.token);
        return out;
    }();
    EXPECT_EQ(listed, (std::set<uint64_t>{a, b}));
    EXPECT_TRUE(desk_->accessibility().copyAttribute(AXElement{key, b}, AXName::title).ok());
    // Each window is found alone by its number, through the key or either process; a number of none
    // is not.
    for (const uint32_t w : {a, b})
        for (const int32_t p : {key, int32_t(first), int32_t(second)}) {
            const auto found = desk_->accessibility().windowElement(AXElement{p, 0}, w);
            ASSERT_TRUE(found.ok());
            EXPECT_EQ(found.value.asElement(), (AXElement{key, w}));
        }
    EXPECT_EQ(desk_->accessibility().windowElement(AXElement{key, 0}, 0x7fffffff).error, AXError::noValue);

    // Hiding minimizes the windows of both processes; unhiding brings both back.
    ASSERT_TRUE(ws.hide(first));
    EXPECT_TRUE(waitUntil([&] { return !isOnScreen(a) && !isOnScreen(b); }));
    EXPECT_TRUE(ws.runningApplication(second)->isHidden);
    ASSERT_TRUE(ws.unhide(second));
    EXPECT_TRUE(waitUntil([&] { return isOnScreen(a) && isOnScreen(b); }));
}

TEST_F(X11Desktop, AnAppKeepsItsKeyWhileAnyOfItsProcessesLives) {
    std::vector<int32_t> began, ended;
    auto& ws = desk_->workspace();
    auto launchToken = ws.notificationCenter().observe(
        Workspace::appLaunched, nullptr, [&](const RunningApp& app) { began.push_back(app.pid); });
    auto endToken = ws.notificationCenter().observe(Workspace::appTerminated, nullptr,
                                                    [&](const RunningApp& app) { ended.push_back(app.pid); });
    const pid_t first = xterm("tav-keep-first", "40x10+100+100");
    const uint32_t a = waitForWindow("tav-keep-first");
    const pid_t second = xterm("tav-keep-second", "40x10+500+100");
    const uint32_t b = waitForWindow("tav-keep-second");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const auto app = ws.runningApplication(first);
    ASSERT_TRUE(app);
    const int32_t key = app->pid;
    ASSERT_TRUE(waitUntil(
        [&] { return ws.runningApplication(second) && ws.runningApplication(second)->pid == key; }));
    bool exited = false;
    const auto watch = desk_->processExitWatcher().watch(key, [&] { exited = true; });
    ASSERT_TRUE(watch);
    began.clear();

    // Hidden, then the process it began with ends: the same app goes on, hidden, its other window
    // still put away, and nobody hears of an end or a launch.
    ASSERT_TRUE(ws.hide(key));
    ASSERT_TRUE(waitUntil([&] { return !isOnScreen(a) && !isOnScreen(b); }));
    Session::get().kill(first);
    std::erase(clients_, first);
    ASSERT_TRUE(waitUntil([&] { return !ws.runningApplication(first) && !desk_->state().clients.count(a); }));
    const auto left = ws.runningApplication(key);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->bundleID, app->bundleID);
    EXPECT_EQ(left->launchDate, app->launchDate);
    EXPECT_TRUE(left->isHidden);
    EXPECT_EQ(ws.runningApplication(second)->pid, key);
    EXPECT_FALSE(isOnScreen(b));
    EXPECT_TRUE(began.empty());
    EXPECT_TRUE(ended.empty());
    EXPECT_FALSE(exited);
    for (const auto& e : entries("tav-keep-"))
        EXPECT_EQ(numberOf(e, WindowKey::ownerPID), key) << titleOf(e);

    // Showing it by its key brings the window back; a new process joins it.
    ASSERT_TRUE(ws.unhide(key));
    EXPECT_TRUE(waitUntil([&] { return isOnScreen(b); }));
    const pid_t third = xterm("tav-keep-third", "40x10+100+500");
    ASSERT_NE(waitForWindow("tav-keep-third"), 0u);
    EXPECT_EQ(ws.runningApplication(third)->pid, key);
    EXPECT_TRUE(began.empty());

    // Quitting it by its key, though the process it began with is gone, asks every process; the app
    // ends once, with its last process.
    ASSERT_TRUE(ws.terminate(key));
    EXPECT_TRUE(waitUntil([&] { return entries("tav-keep-").empty() && !ws.runningApplication(key); }));
    EXPECT_TRUE(waitUntil([&] { return exited; }));
    EXPECT_EQ(ended, std::vector<int32_t>{key});
    EXPECT_FALSE(ws.runningApplication(second));
    EXPECT_FALSE(ws.runningApplication(third));
    // A key that ended has nothing to wait for.
    EXPECT_FALSE(desk_->processExitWatcher().watch(key, [] {}));
}

TEST_F(X11Desktop, ForceQuittingAnAppEndsEveryProcessItHasLeft) {
    auto& ws = desk_->workspace();
    const pid_t first = xterm("tav-force-first", "40x10+100+100");
    ASSERT_NE(waitForWindow("tav-force-first"), 0u);
    const pid_t second = xterm("tav-force-second", "40x10+500+100");
    const pid_t third = xterm("tav-force-third", "40x10+100+400");
    ASSERT_NE(waitForWindow("tav-force-second"), 0u);
    ASSERT_NE(waitForWindow("tav-force-third"), 0u);
    ASSERT_TRUE(ws.runningApplication(first));
    const int32_t key = ws.runningApplication(first)->pid;
    ASSERT_TRUE(waitUntil([&] {
        const auto two = ws.runningApplication(second), three = ws.runningApplication(third);
        return two && three && two->pid == key && three->pid == key;
    }));
    Session::get().kill(first);
    std::erase(clients_, first);
    ASSERT_TRUE(waitUntil([&] { return !ws.runningApplication(first); }));

    // By the key it had from the start: every process left ends.
    ASSERT_TRUE(ws.forceTerminate(key));
    for (const pid_t p : {second, third}) {
        Session::get().waitForExit(p, X11Test::eventDeadline);
        const bool ended = ::kill(p, 0) != 0;
        EXPECT_TRUE(ended) << "process " << p << " runs on";
        // One still running is stopped when the test ends.
        if (ended) std::erase(clients_, p);
    }
    EXPECT_TRUE(waitUntil([&] { return !ws.runningApplication(key); }));
    EXPECT_TRUE(entries("tav-force-").empty());
}

// Any client may write any process into its window's _NET_WM_PID, and a window may outlive the
// process it named: ending the process a window names could end a stranger and leave the window.
TEST_F(X11Desktop, QuitAndForceQuitEndOnlyTheProcessesTheServerSaysMadeTheAppsWindows) {
    const std::vector<std::string> own = Session::xtermOfItsOwn("tav-lure");
    desk_->rescanEntries();
    const std::vector<std::string> ownClass(own.begin() + 1, own.end());
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const auto& x = desk_->connection();
    using X11::Atom;
    const auto claim = [&](uint32_t w, pid_t pid) {
        const uint32_t value = static_cast<uint32_t>(pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(Atom::netWMPid), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        xcb_flush(c);
    };
    const auto pidOf = [&](uint32_t w) {
        const auto s = desk_->state();
        const auto it = s.clients.find(w);
        return it == s.clients.end() ? 0 : it->second.pid;
    };
    const auto running = [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; };
    auto& ws = desk_->workspace();
    // The process every window here names, which made none of them.
    const pid_t lure = Session::get().spawn({"sleep", "600"});
    clients_.push_back(lure);

    // A window an xterm made: quitting closes it, force quitting kills the xterm; the sleep lives on.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "force quit" : "quit");
        const std::string title = force ? "tav-lure-force" : "tav-lure-quit";
        const pid_t maker = xterm(title, "40x10+100+100", ownClass);
        const uint32_t w = waitForWindow(title);
        ASSERT_NE(w, 0u);
        claim(w, lure);
        ASSERT_TRUE(waitUntil([&] { return pidOf(w) == lure && ws.runningApplication(lure); }));
        const int32_t key = ws.runningApplication(lure)->pid;
        ASSERT_TRUE(force ? ws.forceTerminate(key) : ws.terminate(key));
        int status = 0;
        EXPECT_TRUE(waitUntil([&] { return ::waitpid(maker, &status, WNOHANG) == maker; }))
            << "the xterm that made the window runs on";
        std::erase(clients_, maker);
        EXPECT_EQ(force, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return !desk_->state().clients.count(w); }));
        EXPECT_TRUE(running(lure)) << "the process the window named was ended";
    }

    // A window made by no process that may be ended here (this one's): asked to close, nothing killed.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 10, 10, 60, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char wmClass[] = "tavlurebare\0TavLureBare";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    const uint32_t deleteWindow = x.atom(Atom::wmDeleteWindow);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(Atom::wmProtocols), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    claim(w, lure);
    xcb_map_window(c, w);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil([&] { return pidOf(w) == lure && ws.runningApplication(lure); }));
    EXPECT_TRUE(ws.forceTerminate(ws.runningApplication(lure)->pid));
    bool asked = false;
    EXPECT_TRUE(waitUntil([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                asked = asked || (m->window == w && m->type == x.atom(Atom::wmProtocols) &&
                                  m->data.data32[0] == deleteWindow);
            }
            std::free(e);
        }
        return asked;
    })) << "the window was not asked to close";
    EXPECT_TRUE(running(lure));
    EXPECT_TRUE(desk_->state().clients.count(w));
    xcb_destroy_window(c, w);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return !desk_->state().clients.count(w); }));
}

TEST_F(X11Desktop, UnhidingLeavesMinimizedTheWindowsMinimizedBeforeHiding) {
    // One app of two windows; the person minimized one of them before hiding the app.
    uint32_t shown = 0, putAway = 0;
    const int32_t key = twoXtermsOfOneApp("tav-unhide-shown", "tav-unhide-put-away", shown, putAway);
    ASSERT_NE(key, 0);
    auto& ws = desk_->workspace();
    minimize(putAway);

    ASSERT_TRUE(ws.hide(key));
    ASSERT_TRUE(waitUntil([&] { return !isOnScreen(shown); }));
    ASSERT_TRUE(ws.unhide(key));
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(shown); }));
    // Once every request of the unhiding has been carried out, the window put away before stays put away.
    waitForEarlierRequests(shown);
    EXPECT_FALSE(isOnScreen(putAway));
    EXPECT_TRUE(hasState(putAway, X11::Atom::netWMStateHidden));
}

TEST_F(X11Desktop, RestoringOneMinimizedWindowOfAnAppBringsBackThatWindowAlone) {
    // One app of two windows, both minimized.
    uint32_t one = 0, two = 0;
    const int32_t key = twoXtermsOfOneApp("tav-restore-one", "tav-restore-two", one, two);
    ASSERT_NE(key, 0);
    auto& ws = desk_->workspace();
    auto& ax = desk_->accessibility();
    // Each in turn, whichever the stacking puts first: the bars bring a minimized window back as a
    // card click does, un-minimizing and raising it and bringing its app forward before the window
    // manager has answered any of it.
    for (const auto& [first, second] : {std::pair{one, two}, std::pair{two, one}}) {
        const uint32_t restored = first, left = second; // a lambda takes no binding
        minimize(one);
        minimize(two);
        const AXElement window{key, restored};
        ASSERT_EQ(ax.setAttribute(window, AXName::minimized, AXValue(false)), AXError::success);
        ASSERT_EQ(ax.performAction(window, AXName::raise), AXError::success);
        ASSERT_EQ(ax.setAttribute(window, AXName::main, AXValue(true)), AXError::success);
        ASSERT_TRUE(ws.activate(key, ActivateOption::none));
        ASSERT_TRUE(waitUntil([&] { return isOnScreen(restored); }));
        waitForEarlierRequests(restored);
        EXPECT_FALSE(isOnScreen(left)) << "restoring " << restored << " brought " << left << " back too";
    }
    // Once shown, the window asked back last steers nothing: after the user has brought the other one
    // forward through the window manager, bringing the app back restores the one on top.
    activate(one);
    minimize(one);
    minimize(two);
    ASSERT_TRUE(ws.activate(key, ActivateOption::none));
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(one) || isOnScreen(two); }));
    waitForEarlierRequests(one);
    EXPECT_TRUE(isOnScreen(one)) << "the window asked back before came back in its place";
    EXPECT_FALSE(isOnScreen(two));
}

TEST_F(X11Desktop, AHiddenAppThatShowsANewWindowIsHiddenNoMore) {
    auto& ws = desk_->workspace();
    const pid_t first = xterm("tav-hidden-old", "40x10+100+100");
    const uint32_t old = waitForWindow("tav-hidden-old");
    ASSERT_NE(old, 0u);
    ASSERT_TRUE(ws.runningApplication(first));
    const int32_t key = ws.runningApplication(first)->pid;
    std::vector<int32_t> unhidden;
    auto token = ws.notificationCenter().observe(Workspace::appUnhidden, nullptr,
                                                 [&](const RunningApp& app) { unhidden.push_back(app.pid); });
    ASSERT_TRUE(ws.hide(key));
    ASSERT_TRUE(waitUntil([&] { return !isOnScreen(old); }));
    // Still hidden once the manager has put the window away: only a window that comes counts.
    ASSERT_TRUE(waitUntil([&] { return hasState(old, X11::Atom::netWMStateHidden); }));
    EXPECT_TRUE(ws.runningApplication(key)->isHidden);
    EXPECT_TRUE(unhidden.empty());

    // The app opens a window while hidden: it shows, so the app is hidden no more, and its menu and
    // its Accessibility element say so; the window put away with it stays put away.
    const pid_t second = xterm("tav-hidden-new", "40x10+500+100");
    const uint32_t fresh = waitForWindow("tav-hidden-new");
    ASSERT_NE(fresh, 0u);
    ASSERT_TRUE(waitUntil([&] {
        const auto app = ws.runningApplication(second);
        return app && app->pid == key && !app->isHidden;
    }));
    EXPECT_EQ(unhidden, std::vector<int32_t>{key});
    const auto hidden = desk_->accessibility().copyAttribute(AXElement{key, 0}, AXName::hidden);
    EXPECT_EQ(hidden.value.asBool(), std::optional<bool>(false));
    EXPECT_FALSE(isOnScreen(old));

    // And hiding it again puts the new window away.
    ASSERT_TRUE(ws.hide(key));
    EXPECT_TRUE(waitUntil([&] { return !isOnScreen(fresh); }));
    EXPECT_TRUE(ws.runningApplication(key)->isHidden);
}

TEST_F(X11Desktop, AProcessIsAnAppWhileAnyOfItsWindowsIsAnAppWindow) {
    // Bare windows that a client of the test's own makes for a stand-in process, so their process,
    // types and states are whatever the test writes.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto& x = desk_->connection();
    using X11::Atom;
    const pid_t owner = Session::get().spawn({"sleep", "600"});
    const pid_t other = Session::get().spawn({"sleep", "600"});
    clients_.push_back(owner);
    clients_.push_back(other);
    const auto setAtoms = [&](xcb_window_t w, Atom property, std::vector<uint32_t> atoms) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(property), XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        xcb_flush(c);
    };
    const auto setPid = [&](xcb_window_t w, pid_t pid) {
        const uint32_t value = static_cast<uint32_t>(pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(Atom::netWMPid), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        xcb_flush(c);
    };
    const auto open = [&](int16_t left, std::vector<uint32_t> states) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, left, 10, 60, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char wmClass[] = "tavcount\0TavCount";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        setPid(w, owner);
        setAtoms(w, Atom::netWMWindowType, {x.atom(Atom::netWMWindowTypeNormal)});
        if (!states.empty()) setAtoms(w, Atom::netWMState, states);
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    };
    const auto known = [&](xcb_window_t w) { return desk_->state().clients.count(w) > 0; };
    const auto typeOf = [&](xcb_window_t w) {
        const auto s = desk_->state();
        const auto it = s.clients.find(w);
        return it == s.clients.end() || it->second.types.empty() ? 0u : it->second.types.front();
    };
    const auto pidOf = [&](xcb_window_t w) {
        const auto s = desk_->state();
        const auto it = s.clients.find(w);
        return it == s.clients.end() ? 0 : it->second.pid;
    };
    std::vector<int32_t> ended;
    auto token = desk_->workspace().notificationCenter().observe(
        Workspace::appTerminated, nullptr, [&](const RunningApp& app) { ended.push_back(app.pid); });
    auto& ws = desk_->workspace();

    // The first window listed, a later one, and one the app bar leaves out.
    const xcb_window_t first = open(10, {});
    ASSERT_TRUE(waitUntil([&] { return known(first); }));
    const xcb_window_t later = open(100, {});
    const xcb_window_t skipped = open(200, {x.atom(Atom::netWMStateSkipTaskbar)});
    ASSERT_TRUE(waitUntil([&] { return known(later) && known(skipped) && ws.runningApplication(owner); }));
    const std::string id = ws.runningApplication(owner)->bundleID.value_or("");
    EXPECT_FALSE(id.empty());
    const int32_t firstKey = ws.runningApplication(owner)->pid;

    // The first window going leaves the app as it was, with the later one.
    xcb_destroy_window(c, first);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil([&] { return !known(first); }));
    ASSERT_TRUE(ws.runningApplication(owner));
    EXPECT_EQ(ws.runningApplication(owner)->pid, firstKey);
    EXPECT_EQ(ws.runningApplication(owner)->bundleID.value_or(""), id);
    EXPECT_TRUE(ended.empty());

    // The later one turning into a splash leaves the window taskbars skip: still an app, though no
    // normal one. That one closed too, the app ends; the splash stays listed.
    setAtoms(later, Atom::netWMWindowType, {x.atom(Atom::netWMWindowTypeSplash)});
    ASSERT_TRUE(waitUntil([&] { return typeOf(later) == x.atom(Atom::netWMWindowTypeSplash); }));
    ASSERT_TRUE(ws.runningApplication(owner));
    EXPECT_EQ(ws.runningApplication(owner)->activationPolicy, ActivationPolicy::accessory);
    EXPECT_TRUE(ended.empty());
    xcb_destroy_window(c, skipped);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil([&] { return !known(skipped); }));
    EXPECT_FALSE(ws.runningApplication(owner));
    EXPECT_FALSE(ws.runningApplication(firstKey));
    EXPECT_EQ(ended, std::vector<int32_t>{firstKey});
    EXPECT_TRUE(known(later));

    // An app window again: the app is back, a new one; then the window changes process, and the app
    // with it.
    setAtoms(later, Atom::netWMWindowType, {x.atom(Atom::netWMWindowTypeNormal)});
    ASSERT_TRUE(waitUntil([&] { return ws.runningApplication(owner).has_value(); }));
    const int32_t backKey = ws.runningApplication(owner)->pid;
    EXPECT_NE(backKey, firstKey);
    setPid(later, other);
    ASSERT_TRUE(waitUntil([&] { return pidOf(later) == other; }));
    EXPECT_FALSE(ws.runningApplication(owner));
    ASSERT_TRUE(ws.runningApplication(other));
    const int32_t otherKey = ws.runningApplication(other)->pid;
    EXPECT_NE(otherKey, backKey);

    // Its last app window closed, the process is no app.
    xcb_destroy_window(c, later);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil([&] { return !known(later); }));
    EXPECT_FALSE(ws.runningApplication(other));
    EXPECT_EQ(ended, (std::vector<int32_t>{firstKey, backKey, otherKey}));
}

TEST_F(X11Desktop, AnAppIsANormalOneWhileATaskbarListsAWindowOfItWhateverItsEntrySaysOfMenus) {
    // Bare windows of stand-in processes, and an entry that keeps its app out of the menus.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(folder);
    std::ofstream(folder / "tavunlisted.desktop")
        << "[Desktop Entry]\nType=Application\nName=Unlisted\n"
           "Exec=true\nNoDisplay=true\nStartupWMClass=TavUnlisted\n";
    desk_->rescanEntries();
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto& x = desk_->connection();
    using X11::Atom;
    const uint32_t skipTaskbar = x.atom(Atom::netWMStateSkipTaskbar);
    const auto open = [&](pid_t pid, std::string wmClass, std::vector<uint32_t> states) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 10, 10, 60, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(wmClass.size()), wmClass.data());
        const uint32_t value = static_cast<uint32_t>(pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(Atom::netWMPid), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        if (!states.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(Atom::netWMState), XCB_ATOM_ATOM, 32,
                                uint32_t(states.size()), states.data());
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    };
    struct Row {
        const char* name;
        std::string wmClass;
        std::vector<uint32_t> states;
        ActivationPolicy want;
    };
    const Row rows[] = {
        {"listed by taskbars", std::string("tavlisted\0TavListed\0", 20), {}, ActivationPolicy::regular},
        // Out of the menus is not off the bars: a taskbar lists its window.
        {"its entry kept out of menus",
         std::string("tavunlisted\0TavUnlisted\0", 24),
         {},
         ActivationPolicy::regular},
        {"left out of taskbars",
         std::string("tavskipped\0TavSkipped\0", 22),
         {skipTaskbar},
         ActivationPolicy::accessory},
    };
    auto& ws = desk_->workspace();
    const auto policy = [&](pid_t pid) {
        const auto app = ws.runningApplication(pid);
        return app ? std::optional<ActivationPolicy>(app->activationPolicy) : std::nullopt;
    };
    std::vector<std::pair<pid_t, xcb_window_t>> shown;
    for (const auto& r : rows) {
        const pid_t pid = Session::get().spawn({"sleep", "600"});
        clients_.push_back(pid);
        shown.emplace_back(pid, open(pid, r.wmClass, r.states));
        EXPECT_TRUE(waitUntil([&] { return policy(pid) == r.want; })) << r.name;
    }
    // The entry kept out of the menus is the one its app was matched to.
    ASSERT_TRUE(ws.runningApplication(shown[1].first));
    EXPECT_EQ(ws.runningApplication(shown[1].first)->bundleID, "tavunlisted");
    // The window left out of taskbars let in: a normal app; left out again: an accessory again.
    const pid_t skipper = shown.back().first;
    const xcb_window_t window = shown.back().second;
    const auto setStates = [&](std::vector<uint32_t> states) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.atom(Atom::netWMState), XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
        xcb_flush(c);
    };
    setStates({});
    EXPECT_TRUE(waitUntil([&] { return policy(skipper) == ActivationPolicy::regular; }));
    setStates({skipTaskbar});
    EXPECT_TRUE(waitUntil([&] { return policy(skipper) == ActivationPolicy::accessory; }));
    // Its windows are its own all the same: the app, by its key, lists it and brings it forward.
    ASSERT_TRUE(ws.runningApplication(skipper));
    const int32_t key = ws.runningApplication(skipper)->pid;
    const auto windows = desk_->accessibility().copyAttribute(AXElement{key, 0}, AXName::windows);
    ASSERT_TRUE(windows.ok());
    const auto* list = windows.value.asElements();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<AXElement>{AXElement{key, window}}));
    fs::remove(folder / "tavunlisted.desktop");
}

TEST_F(X11Desktop, AnAppWeLaunchedThatEndsWithoutAWindowEnds) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string entryPath = (data / "applications/tavrelin-brief.desktop").string();
    std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Brief\nExec=sleep 1\n";
    desk_->rescanEntries();
    std::vector<int32_t> began, ended;
    auto launchToken = desk_->workspace().notificationCenter().observe(
        Workspace::appLaunched, nullptr, [&](const RunningApp& app) { began.push_back(app.pid); });
    auto endToken = desk_->workspace().notificationCenter().observe(
        Workspace::appTerminated, nullptr, [&](const RunningApp& app) { ended.push_back(app.pid); });
    std::string error;
    const std::optional<int32_t> pid = launch(entryPath, &error);
    ASSERT_TRUE(pid) << error;
    ASSERT_EQ(began.size(), 1u);
    const int32_t key = began.front();
    const auto app = desk_->workspace().runningApplication(*pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->pid, key);
    EXPECT_TRUE(waitUntil([&] { return !desk_->workspace().runningApplication(*pid); }));
    EXPECT_FALSE(desk_->workspace().runningApplication(key));
    EXPECT_EQ(ended, std::vector<int32_t>{key});
    const auto apps = desk_->workspace().runningApplications();
    EXPECT_TRUE(std::none_of(apps.begin(), apps.end(), [&](const RunningApp& a) { return a.pid == key; }));
    fs::remove(entryPath);
}

TEST_F(X11Desktop, QuittingAnAppAsksAProcessOfItThatHasNoWindowTooAndForceQuittingEndsIt) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string entryPath = (data / "applications/tavrelin-windowless.desktop").string();
    struct Row {
        const char* name;
        std::string exec;
        bool force;
    };
    const Row rows[] = {
        {"quit", "sleep 600", false},
        // Deaf to the request to end: only the kill ends it.
        {"force quit", "sh -c \"trap '' TERM; exec sleep 601\"", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Windowless\nExec=" << r.exec
                                 << "\n";
        desk_->rescanEntries();
        std::string error;
        const std::optional<int32_t> pid = launch(entryPath, &error);
        ASSERT_TRUE(pid) << error;
        const auto app = desk_->workspace().runningApplication(*pid);
        ASSERT_TRUE(app);
        // No window to close: the process, ours, is asked to end or killed.
        ASSERT_TRUE(r.force ? desk_->workspace().forceTerminate(app->pid)
                            : desk_->workspace().terminate(app->pid));
        EXPECT_TRUE(waitUntil([&] { return !desk_->workspace().runningApplication(app->pid); }));
        if (desk_->workspace().runningApplication(*pid)) ::kill(*pid, SIGKILL);
    }
    fs::remove(entryPath);
}

TEST_F(X11Desktop, AnAppStartsInItsEntrysFolderElseHomeWithoutTavrelinsOwnVariables) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    TestSupport::ScopedEnv home("HOME", (dir / "home").c_str());
    TestSupport::ScopedEnv own("TAVRELIN_PROBE", "ours");
    TestSupport::ScopedEnv qpa("QT_QPA_PLATFORM", "offscreen");
    TestSupport::ScopedEnv kept("TAV_KEPT", "theirs");
    // Tavrelin's own folder, as the shell that started it left it.
    TestSupport::ScopedEnv pwd("PWD", (dir / "tavrelin").c_str());
    TestSupport::ScopedEnv oldPwd("OLDPWD", (dir / "before").c_str());
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    struct Row {
        const char* name;
        std::string entry;
        fs::path want;
    };
    const std::vector<Row> rows{
        {"no Path=", "Exec=sleep 600\n", dir / "home"},
        {"Path=", "Exec=sleep 601\nPath=" + (dir / "work").string() + "\n", dir / "work"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string entryPath = (data / "applications/tav-cwd.desktop").string();
        std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Cwd\n" << r.entry;
        std::string error;
        const std::optional<int32_t> pid = launch(entryPath, &error);
        ASSERT_TRUE(pid) << error;
        clients_.push_back(*pid);
        const std::string proc = "/proc/" + std::to_string(*pid);
        EXPECT_EQ(fs::read_symlink(proc + "/cwd"), r.want);
        std::ifstream in(proc + "/environ", std::ios::binary);
        std::set<std::string> environment;
        for (std::string e; std::getline(in, e, '\0');)
            environment.insert(e);
        EXPECT_TRUE(environment.count("TAV_KEPT=theirs"));
        EXPECT_TRUE(environment.count("HOME=" + (dir / "home").string()));
        EXPECT_TRUE(environment.count("PWD=" + r.want.string())) << "PWD names the folder it starts in";
        for (const auto& e : environment)
            EXPECT_FALSE(e.starts_with("TAVRELIN_") || e.starts_with("QT_QPA_PLATFORM=") ||
                         e == "PWD=" + (dir / "tavrelin").string() || e.starts_with("OLDPWD="))
                << e;
        Session::get().kill(*pid);
        std::erase(clients_, *pid);
        // The next row's entry has the same path: this one is not running any longer.
        ASSERT_TRUE(waitUntil([&] { return !desk_->workspace().runningApplication(*pid); }));
    }
}

TEST_F(X11Desktop, TheHotKeyFiresOnAKeyPress) {
    std::vector<HotKeyID> pressed;
    desk_->hotKeys().installHandlerOnce([&](const HotKeyEvent& e) {
        if (e.id) pressed.push_back(*e.id);
        return HotKeys::noError;
    });
    const HotKeyID id{fourCharCode("TAVR"), 7};
    // Control-Option-T, as stored: the key at T's place with the Control and Option bits.
    const auto reg = desk_->hotKeys().registerHotKey(0x11, 0x1000 | 0x800, id);
    ASSERT_EQ(reg.status, HotKeys::noError);
    EXPECT_EQ(desk_->hotKeys().registerHotKey(0x11, 0x1000 | 0x800, id).status, HotKeys::hotKeyExists);
    {
        // Another client holding the combination: the server refuses the grab.
        X11::X11Desktop other(*loop_);
        other.start();
        EXPECT_EQ(other.hotKeys().registerHotKey(0x11, 0x1000 | 0x800, id).status, HotKeys::hotKeyExists);
        EXPECT_EQ(other.hotKeys().registerHotKey(0x11, 0x1000, id).status, HotKeys::noError);
    }
    ASSERT_EQ(Session::get().run({"xdotool", "key", "ctrl+alt+t"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed.front(), id);
    // Caps Lock on: still the same hot key.
    ASSERT_EQ(Session::get().run({"xdotool", "keydown", "Caps_Lock", "keyup", "Caps_Lock"}), 0);
    ASSERT_EQ(Session::get().run({"xdotool", "key", "ctrl+alt+t"}), 0);
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 2; }));
    ASSERT_EQ(Session::get().run({"xdotool", "keydown", "Caps_Lock", "keyup", "Caps_Lock"}), 0);

    ASSERT_EQ(desk_->hotKeys().unregisterHotKey(reg.ref), HotKeys::noError);
    EXPECT_EQ(desk_->hotKeys().unregisterHotKey(reg.ref), HotKeys::invalidRegistration);
}

TEST_F(X11Desktop, AThumbnailOfAShownXtermHasItsSizeAndIsNotBlank) {
    xterm("tav-thumb", "40x10+200+200", {"-bg", "#203060", "-fg", "#f0f0f0"});
    const uint32_t id = waitForWindow("tav-thumb");
    ASSERT_NE(id, 0u);
    ImageRef picture;
    bool answered = false;
    // The first frames may not be drawn yet: ask until the picture shows more than one colour.
    auto colours = [](const ImageRef& img) {
        std::set<uint32_t> seen;
        if (img)
            for (uint32_t p : img->argb)
                seen.insert(p);
        return seen.size();
    };
    ASSERT_TRUE(waitUntil([&] {
        answered = false;
        desk_->screenCapture().captureWindow(id, 200, 120, {}, [&](ImageRef img) {
            picture = img;
            answered = true;
        });
        return answered && colours(picture) > 2;
    }));
    EXPECT_EQ(picture->pixelWidth, 200);
    EXPECT_EQ(picture->pixelHeight, 120);
    // A minimized window keeps the last picture taken while it showed.
    minimize(id);
    ASSERT_TRUE(waitUntil([&] { return !isOnScreen(id); }));
    ImageRef kept;
    desk_->screenCapture().captureWindow(id, 100, 60, {}, [&](ImageRef img) { kept = img; });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixelWidth, 100);
}

} // namespace

namespace {

/// Sends the launcher-entry signal from a bus connection of its own, as an app would.
void sendLauncherEntry(const QString& appURI, const QVariantMap& properties) {
    QDBusConnection app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "tavrelin-test-app");
    QDBusMessage signal =
        QDBusMessage::createSignal("/com/example/app", "com.canonical.Unity.LauncherEntry", "Update");
    signal << appURI << properties;
    app.send(signal);
    app.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus",
                                            "GetId")); // the signal has left before this answers
}

} // namespace

TEST_F(X11Desktop, ABadgeSentOverTheBusReachesTheBadgeReader) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string entryPath = (data / "applications/tavrelin-mail.desktop").string();
    std::ofstream(entryPath) << "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail-client\n";
    desk_->rescanEntries();
    auto* source = desk_->badgeSource();
    ASSERT_TRUE(source);

    BadgeTarget target;
    target.pid = 4242;
    target.bundleURL = "file://" + entryPath;
    target.name = "Mail";
    // Badges are read in the normal mode, which the window manager's trust allows here.
    auto gate = std::make_shared<const OperatingModePolicy::Gate>(
        [] { return std::nullopt; }, [this] { return desk_->accessibility().isProcessTrusted(); });
    auto monitor = BadgeMonitor::fromSource(
        *loop_, *source, [] { return true; }, [&] { return std::vector<BadgeTarget>{target}; },
        OperatingModePolicy::normalCheck(gate));
    std::vector<BadgeMonitor::Badges> seen;
    monitor->onChange = [&](const BadgeMonitor::Badges& b) { seen.push_back(b); };
    monitor->update();

    sendLauncherEntry("application://tavrelin-mail.desktop",
                      {{"count", qlonglong(3)}, {"count-visible", true}});
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().count(4242); }));
    EXPECT_EQ(seen.back().at(4242), "3");
    // A later signal changes only what it carries: the count hides, urgency shows as a dot.
    sendLauncherEntry("application://tavrelin-mail.desktop", {{"count-visible", false}, {"urgent", true}});
    ASSERT_TRUE(waitUntil([&] { return seen.back().count(4242) && seen.back().at(4242) != "3"; }));
    EXPECT_EQ(seen.back().at(4242), "\u2022");
    sendLauncherEntry("application://tavrelin-mail.desktop", {{"urgent", false}});
    ASSERT_TRUE(waitUntil([&] { return !seen.back().count(4242); }));
    monitor->stop();
}

TEST_F(X11Desktop, MalformedLauncherEntrySignalsAreIgnoredAndTheBadgesKept) {
    namespace fs = std::filesystem;
    if (Session::get().run({"sh", "-c", "command -v gdbus"}) != 0) GTEST_SKIP() << "gdbus is missing";
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    for (const char* id : {"tavrelin-mail", "tavrelin-chat"})
        std::ofstream(data / "applications" / (std::string(id) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true\n";
    desk_->rescanEntries();
    auto* source = desk_->badgeSource();
    ASSERT_TRUE(source);
    auto labelOf = [&](const std::string& id) -> std::optional<std::string> {
        for (const auto& b : source->badges())
            if (b.appURL.ends_with("/" + id + ".desktop")) return b.label.value_or("none");
        return std::nullopt;
    };
    sendLauncherEntry("application://tavrelin-mail.desktop",
                      {{"count", qlonglong(3)}, {"count-visible", true}});
    ASSERT_TRUE(waitUntil([&] { return labelOf("tavrelin-mail") == std::optional<std::string>("3"); }));

    // Each form any process on the bus may send; the first three ended the app inside the bus library.
    const std::vector<std::vector<std::string>> forms{
        {"{'count': '13'}"},                   // sa{ss}
        {"{'count': 13}"},                     // sa{si}
        {"[13, 14]"},                          // sai
        {},                                    // s
        {"{'count': <'13'>, 'urgent': <1>}"},  // sa{sv}, values of the wrong types
        {"{'count': <[[[[[[[[<13>]]]]]]]]>}"}, // sa{sv}, a count nested in lists
        {"{'count': <int64 13>}", "'more'"},   // one argument too many
    };
    for (const auto& form : forms) {
        std::vector<std::string> argv{"gdbus",
                                      "emit",
                                      "--session",
                                      "--object-path",
                                      "/a",
                                      "--signal",
                                      "com.canonical.Unity.LauncherEntry.Update",
                                      "'application://tavrelin-mail.desktop'"};
        argv.insert(argv.end(), form.begin(), form.end());
        ASSERT_EQ(Session::get().run(argv), 0) << (form.empty() ? "" : form.front());
    }
    // A name too long to be an app's.
    ASSERT_EQ(Session::get().run({"gdbus", "emit", "--session", "--object-path", "/a", "--signal",
                                  "com.canonical.Unity.LauncherEntry.Update",
                                  "'application://" + std::string(5000, 'x') + ".desktop'",
                                  "{'count': <int64 1>, 'count-visible': <true>}"}),
              0);
    // The bus hands them over in order: once a later badge arrives, every one above was heard.
    ASSERT_EQ(Session::get().run({"gdbus", "emit", "--session", "--object-path", "/b", "--signal",
                                  "com.canonical.Unity.LauncherEntry.Update",
                                  "'application://tavrelin-chat.desktop'",
                                  "{'count': <int64 7>, 'count-visible': <true>}"}),
              0);
    ASSERT_TRUE(waitUntil([&] { return labelOf("tavrelin-chat") == std::optional<std::string>("7"); }));
    EXPECT_EQ(labelOf("tavrelin-mail"), std::optional<std::string>("3"));
    EXPECT_EQ(source->badges().size(), 2u);
    // And the listener still takes a well-formed signal.
    sendLauncherEntry("application://tavrelin-mail.desktop", {{"count", qlonglong(4)}});
    ASSERT_TRUE(waitUntil([&] { return labelOf("tavrelin-mail") == std::optional<std::string>("4"); }));
}

TEST_F(X11Desktop, AGlobalMonitorSeesPressesOutsideOurWindowsOnlyWhileItExists) {
    std::vector<PointerEvent> seen;
    auto token = desk_->pointer().addGlobalMonitor(PointerEventMasks::presses,
                                                   [&](const PointerEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(token.isActive());
    ASSERT_EQ(Session::get().run({"xdotool", "mousemove", "600", "400", "click", "1"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().type, PointerEventType::leftDown);
    // Global points: y up from the main display's bottom edge.
    EXPECT_EQ(seen.front().location, (Point{600, 1024 - 400}));
    EXPECT_EQ(desk_->pointer().location(), (Point{600, 1024 - 400}));
    EXPECT_EQ(seen.size(), 1u); // the release is not asked for

    token.reset();
    ASSERT_EQ(Session::get().run({"xdotool", "click", "1"}), 0);
    // A later change that is seen proves the click was handled meanwhile.
    xterm("tav-after", "20x5+100+100");
    ASSERT_NE(waitForWindow("tav-after"), 0u);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(X11Desktop, MovesOverAPanelThatLetsThePointerThroughAreForTheGlobalMonitor) {
    // Two of our panels side by side: one lets the pointer through (a faded bar), one takes it.
    auto through = desk_->panelHost().makePanel({PanelLevel::bar, false, true, false, "through"});
    auto takes = desk_->panelHost().makePanel({PanelLevel::bar, false, false, false, "takes"});
    through->setFrame({100, 100, 200, 100});
    through->orderFront();
    takes->setFrame({400, 100, 200, 100});
    takes->orderFront();
    std::vector<Point> seen;
    auto token = desk_->pointer().addGlobalMonitor(
        PointerEventMasks::movesAndDrags, [&](const PointerEvent& e) { seen.push_back(e.location); });
    ASSERT_TRUE(token.isActive());
    // The desktop's events reach this listener after the desktop has handled them.
    int handled = 0;
    auto events = desk_->connection().listen([&](const xcb_generic_event_t& e) {
        if ((e.response_type & 0x7f) == XCB_GE_GENERIC) ++handled;
    });
    // Moved by the device, as a hand does (a warp alone is no motion of it), to root pixels whose
    // global points are (200, 150), (500, 150) and (800, 150); each move handled before the next.
    for (int x : {200, 500, 800}) {
        const int before = handled;
        ASSERT_EQ(Session::get().run(
                      {"xdotool", "mousemove", std::to_string(x - 1), "873", "mousemove_relative", "1", "1"}),
                  0);
        ASSERT_TRUE(waitUntil([&] { return handled > before; })) << x;
    }
    EXPECT_EQ(seen, (std::vector<Point>{{200, 150}, {800, 150}}))
        << "a move over the panel that takes the pointer is that panel's own; one over the panel that "
           "lets it through is not";
}

TEST_F(X11Desktop, StartingPointsAnAutostartEntryThatIsOnAtThisProgram) {
    namespace fs = std::filesystem;
    const fs::path entry = fs::path(std::getenv("XDG_CONFIG_HOME")) / "autostart" / "tavrelin.desktop";
    fs::create_directories(entry.parent_path());
    // Written by a copy in a build folder that is gone since.
    std::ofstream(entry) << *Posix::XdgAutostartLoginItems::entryText("/gone/build/tavrelin");
    desk_.reset();
    desk_ = std::make_unique<X11::X11Desktop>(*loop_);
    ASSERT_TRUE(desk_->isUsable());
    desk_->start();
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(entry);
    const std::string self = Posix::XdgAutostartLoginItems::runningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(text, *Posix::XdgAutostartLoginItems::entryText(self));
}

TEST_F(X11Desktop, TheTableOfPlacesNamesTheAppThatOpensFoldersAsTheFileManager) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    const std::string files = (data / "applications/tavrelin-files.desktop").string();
    std::ofstream(files) << "[Desktop Entry]\nType=Application\nName=File Manager Files\n"
                            "GenericName=File Manager\nExec=xterm\nMimeType=inode/directory;\n";
    std::ofstream(data / "applications/tavrelin-other.desktop")
        << "[Desktop Entry]\nType=Application\nName=Other\nExec=xterm\nMimeType=inode/directory;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\ninode/directory=tavrelin-files.desktop\n";
    const auto table = X11::X11Desktop::locations();
    desk_->rescanEntries();
    const auto words = desk_->words();
    fs::remove(config / "mimeapps.list");
    // The texts that name the file manager say its own short name ("Show in Files", not "Show in
    // File Manager Files"); the system is the one os-release names.
    EXPECT_FALSE(words.isOriginal());
    EXPECT_EQ(words.text(Phrase::showInFileManager), "Show in Files");
    EXPECT_EQ(words.names().system, Posix::OsRelease::systemName());
    EXPECT_EQ(table.fileManagerBundleID, "tavrelin-files");
    EXPECT_EQ(table.fileManagerApp, files);
    // No app of the user's shortcuts exists on these desktops: the rows that show one are left out.
    EXPECT_EQ(table.shortcutsApp, "");
    EXPECT_EQ(table.appBundleExtension, ".desktop");
}

TEST_F(X11Desktop, TheTableOfPlacesNamesTheUsersOwnFoldersAsTheirDesktopDoes) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    TestSupport::ScopedEnv home("HOME", (dir / "home").c_str());
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    fs::create_directories(dir / "config");
    const std::string h = (dir / "home").string();
    // Without the file, and for a folder the file does not name: the English names.
    auto table = X11::X11Desktop::locations({});
    EXPECT_EQ(table.downloadsFolder, h + "/Downloads");
    EXPECT_EQ(table.documentsFolder, h + "/Documents");
    EXPECT_EQ(table.desktopFolder, h + "/Desktop");
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                                    "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
    table = X11::X11Desktop::locations({});
    EXPECT_EQ(table.downloadsFolder, h + "/Téléchargements");
    EXPECT_EQ(table.desktopFolder, h + "/Bureau");
    EXPECT_EQ(table.documentsFolder, h + "/Documents");
}

TEST_F(X11Desktop, TheTableOfPlacesOpensTheTrashOfAFileManagerThatHasOne) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    // Only these data folders: whether this machine has the file system layer's Trash is no matter.
    TestSupport::ScopedEnv data("XDG_DATA_DIRS", (dir / "share").c_str());
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    const auto manager = [](const std::string& types) {
        X11::DesktopEntry e;
        e.id = "tav-files";
        e.path = "/usr/share/applications/tav-files.desktop";
        e.type = "Application";
        e.name = "Files";
        e.exec = "tav-files %U";
        for (std::size_t at = 0; at < types.size();) {
            const auto end = types.find(';', at);
            e.mimeTypes.push_back(types.substr(at, end - at));
            at = end == std::string::npos ? types.size() : end + 1;
        }
        return e;
    };
    struct Row {
        const char* name;
        std::vector<X11::DesktopEntry> entries;
        bool gvfsTrash;
        std::string want;
    };
    const Row rows[] = {
        {"a file manager alone", {manager("inode/directory")}, false, ""},
        {"one that names the Trash's scheme",
         {manager("inode/directory;x-scheme-handler/trash")},
         false,
         "trash:///"},
        {"one beside the file system layer's Trash", {manager("inode/directory")}, true, "trash:///"},
        {"no file manager", {}, true, ""},
    };
    for (const auto& r : rows) {
        fs::remove_all(dir / "share");
        if (r.gvfsTrash) {
            fs::create_directories(dir / "share/gvfs/mounts");
            std::ofstream(dir / "share/gvfs/mounts/trash.mount") << "[Mount]\nType=trash\n";
        }
        EXPECT_EQ(X11::X11Desktop::locations(r.entries).trashURL, r.want) << r.name;
    }
}

namespace {

/// An app that answers "org.freedesktop.Application" on the bus, as a bus-activatable app does;
/// records each call it gets.
class BusApplication final : public QDBusVirtualObject {
  public:
    explicit BusApplication(const QString& name)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "tavrelin-bus-app-" + name)),
          name_(name) {
        QString path = "/" + name;
        path.replace('.', '/').replace('-', '_');
        registered_ = bus_.registerVirtualObject(path, this) && bus_.registerService(name);
    }
    ~BusApplication() override {
        bus_.unregisterService(name_);
        QDBusConnection::disconnectFromBus("tavrelin-bus-app-" + name_);
    }
    bool isRegistered() const { return registered_; }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.Application") return false;
        calls.push_back(message.member());
        if (message.member() == "Open" && !message.arguments().isEmpty())
            opened = message.arguments().front().toStringList();
        connection.send(message.createReply());
        return true;
    }
    std::vector<QString> calls;
    QStringList opened;

  private:
    QDBusConnection bus_;
    QString name_;
    bool registered_ = false;
};

} // namespace

TEST_F(X11Desktop, ABusActivatableEntryIsAskedOverTheBusAndFallsBackToItsCommand) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string onBus = (data / "applications/org.tavrelin.BusProbe.desktop").string();
    std::ofstream(onBus) << "[Desktop Entry]\nType=Application\nName=Bus Probe\nDBusActivatable=true\n"
                            "Exec=false\n";
    const std::string absent = (data / "applications/org.tavrelin.Absent.desktop").string();
    std::ofstream(absent) << "[Desktop Entry]\nType=Application\nName=Absent\nDBusActivatable=true\n"
                             "Exec=xterm -title \"tav bus fallback\"\n";
    desk_->rescanEntries();
    BusApplication app("org.tavrelin.BusProbe");
    ASSERT_TRUE(app.isRegistered());

    std::optional<int32_t> pid;
    std::string error = "not called";
    desk_->workspace().launchApplication(onBus, [&](std::optional<int32_t> p, const std::string& e) {
        pid = p;
        error = e;
    });
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    EXPECT_EQ(app.calls, std::vector<QString>{"Activate"});
    ASSERT_TRUE(pid) << error;
    EXPECT_EQ(*pid, static_cast<int32_t>(::getpid())) << "the process that owns the app's bus name";

    bool opened = false;
    error = "not called";
    desk_->workspace().open({"/tmp/a file.txt", "https://example.com/x"}, onBus,
                            [&](bool ok, const std::string& e) {
                                opened = ok;
                                error = e;
                            });
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    EXPECT_TRUE(opened) << error;
    EXPECT_EQ(app.calls.back(), "Open");
    EXPECT_EQ(app.opened, (QStringList{"file:///tmp/a%20file.txt", "https://example.com/x"}));

    // Nobody owns the other name and no service starts it: its Exec line runs instead.
    pid.reset();
    error = "not called";
    desk_->workspace().launchApplication(absent, [&](std::optional<int32_t> p, const std::string& e) {
        pid = p;
        error = e;
    });
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    ASSERT_TRUE(pid) << error;
    clients_.push_back(*pid);
    EXPECT_NE(waitForWindow("tav bus fallback"), 0u);

    // An id that can be no bus name fails at once; the answer still comes on a later turn.
    const std::string nameless = (data / "applications/tavrelin-nameless.desktop").string();
    std::ofstream(nameless) << "[Desktop Entry]\nType=Application\nName=Nameless\nDBusActivatable=true\n"
                               "Exec=xterm -title \"tav bus nameless\"\n";
    pid.reset();
    error = "not called";
    desk_->workspace().launchApplication(nameless, [&](std::optional<int32_t> p, const std::string& e) {
        pid = p;
        error = e;
    });
    EXPECT_EQ(error, "not called");
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    ASSERT_TRUE(pid) << error;
    clients_.push_back(*pid);
    EXPECT_NE(waitForWindow("tav bus nameless"), 0u);
}

TEST_F(X11Desktop, OpeningAFileURLWithAnAppHandsItThePathAsOneArgument) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string viewer = (data / "applications/tavrelin-viewer.desktop").string();
    std::ofstream(viewer) << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=xterm -title %f\n";
    // Escapes are undone; a '%' that starts none stays as it is.
    bool ok = false;
    std::string error = "not called";
    desk_->workspace().open({"file:///tmp/tav%20report%zz%41.txt"}, viewer,
                            [&](bool done, const std::string& e) {
                                ok = done;
                                error = e;
                            });
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    ASSERT_TRUE(ok) << error;
    const uint32_t id = waitForWindow("/tmp/tav report%zzA.txt");
    ASSERT_NE(id, 0u);
    // The window's own process, for the test's end to stop (the list names its app's key).
    clients_.push_back(desk_->state().clients.at(id).pid);
}

TEST_F(X11Desktop, AnAppsDocumentTypesAreTheMimeTypesOfItsEntryLessTheGeneralOnes) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string notes = (data / "applications/tavrelin-notes.desktop").string();
    std::ofstream(notes) << "[Desktop Entry]\nType=Application\nName=Notes\nExec=xterm\n"
                            "MimeType=application/octet-stream;text/plain;image/png;x-scheme-handler/notes;"
                            "application/x-tavrelin-notes;inode/directory;text/*;\n";
    SystemLocations::install(X11::X11Desktop::locations());
    const auto types =
        RecentFilesRules::contentTypes(desk_->appBundles(), notes, [&](const std::string& ext) {
            return desk_->recentDocuments().typeForExtension(ext);
        });
    SystemLocations::install(std::nullopt);
    ASSERT_TRUE(types);
    // Any data, any text and folders describe no app's files; a URL scheme is no document type.
    EXPECT_EQ(*types, (std::vector<std::string>{"text/plain", "image/png", "application/x-tavrelin-notes"}));
    const auto info = desk_->appBundles().infoDictionary(notes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("CFBundleName"), PlistValue("Notes"));
    EXPECT_EQ(info->at("CFBundleIdentifier"), PlistValue("tavrelin-notes"));
    EXPECT_EQ(info->at("CFBundleURLTypes"),
              PlistValue(PlistValue::Array{
                  PlistValue::Dictionary{{"CFBundleURLSchemes", PlistValue::Array{PlistValue("notes")}}}}));
}

TEST(X11Locations, OnlyTheAbstractTypesAreTooGeneralToDescribeDocuments) {
    const auto generic = X11::X11Desktop::locations({}).genericContentTypes;
    struct Row {
        const char* type;
        bool generic;
    };
    const Row rows[] = {
        {"application/octet-stream", true},
        {"text/*", true},
        {"*/*", true},
        {"all/all", true},
        {"all/allfiles", true},
        {"inode/directory", true},
        {"application/x-desktop", true},
        {"text/plain", false},
        {"text/markdown", false},
        {"text/x-csrc", false},
        {"image/png", false},
        {"application/pdf", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(generic.count(r.type) == 1, r.generic) << r.type;
}

// Mousepad, FeatherPad and L3afpad declare plain text only.
TEST_F(X11Desktop, AnEditorOfPlainTextOnlyFindsItsRecentTextFiles) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::create_directories(data / "applications");
    const std::string editor = (data / "applications/tavrelin-pad.desktop").string();
    std::ofstream(editor)
        << "[Desktop Entry]\nType=Application\nName=Pad\nExec=xterm\nMimeType=text/plain;\n";
    SystemLocations::install(X11::X11Desktop::locations());
    const auto types = RecentFilesRules::contentTypes(desk_->appBundles(), editor, nullptr);
    SystemLocations::install(std::nullopt);
    ASSERT_TRUE(types) << "an app with types searches";
    EXPECT_EQ(*types, std::vector<std::string>{"text/plain"});
    const std::vector<X11::XbelBookmark> used = {{"/home/u/notes.txt", 100, "text/plain"},
                                                 {"/home/u/main.c", 90, "text/x-csrc"},
                                                 {"/home/u/photo.png", 80, "image/png"}};
    std::vector<std::string> found;
    for (const auto& item :
         X11::XbelRecentDocuments::matches(used, RecentFilesRules::predicate(*types, 0, "/home/u")))
        found.push_back(item.path.value_or(""));
    EXPECT_EQ(found, (std::vector<std::string>{"/home/u/notes.txt", "/home/u/main.c"}));
}

namespace X11OpeningTestFile {

using namespace Platform;
using X11Test::Session;
using X11Test::waitUntil;

class X11Opening : public X11Test::DesktopFixture {
  protected:
    /// Every window whose title is `title`, over all apps.
    int windowsTitled(const std::string& title) {
        int n = 0;
        for (const auto& [id, c] : desk_->state().clients)
            if (c.title == title && c.viewable) ++n;
        return n;
    }
    void TearDown() override {
        // The apps the test opened are xterms titled with what they were handed.
        if (desk_ && !opened_.empty())
            for (const auto& [id, c] : desk_->state().clients)
                if (c.title && c.title->rfind(opened_, 0) == 0) clients_.push_back(c.pid);
        DesktopFixture::TearDown();
        if (!opened_.empty()) std::filesystem::remove_all(opened_);
    }
    std::string opened_;
};

// Without xdg-utils (as on this machine) and without a file manager on the bus, files and folders
// open with the defaults mimeapps.list names, started from their entries by argument vector.
TEST_F(X11Opening, FilesAndFoldersOpenWithTheDefaultAppsOfMimeappsList) {
    namespace fs = std::filesystem;
    const fs::path data = std::getenv("XDG_DATA_HOME"), config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    // Each "app" is an xterm titled with what it was handed, so the window says what opened.
    std::ofstream(data / "applications/tav-editor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tav Editor\nExec=xterm -title %f\nMimeType=text/plain;\n";
    std::ofstream(data / "applications/tav-files.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tav Files\nExec=xterm -title "
           "%f\nMimeType=inode/directory;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\ntext/plain=tav-editor.desktop\ninode/directory=tav-files.desktop\n";
    desk_->rescanEntries();
    const fs::path folder = fs::temp_directory_path() / ("tav open " + std::to_string(::getpid()));
    fs::create_directories(folder);
    opened_ = folder.string();
    std::ofstream(folder / "report.txt") << "a report\n";

    struct Row {
        const char* name;
        std::string url;
        std::string title;
    };
    const Row rows[] = {
        {"a text file by its URL",
         "file://" + QUrl::fromLocalFile(QString::fromStdString((folder / "report.txt").string()))
                         .path(QUrl::FullyEncoded)
                         .toStdString(),
         (folder / "report.txt").string()},
        {"a folder", folder.string(), folder.string()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = false;
        std::string error = "not called";
        desk_->workspace().open({r.url}, std::nullopt, [&](bool done, const std::string& e) {
            ok = done;
            error = e;
        });
        ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
        EXPECT_TRUE(ok) << error;
        EXPECT_TRUE(waitUntil([&] { return windowsTitled(r.title) == 1; }));
    }

    // "Show in Finder" with no file manager on the bus: the folder that holds the item opens.
    EXPECT_TRUE(desk_->workspace().revealInFileManager({(folder / "report.txt").string()}));
    EXPECT_TRUE(waitUntil([&] { return windowsTitled(folder.string()) == 2; }));

    // What nothing opens is an answer too, with the reason.
    bool ok = true;
    std::string error = "not called";
    desk_->workspace().open({"tavrelin-nothing://anything"}, std::nullopt,
                            [&](bool done, const std::string& e) {
                                ok = done;
                                error = e;
                            });
    ASSERT_TRUE(waitUntil([&] { return error != "not called"; }));
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("tavrelin-nothing://anything"), std::string::npos) << error;

    fs::remove(config / "mimeapps.list");
}

} // namespace X11OpeningTestFile

} // namespace X11DesktopTestFile
