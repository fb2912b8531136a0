// What the X11 workspace does, alone: its requests reach the window manager of the private session,
// its hiding and its waits for the ends of apps keep their own books.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11WorkspaceActs.h"
#include "TestSupport.h"
#include "X11Ask.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace WorkspaceActsTest {

using namespace Platform;
using namespace Platform::X11;

using X11Test::askUntil;
using X11Test::Session;

/// The acts over a connection of their own to the private session.
class X11WorkspaceActs : public X11Test::ConnectionFixture {
  protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        if (!setUpHeld()) return;
        acts_ = std::make_unique<X11::X11WorkspaceActs>(*x_, *loop_);
    }
    void TearDown() override {
        acts_.reset();
        x_.reset();
    }

    /// A bare window of the test's own client, which the window manager frames and lists, and which
    /// takes the delete request.
    uint32_t openWindow(xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 30, 30, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t deleteWindow = x_->atom(Atom::wmDeleteWindow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x_->atom(Atom::wmProtocols), XCB_ATOM_ATOM, 32, 1,
                            &deleteWindow);
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }
    bool listed(uint32_t w) {
        const auto list = x_->cardinals(x_->root(), x_->atom(Atom::netClientListStacking));
        return list && std::find(list->begin(), list->end(), w) != list->end();
    }
    bool hasState(uint32_t w, Atom state) {
        const auto states = x_->cardinals(w, x_->atom(Atom::netWMState));
        return states && std::find(states->begin(), states->end(), x_->atom(state)) != states->end();
    }
    /// Where the window's client area stands, in root coordinates.
    Rect placeOf(uint32_t w) {
        auto geo = x_->reply<xcb_get_geometry_reply_t>(xcb_get_geometry(x_->raw(), w));
        auto at = x_->reply<xcb_translate_coordinates_reply_t>(
            xcb_translate_coordinates(x_->raw(), w, x_->root(), 0, 0));
        if (!geo || !at) return Rect{};
        return Rect{double(at->dst_x), double(at->dst_y), double(geo->width), double(geo->height)};
    }

    std::unique_ptr<X11::X11WorkspaceActs> acts_;
};

TEST_F(X11WorkspaceActs, RequestsReachTheWindowManagerAsAPagersOwn) {
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> client(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = client.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    // A window mapped before the manager took the root would stay unmanaged.
    ASSERT_TRUE(TestSupport::waitUntil([] { return X11Test::managesRoot({"_NET_CLIENT_LIST_STACKING"}); }));
    const uint32_t w = openWindow(c);
    // Mapped again while unlisted: nothing tells a client whose map the manager passed over.
    bool mapped = true;
    ASSERT_TRUE(askUntil(
        [&] {
            if (!std::exchange(mapped, false)) {
                xcb_unmap_window(c, w);
                xcb_map_window(c, w);
                xcb_flush(c);
            }
            return true;
        },
        [&] { return listed(w); }, {"_NET_CLIENT_LIST_STACKING"}));

    EXPECT_TRUE(askUntil(
        [&] {
            acts_->activateWindow(w);
            return true;
        },
        [&] { return X11Test::cardinalOf(0, "_NET_ACTIVE_WINDOW") == w; }));
    EXPECT_TRUE(askUntil(
        [&] {
            acts_->minimizeWindow(w);
            return true;
        },
        [&] { return hasState(w, Atom::netWMStateHidden); }));
    // Restoring is activating.
    EXPECT_TRUE(askUntil(
        [&] {
            acts_->activateWindow(w);
            return true;
        },
        [&] { return !hasState(w, Atom::netWMStateHidden); }));
    // The frame is placed and sized, relative to the screen's origin, around the client inside it.
    const uint32_t extents[4] = {2, 4, 20, 6};
    const Rect origin{100, 50, 0, 0};
    EXPECT_TRUE(askUntil(
        [&] {
            acts_->moveResizeWindow(w, extents, origin, Point{40, 60}, Size{206, 126});
            return true;
        },
        [&] {
            return placeOf(w) == Rect{142, 130, 200, 100};
        }))
        << "the client stands at " << placeOf(w).x << "," << placeOf(w).y << " " << placeOf(w).width << "x"
        << placeOf(w).height;
    // Closing asks the window to close (the manager sends it the delete request).
    bool askedToClose = false;
    EXPECT_TRUE(askUntil(
        [&] {
            acts_->closeWindow(w);
            return true;
        },
        [&] {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                    askedToClose =
                        askedToClose || (m->window == w && m->type == x_->atom(Atom::wmProtocols) &&
                                         m->data.data32[0] == x_->atom(Atom::wmDeleteWindow));
                }
                free(e);
            }
            return askedToClose;
        }));
}

TEST_F(X11WorkspaceActs, HidingKeepsTheWindowsItMinimizedUntilShownOrTheAppEnds) {
    EXPECT_FALSE(acts_->isHidden(5000000));
    acts_->markHidden(5000000, {11, 12});
    acts_->markHidden(5000001, {21});
    EXPECT_TRUE(acts_->isHidden(5000000));
    EXPECT_EQ(acts_->markShown(5000000), (std::vector<uint32_t>{11, 12}));
    EXPECT_FALSE(acts_->isHidden(5000000));
    // Shown again, it has nothing left to restore.
    EXPECT_TRUE(acts_->markShown(5000000).empty());
    // An app that ends takes its hiding along: a new app of that key starts shown.
    acts_->appsEnded({5000001});
    EXPECT_FALSE(acts_->isHidden(5000001));
    EXPECT_TRUE(acts_->markShown(5000001).empty());
}

TEST_F(X11WorkspaceActs, ThoseWaitingForAnAppAreToldOfItsEndOnALaterTurn) {
    int ended = 0, cancelledEnded = 0, otherEnded = 0;
    auto handle = acts_->watchApp(5000000, [&] { ++ended; });
    auto cancelled = acts_->watchApp(5000000, [&] { ++cancelledEnded; });
    auto other = acts_->watchApp(5000001, [&] { ++otherEnded; });
    acts_->watchApp(5000000, [&] { ADD_FAILURE() << "a dropped wait heard the end"; });
    cancelled->cancel();
    acts_->appsEnded({5000000});
    EXPECT_EQ(ended, 0) << "told from inside the regrouping";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ended > 0; }));
    // Once, and to no one else.
    acts_->appsEnded({5000000});
    bool turned = false;
    loop_->post([&] { turned = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return turned; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(cancelledEnded, 0);
    EXPECT_EQ(otherEnded, 0);
    // Acts that are gone before the turn tell no one.
    acts_->appsEnded({5000001});
    acts_.reset();
    turned = false;
    loop_->post([&] { turned = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return turned; }));
    EXPECT_EQ(otherEnded, 0);
}

TEST_F(X11WorkspaceActs, AnEntryStartsWithNoShellInItsOwnFolder) {
    TestSupport::TempDir dir;
    std::filesystem::create_directory(dir / "work");
    DesktopEntry entry;
    entry.id = "touch";
    entry.name = "Toucher";
    entry.type = "Application";
    entry.exec = "touch %f";
    entry.workingFolder = (dir / "work").string();
    std::string error;
    // A name a shell would take for two commands is one file's name.
    const auto pid = X11::X11WorkspaceActs::spawn(entry, {"made; touch injected"}, &error);
    ASSERT_TRUE(pid.has_value()) << error;
    const auto end = TestSupport::waitForChild(*pid, 60);
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "work" / "made; touch injected"));
    EXPECT_FALSE(std::filesystem::exists(dir / "work" / "injected"));
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));

    DesktopEntry none = entry;
    none.exec.clear();
    EXPECT_FALSE(X11::X11WorkspaceActs::spawn(none, {}, &error).has_value());
    EXPECT_EQ(error, "The application \"Toucher\" has no command that can be started.");
}

} // namespace WorkspaceActsTest
