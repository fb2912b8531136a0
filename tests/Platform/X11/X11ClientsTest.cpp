// The X11 desktop's managed windows, alone: windows of the test's own on the private session, and
// clients made by hand for the books it keeps.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <unistd.h>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Connection.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace ClientsTest {

using namespace Platform;
using namespace Platform::X11;

using X11Test::Session;

// Passed to X11Clients as the process to treat as our own. The other made-up clients use different
// numbers, so only the row that names this one tests that exclusion.
constexpr int32_t ownPID = 77;

// Adds an X11Clients to the fixture's connection. As a member of the derived class, clients_ is
// destroyed before the connection and loop in the base, which it was built on.
class X11Clients : public X11Test::ConnectionFixture {
  protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the next line would dereference a connection that was never made.
        if (!setUpHeld()) return;
        clients_ = std::make_unique<X11::X11Clients>(*x_, Session::get().display(), ownPID);
    }

    uint32_t atom(Atom a) const { return x_->atom(a); }
    /// A client as read: of process `pid`, of `types` and in `states`, its traits worked out.
    X11Client client(uint32_t id, int32_t pid, std::vector<Atom> types = {}, std::vector<Atom> states = {}) {
        X11Client c;
        c.id = id;
        c.pid = pid;
        for (Atom t : types)
            c.types.push_back(atom(t));
        for (Atom s : states)
            c.states.push_back(atom(s));
        // Worked out last, because the traits depend on the process, types and states filled in
        // above.
        c.traits = clients_->traitsOf(c);
        return c;
    }

    std::unique_ptr<X11::X11Clients> clients_;
};

// Each row builds a client in memory and compares its traits, without keeping it or asking the
// server about a window.
TEST_F(X11Clients, TraitsComeFromTheProcessTypesAndStates) {
    using C = X11::X11Clients;
    struct Row {
        const char* name;
        int32_t pid;
        std::vector<Atom> types, states;
        bool appWindow, inTaskbar, minimized, sticky;
        int64_t layer;
    };
    // The four flags are appWindow, inTaskbar, minimized and sticky, in that order. In the row
    // with two types the layer follows the first, normal, yet the dock type further on still stops
    // it being an app window.
    const Row rows[] = {
        {"a plain window", 10, {}, {}, true, true, false, false, C::normalLayer},
        {"a dialog", 10, {Atom::netWMWindowTypeDialog}, {}, true, true, false, false, C::normalLayer},
        {"one that skips the taskbar",
         10,
         {},
         {Atom::netWMStateSkipTaskbar},
         true,
         false,
         false,
         false,
         C::normalLayer},
        {"minimized and sticky",
         10,
         {},
         {Atom::netWMStateHidden, Atom::netWMStateSticky},
         true,
         true,
         true,
         true,
         C::normalLayer},
        {"kept above", 10, {}, {Atom::netWMStateAbove}, true, true, false, false, C::floatingLayer},
        {"a utility", 10, {Atom::netWMWindowTypeUtility}, {}, true, true, false, false, C::floatingLayer},
        {"a dock", 10, {Atom::netWMWindowTypeDock}, {}, false, false, false, false, C::dockLayer},
        {"the desktop", 10, {Atom::netWMWindowTypeDesktop}, {}, false, false, false, false, C::desktopLayer},
        {"a menu", 10, {Atom::netWMWindowTypeMenu}, {}, false, false, false, false, C::normalLayer},
        {"a normal type before a dock",
         10,
         {Atom::netWMWindowTypeNormal, Atom::netWMWindowTypeDock},
         {},
         false,
         false,
         false,
         false,
         C::normalLayer},
        {"no process", 0, {}, {}, false, false, false, false, C::normalLayer},
        {"ours", ownPID, {}, {}, false, false, false, false, C::normalLayer},
    };
    for (const auto& r : rows) {
        const X11Client::Traits t = client(1, r.pid, r.types, r.states).traits;
        EXPECT_EQ(t.appWindow, r.appWindow) << r.name;
        EXPECT_EQ(t.inTaskbar, r.inTaskbar) << r.name;
        EXPECT_EQ(t.minimized, r.minimized) << r.name;
        EXPECT_EQ(t.sticky, r.sticky) << r.name;
        EXPECT_EQ(t.layer, r.layer) << r.name;
    }
}

TEST_F(X11Clients, KeepsListedWindowsAndCountsTheAppWindowsOfEachProcess) {
    const uint64_t start = clients_->revision();
    // Window 3 is read but absent from the listing, so it is dropped. Window 4 is kept, but a dock
    // is no app window. That leaves windows 1 and 2 for process 10, and only window 1 for its
    // taskbar count.
    clients_->keep({client(1, 10), client(2, 10, {}, {Atom::netWMStateSkipTaskbar}), client(3, 20),
                    client(4, 30, {Atom::netWMWindowTypeDock})},
                   {1, 2, 4});
    // A window the listing no longer holds is not taken in.
    EXPECT_EQ(clients_->all().size(), 3u);
    EXPECT_FALSE(clients_->has(3));
    EXPECT_EQ(clients_->appWindows(), (X11::X11Clients::Counts{{10, 2}}));
    EXPECT_EQ(clients_->taskbarWindows(), (X11::X11Clients::Counts{{10, 1}}));
    // Taking the flag also clears it, hence true and then false with no change between.
    EXPECT_TRUE(clients_->takeOwnersChanged());
    EXPECT_FALSE(clients_->takeOwnersChanged());
    EXPECT_GT(clients_->revision(), start);

    // Read again as it was: nothing changed.
    const uint64_t same = clients_->revision();
    // Only window 1 is read again. Windows 2 and 4 are not forgotten for being left out of the
    // batch.
    clients_->keep({client(1, 10)}, {1, 2, 4});
    EXPECT_EQ(clients_->revision(), same);
    // A window of another process moves the counts; a known window is kept whatever the listing says.
    clients_->keep({client(2, 20)}, {});
    // Window 2 now belongs to process 20 and was read without its skip-taskbar state, so it enters
    // the taskbar count as well: one window for each process in both maps.
    EXPECT_EQ(clients_->appWindows(), (X11::X11Clients::Counts{{10, 1}, {20, 1}}));
    EXPECT_EQ(clients_->taskbarWindows(), (X11::X11Clients::Counts{{10, 1}, {20, 1}}));
    EXPECT_TRUE(clients_->takeOwnersChanged());
    EXPECT_GT(clients_->revision(), same);
    // A window that comes to skip the taskbar is counted there no more.
    clients_->keep({client(1, 10, {}, {Atom::netWMStateSkipTaskbar})}, {});
    EXPECT_EQ(clients_->appWindows(), (X11::X11Clients::Counts{{10, 1}, {20, 1}}));
    EXPECT_EQ(clients_->taskbarWindows(), (X11::X11Clients::Counts{{20, 1}}));
    // The owners flag follows the app-window counts, which stayed the same. A change in the
    // taskbar counts alone does not raise it.
    EXPECT_FALSE(clients_->takeOwnersChanged());
    // The last window of a process goes: so does its count.
    clients_->erase(1);
    // The entry for process 10 must be gone: a leftover count of zero would make the maps unequal.
    EXPECT_EQ(clients_->appWindows(), (X11::X11Clients::Counts{{20, 1}}));
    EXPECT_EQ(clients_->taskbarWindows(), (X11::X11Clients::Counts{{20, 1}}));
    EXPECT_TRUE(clients_->takeOwnersChanged());
}

// Between beginBatch and endBatch the first change to a window saves its earlier state, and later
// changes must not overwrite that. endBatch returns these states by window id, with no value for a
// window that did not exist before.
TEST_F(X11Clients, ABatchKeepsEachWindowAsItWasWhenFirstTouched) {
    clients_->keep({client(1, 10)}, {1, 2});
    // Placed before the batch begins, so the place belongs to the earlier state and repeating it
    // later is no change.
    clients_->place({{1, Rect{0, 0, 100, 50}, true}});
    clients_->beginBatch();
    X11Client titled = client(1, 10);
    titled.title = "first";
    clients_->keep({titled}, {1, 2});
    titled.title = "second";
    // Window 1 is touched a second time here. If this replaced the saved state, the batch would
    // report the title "first" instead of none.
    clients_->keep({titled, client(2, 10)}, {1, 2});
    // A window keeps its place when its properties are read again.
    EXPECT_EQ(clients_->find(1)->clientRect, (Rect{0, 0, 100, 50}));
    EXPECT_TRUE(clients_->find(1)->viewable);
    // The same place again touches nothing.
    clients_->place({{1, Rect{0, 0, 100, 50}, true}});
    const auto touched = clients_->endBatch();
    ASSERT_EQ(touched.size(), 2u);
    ASSERT_TRUE(touched.at(1).has_value());
    EXPECT_FALSE(touched.at(1)->title.has_value()) << "as it was before the batch";
    EXPECT_FALSE(touched.at(2).has_value()) << "new in the batch";
    EXPECT_EQ(clients_->find(1)->title, "second");
}

// Of the three windows, only the first both has a strut and is viewable. The second has the strut
// but is not shown, and the third is shown but has no strut.
TEST_F(X11Clients, OnlyShownWindowsKeepRoom) {
    X11Client panel = client(1, 10, {Atom::netWMWindowTypeDock});
    // The four widths run left, right, top, bottom, so this keeps 30 pixels at the top. The frame
    // extents use the same order, making index 2 the top border.
    panel.strut = Strut{{0, 0, 30, 0}, std::nullopt};
    panel.extents[2] = 5;
    X11Client hidden = panel;
    hidden.id = 2;
    clients_->keep({panel, hidden, client(3, 10)}, {1, 2, 3});
    clients_->place({{1, Rect{0, 5, 800, 25}, true}, {2, Rect{0, 5, 800, 25}, false}, {3, Rect{}, true}});
    const auto struts = clients_->struts();
    ASSERT_EQ(struts.size(), 1u);
    EXPECT_EQ(struts[0].id, 1u);
    // The frame is the client rectangle grown by its extents: y is 5 - 5 = 0 and the height is 25
    // + 5 = 30.
    EXPECT_EQ(struts[0].frame, (Rect{0, 0, 800, 30}));
    // A window that stops keeping room leaves the list.
    panel.strut.reset();
    // The place given earlier survives this, so the missing strut is the only reason the panel
    // leaves the list.
    clients_->keep({panel}, {1, 2, 3});
    EXPECT_TRUE(clients_->struts().empty());
}

TEST_F(X11Clients, ReadsAWindowsPropertiesAndPlaceFromTheServer) {
    // A second client owns the window, as an application would. Closing its connection makes the
    // server destroy the window, so an early return from a failed assertion leaves nothing behind.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> own(
        xcb_connect(Session::get().display().c_str(), nullptr), &xcb_disconnect);
    xcb_connection_t* c = own.get();
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Override-redirect: no manager frames or moves it, so it stands where it was put.
    const uint32_t values[] = {1};
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 40, 30, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    const std::string title = "Grüße";
    // Atoms belong to the server rather than to a connection, so ids looked up through x_ are
    // valid on this one. The length is in bytes: the title's five characters take seven in UTF-8.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(Atom::netWMName), atom(Atom::utf8String), 8,
                        static_cast<uint32_t>(title.size()), title.data());
    // WM_CLASS holds two strings, each ended by a zero byte. sizeof counts the literal's own
    // terminator too, giving 13 + 9 = 22 bytes.
    const char wmClass[] = "tav-instance\0TavClass";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    const uint32_t pid = 4321, desktop = 1, extents[4] = {1, 2, 3, 4};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(Atom::netWMPid), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(Atom::netWMDesktop), XCB_ATOM_CARDINAL, 32, 1,
                        &desktop);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(Atom::netFrameExtents), XCB_ATOM_CARDINAL, 32, 4,
                        extents);
    // The test writes the state itself, since no manager handles this window. It is thus marked
    // hidden while still mapped, which shows that minimized is taken from the property and
    // viewable from the server's map state.
    const uint32_t hiddenState = atom(Atom::netWMStateHidden);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(Atom::netWMState), XCB_ATOM_ATOM, 32, 1,
                        &hiddenState);
    xcb_map_window(c, w);
    // A round trip: everything asked before it has been done.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const auto read = clients_->read({w});
    ASSERT_EQ(read.size(), 1u);
    const X11Client& got = read[0];
    EXPECT_EQ(got.id, w);
    EXPECT_EQ(got.pid, 4321);
    EXPECT_EQ(got.title, title);
    EXPECT_EQ(got.wmInstance, "tav-instance");
    EXPECT_EQ(got.wmClass, "TavClass");
    EXPECT_EQ(got.desktop, 1);
    EXPECT_EQ((std::vector<uint32_t>(std::begin(got.extents), std::end(got.extents))),
              (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(got.traits.minimized);
    EXPECT_TRUE(got.traits.appWindow);

    // The second id names no window, so its request fails; that must drop only its own entry and
    // not the whole answer.
    const auto places = clients_->readPlaces({w, 0x7ffffff});
    ASSERT_EQ(places.size(), 1u) << "a window that is not there has no place";
    EXPECT_EQ(places[0].id, w);
    // With the root as parent and no border, the position in root coordinates equals the numbers
    // given at creation.
    EXPECT_EQ(places[0].rect, (Rect{40, 30, 120, 80}));
    EXPECT_TRUE(places[0].viewable);
}

} // namespace ClientsTest
