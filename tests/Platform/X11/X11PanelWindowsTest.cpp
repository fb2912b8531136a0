/*
 * Checks, under a running window manager, that panel windows get the type, states and desktop
 * meant for them. The tests make bare windows over PanelClient's connection, call ordering() on
 * the fixture's X11PanelWindows, map the window and then wait until the desktop's state shows it
 * managed. The waits matter because server, manager and tests are separate processes, so no
 * request has taken effect when its call returns. Some results are read a second time through
 * wmctrl, which knows nothing of the code under test.
 */
#include "Platform/X11/X11PanelWindows.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <sstream>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11PanelWindowsTestFile {

using namespace Platform;
using X11Test::Session;
using X11Test::waitUntil;

namespace {

/// Plain windows made over a connection of their own, as the toolkit that draws our panels would.
class PanelClient {
  public:
    // xcb_connect() gives an object even when it fails, never null, so the destructor can
    // disconnect it in either case.
    PanelClient() : c_(xcb_connect(Session::get().display().c_str(), nullptr)) {}
    ~PanelClient() { xcb_disconnect(c_); }
    uint32_t create(int x, int y) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        // Depth and visual both come from the root and so agree, as the server demands. The value
        // mask of 0 leaves override-redirect off; with it on, the manager would not manage the
        // window.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 300, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        // xcb holds requests back in a buffer. Unflushed, the new id would mean nothing to the
        // server when another client names it.
        xcb_flush(c_);
        return w;
    }
    xcb_connection_t* raw() const { return c_; }
    void map(uint32_t w) {
        xcb_map_window(c_, w);
        xcb_flush(c_);
    }

  private:
    xcb_connection_t* c_;
};

/// Each window id `wmctrl -l` lists, with its desktop (-1: every desktop).
std::map<uint32_t, int> wmctrlDesktops() {
    std::string out;
    Session::get().run({"wmctrl", "-l"}, &out);
    std::map<uint32_t, int> found;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id;
        int desktop = 0;
        // wmctrl prints the id in hexadecimal and then the desktop: a line starting "0x01400003
        // -1" gives key 0x01400003 and value -1. A line lacking either field is passed over.
        if (fields >> id >> desktop) found[static_cast<uint32_t>(std::stoul(id, nullptr, 16))] = desktop;
    }
    return found;
}

class X11PanelWindows : public X11Test::DesktopFixture {
  protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // A failed or skipped step in the base's SetUp() returns from that function alone, so this
        // one has to ask before it goes on to use desk_.
        if (!setUpHeld()) return;
        useTwoDesktops();
        if (!setUpHeld()) return;
        // The current desktop goes in as a callback, not a number, so that it can be read anew
        // after showDesktop(). The panels' connection is only lent: panels_ has to stay alive as
        // long as windows_.
        windows_ = std::make_unique<X11::X11PanelWindows>(
            desk_->connection(), [this] { return desk_->state().currentDesktop; }, panels_.raw());
    }
    void TearDown() override {
        // Goes first, because its callback reads desk_ through this fixture and its connection
        // belongs to the desktop.
        windows_.reset();
        DesktopFixture::TearDown();
    }

    // Empty while the desktop does not list the window: before the manager takes it and again once
    // it is withdrawn. The client is handed out as a copy, since the snapshot ends with this call.
    std::optional<X11::X11Client> client(uint32_t id) {
        const auto s = desk_->state();
        auto it = s.clients.find(id);
        if (it == s.clients.end()) return std::nullopt;
        return it->second;
    }
    // False for an unknown window too, so a wait on this covers both the managing and the desktop.
    // A desktop of -1 stands for every desktop.
    bool managedOn(uint32_t id, int64_t desktop) {
        auto c = client(id);
        return c && c->desktop == desktop;
    }

    std::unique_ptr<X11::X11PanelWindows> windows_;
    // Declared after windows_ and so destroyed before it; the reset in TearDown() keeps windows_
    // from outliving this connection.
    PanelClient panels_;
};

TEST_F(X11PanelWindows, BarsAreDocksSkippedByTaskbarsEachOnTheDesktopItWasShownOn) {
    const PanelStyle bar{PanelLevel::bar, false, false, false, "Tavrelin Bar"};
    const uint32_t first = panels_.create(100, 900);
    // Comes before the map, because a manager reads a window's type and desktop when it takes the
    // window in.
    windows_->ordering(first, bar, false);
    panels_.map(first);
    ASSERT_TRUE(waitUntil([&] { return managedOn(first, 0); }));
    const auto c = client(first);
    auto& x = desk_->connection();
    // The whole list is compared, so a second type beside the dock would fail as well.
    EXPECT_EQ(c->types, std::vector<uint32_t>{x.atom(X11::Atom::netWMWindowTypeDock)});
    for (auto state :
         {X11::Atom::netWMStateSkipTaskbar, X11::Atom::netWMStateSkipPager, X11::Atom::netWMStateAbove})
        EXPECT_TRUE(hasAtom(c->states, x.atom(state))) << x.atomName(x.atom(state));
    // A sticky bar would appear on both desktops, beside the bar that belongs to the other one.
    EXPECT_FALSE(hasAtom(c->states, x.atom(X11::Atom::netWMStateSticky)));

    showDesktop(1);
    EXPECT_FALSE(windows_->isOnActiveDesktop(first, bar));
    // Made and ordered just like the first. Only the current desktop differs, so ending on desktop
    // 1 shows that the desktop was read at this call.
    const uint32_t second = panels_.create(100, 900);
    windows_->ordering(second, bar, false);
    panels_.map(second);
    ASSERT_TRUE(waitUntil([&] { return managedOn(second, 1); }));
    EXPECT_TRUE(windows_->isOnActiveDesktop(second, bar));
    EXPECT_TRUE(managedOn(first, 0)) << "the first bar stays on its own desktop";

    // The window manager's own tools see one bar on each desktop.
    const auto listed = wmctrlDesktops();
    // Stops the test for a missing id, for which at() below would throw.
    ASSERT_TRUE(listed.count(first) && listed.count(second));
    EXPECT_EQ(listed.at(first), 0);
    EXPECT_EQ(listed.at(second), 1);

    showDesktop(0);
    EXPECT_TRUE(windows_->isOnActiveDesktop(first, bar));
    EXPECT_FALSE(windows_->isOnActiveDesktop(second, bar));
}

TEST_F(X11PanelWindows, AWindowHiddenAndShownAtOnceHasItsStatesAfterEveryMap) {
    auto& x = desk_->connection();
    // The desktop too: every desktop for a pop-up, the one it was shown on for a bar.
    auto hasStates = [&](uint32_t id, bool everyDesktop) {
        // One snapshot answers all the questions, so a type from before a remap is never combined
        // with states from after it.
        const auto c = client(id);
        if (!c || !c->viewable || c->desktop != (everyDesktop ? -1 : 0)) return false;
        if (c->types != std::vector<uint32_t>{x.atom(X11::Atom::netWMWindowTypeDock)}) return false;
        for (auto state :
             {X11::Atom::netWMStateSkipTaskbar, X11::Atom::netWMStateSkipPager, X11::Atom::netWMStateAbove})
            if (!hasAtom(c->states, x.atom(state))) return false;
        return true;
    };
    const PanelStyle bar{PanelLevel::bar, false, false, false, "Tavrelin Bar"};
    const PanelStyle popup{PanelLevel::popup, true, false, false, "Tavrelin Preview"};
    const uint32_t shown = panels_.create(100, 900), preview = panels_.create(200, 500);
    for (auto [w, style] : {std::pair{shown, bar}, std::pair{preview, popup}}) {
        windows_->ordering(w, style, false);
        panels_.map(w);
    }
    // The text after << is built only when the wait fails. It tells for both windows whether they
    // are known and viewable, and which states they hold.
    ASSERT_TRUE(waitUntil([&] { return hasStates(shown, false) && hasStates(preview, true); })) << [&] {
        std::string out;
        for (uint32_t w : {shown, preview}) {
            auto c = client(w);
            out += c ? (c->viewable ? "viewable:" : "unviewable:") : "none";
            if (c)
                for (auto a : c->states)
                    out += x.atomName(a) + " ";
            out += "| ";
        }
        return out;
    }();
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(panels_.raw())).data->root;
    // Repeated because the states have to survive later maps too, not just the first remap.
    for (int round = 0; round < 3; ++round) {
        // Hidden and shown again in one go, as the toolkit does when a window's flags change: it
        // writes its own window type for them, and the manager, dropping a withdrawn window's states
        // late, drops those written for the next map (both played here).
        for (auto w : {shown, preview}) {
            xcb_unmap_window(panels_.raw(), w);
            xcb_unmap_notify_event_t withdrawn{};
            withdrawn.response_type = XCB_UNMAP_NOTIFY;
            withdrawn.event = root;
            withdrawn.window = w;
            xcb_send_event(panels_.raw(), 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&withdrawn));
            xcb_flush(panels_.raw());
        }
        // Unmanaged: out of the manager's list, and read afresh once managed again.
        ASSERT_TRUE(waitUntil([&] { return !client(shown) && !client(preview); }))
            << "withdrawn, round " << round;
        // Atoms belong to the server, not to a connection, so this one, interned over the
        // desktop's, is good on the panels' as well.
        const uint32_t utility = x.intern("_NET_WM_WINDOW_TYPE_UTILITY");
        for (auto [w, style] : {std::pair{shown, bar}, std::pair{preview, popup}}) {
            windows_->ordering(w, style, false);
            // From here the test undoes what a panel needs: the type becomes utility, and states
            // and desktop are deleted. The wait below can succeed only if dock type, states and
            // desktop are put back afterwards.
            xcb_change_property(panels_.raw(), XCB_PROP_MODE_REPLACE, w, x.atom(X11::Atom::netWMWindowType),
                                XCB_ATOM_ATOM, 32, 1, &utility);
            xcb_delete_property(panels_.raw(), w, x.atom(X11::Atom::netWMState));
            xcb_delete_property(panels_.raw(), w, x.atom(X11::Atom::netWMDesktop));
            panels_.map(w);
        }
        EXPECT_TRUE(waitUntil([&] { return hasStates(shown, false) && hasStates(preview, true); }))
            << "round " << round;
    }
}

TEST_F(X11PanelWindows, ABarLetsThePointerThroughAndTakesItAgainAsTheSameMappedDock) {
    auto& x = desk_->connection();
    const uint32_t w = panels_.create(100, 900);
    int unmaps = 0;
    auto token = x.listen([&](const xcb_generic_event_t& e) {
        // The top bit marks events sent by a client; masking it counts those too, as 0x92 & 0x7f
        // is 0x12, the unmap event. The window is compared because other windows' unmaps may
        // arrive here.
        if ((e.response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
            reinterpret_cast<const xcb_unmap_notify_event_t&>(e).window == w)
            ++unmaps;
    });
    // Made to let the pointer through from its first map, as a bar that starts faded.
    const PanelStyle faded{PanelLevel::bar, false, true, false, "Tavrelin Bar"};
    windows_->ordering(w, faded, false);
    panels_.map(w);
    ASSERT_TRUE(waitUntil([&] { return managedOn(w, 0); }));
    // Taken from where the manager put the window, which need not be the place asked for. Left at
    // 100, 900 with its 300 by 60 size, the middle would be 250, 930.
    const Rect frame = client(w)->clientRect;
    const int px = int(frame.midX()), py = int(frame.midY());
    auto reached = [&] { return windowUnderPoint(x, px, py) == w; };
    EXPECT_FALSE(reached()) << "a faded bar lets the pointer through";
    for (int round = 0; round < 3; ++round) {
        // Both switches are waited for before the next one, so every wait starts from the opposite
        // answer and cannot pass on an old one.
        windows_->setIgnoresPointer(w, false);
        EXPECT_TRUE(waitUntil(reached)) << "taken again, round " << round;
        windows_->setIgnoresPointer(w, true);
        EXPECT_TRUE(waitUntil([&] { return !reached(); })) << "let through, round " << round;
    }
    // Never withdrawn for it: the same managed dock, with every state, on its desktop.
    windows_->setIgnoresPointer(w, false);
    ASSERT_TRUE(waitUntil(reached));
    EXPECT_EQ(unmaps, 0);
    const auto c = client(w);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->viewable);
    EXPECT_EQ(c->desktop, 0);
    EXPECT_EQ(c->types, std::vector<uint32_t>{x.atom(X11::Atom::netWMWindowTypeDock)});
    for (auto state :
         {X11::Atom::netWMStateSkipTaskbar, X11::Atom::netWMStateSkipPager, X11::Atom::netWMStateAbove})
        EXPECT_TRUE(hasAtom(c->states, x.atom(state))) << x.atomName(x.atom(state));
}

TEST_F(X11PanelWindows, PopUpsShowOnEveryDesktopAndABarOrderedFrontElsewhereMovesThere) {
    const PanelStyle popup{PanelLevel::popup, true, false, false, "Tavrelin Preview"};
    const uint32_t preview = panels_.create(200, 600);
    windows_->ordering(preview, popup, false);
    panels_.map(preview);
    ASSERT_TRUE(waitUntil([&] { return managedOn(preview, -1); }));
    // A window missing from the list would read as 0 here, since operator[] adds it, and so fail
    // as well.
    EXPECT_EQ(wmctrlDesktops()[preview], -1);

    const PanelStyle bar{PanelLevel::bar, false, false, false, "Tavrelin Bar"};
    const uint32_t shown = panels_.create(100, 900);
    windows_->ordering(shown, bar, false);
    panels_.map(shown);
    ASSERT_TRUE(waitUntil([&] { return managedOn(shown, 0); }));
    showDesktop(1);
    EXPECT_TRUE(windows_->isOnActiveDesktop(preview, popup));
    // No map follows this time: the bar is already mapped on desktop 0, and ordering it front has
    // to move it to desktop 1 by itself.
    windows_->ordering(shown, bar, true);
    ASSERT_TRUE(waitUntil([&] { return managedOn(shown, 1); }));
    // Asked once the manager's view has changed, so the panel code's answer is held against the
    // manager's.
    EXPECT_EQ(windows_->desktopOf(shown), 1);
    EXPECT_TRUE(windows_->isOnActiveDesktop(shown, bar));
}

} // namespace

} // namespace X11PanelWindowsTestFile
