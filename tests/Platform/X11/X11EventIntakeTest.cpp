// The X11 model's event intake, alone: events made by the test, the atoms of a connection to the
// private session.
#include <gtest/gtest.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11EventIntake.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace EventIntakeTest {

using namespace Platform;
using namespace Platform::X11;

using X11Test::Session;

// Made-up ids: the test creates no windows under them, so an event is sorted by comparing numbers
// alone. They have to differ from each other and from the root. client is never announced to the
// intake, while the other three are announced in SetUp.
constexpr uint32_t client = 0x400001, panel = 0x500001, panelFrame = 0x500002, checkWindow = 0x600001;

class X11EventIntake : public X11Test::ConnectionFixture {
  protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function only, so this
        // one has to stop by itself before it dereferences x_.
        if (!setUpHeld()) return;
        intake_ = std::make_unique<X11::X11EventIntake>(*x_);
        intake_->watchManager(checkWindow);
        // Both ids count as outside: the rows below send property changes to the panel itself and
        // a move to its frame, and expect either to raise the outside flag.
        intake_->watchOutside({panel, panelFrame});
    }

    xcb_generic_event_t property(uint32_t window, Atom atom, uint32_t sequence = 100) {
        xcb_property_notify_event_t p{};
        p.response_type = XCB_PROPERTY_NOTIFY;
        p.window = window;
        // The server hands out the numbers of atoms that are not predefined, so they are asked of
        // the live connection instead of being written down here.
        p.atom = x_->atom(atom);
        return as(p, sequence);
    }
    // Turns a typed event into the generic form that take() reads. The assertion keeps the copy
    // from running past the end of e, and the zeroed target leaves no stray bytes behind a shorter
    // event.
    template <class Event> xcb_generic_event_t as(const Event& event, uint32_t sequence = 100) {
        static_assert(sizeof(Event) <= sizeof(xcb_generic_event_t));
        xcb_generic_event_t e{};
        std::memcpy(&e, &event, sizeof(Event));
        // The full 32-bit number is XCB's own field behind the 32 bytes of the wire event, so the
        // typed structs do not carry it and it is set apart. Their 16-bit sequence stays zero.
        e.full_sequence = sequence;
        return e;
    }
    xcb_generic_event_t plain(uint8_t type, uint32_t window) {
        // Map, unmap, configure and destroy notifications all name their window right after the event
        // window.
        xcb_map_notify_event_t m{};
        m.response_type = type;
        m.event = window;
        m.window = window;
        return as(m);
    }

    // GoogleTest builds a new fixture for each test, so neither pending reads nor recorded read
    // numbers pass from one test to the next.
    std::unique_ptr<X11::X11EventIntake> intake_;
};

TEST_F(X11EventIntake, EachEventAsksForWhatItToldOf) {
    const uint32_t root = x_->root();
    // One event and the whole of what drain() must then report. Fields expected empty matter as
    // much as the others: they catch an event that asks for too much.
    struct Row {
        const char* name;
        xcb_generic_event_t event;
        uint32_t root;
        bool monitors, outside;
        std::vector<uint32_t> clients, geometry;
    };
    const Row rows[] = {
        {"the stacking", property(root, Atom::netClientListStacking), rootStacking, false, false, {}, {}},
        {"the active window", property(root, Atom::netActiveWindow), rootActive, false, false, {}, {}},
        {"the current desktop", property(root, Atom::netCurrentDesktop), rootDesktops, false, false, {}, {}},
        {"the number of desktops",
         property(root, Atom::netNumberOfDesktops),
         rootDesktops,
         false,
         false,
         {},
         {}},
        {"the work area", property(root, Atom::netWorkarea), rootWorkarea, false, false, {}, {}},
        {"the manager's check",
         property(root, Atom::netSupportingWMCheck),
         rootManager,
         false,
         false,
         {},
         {}},
        {"what the manager supports", property(root, Atom::netSupported), rootManager, false, false, {}, {}},
        {"another root property", property(root, Atom::netWMName), 0, false, false, {}, {}},
        {"a client's title", property(client, Atom::netWMName), 0, false, false, {client}, {}},
        {"a client's frame", property(client, Atom::netFrameExtents), 0, false, false, {client}, {client}},
        {"a client's room", property(client, Atom::netWMStrutPartial), 0, false, false, {client}, {}},
        {"a panel's room", property(panel, Atom::netWMStrut), 0, false, true, {panel}, {}},
        {"a panel's title", property(panel, Atom::netWMName), 0, false, false, {panel}, {}},
        {"the root's size", plain(XCB_CONFIGURE_NOTIFY, root), 0, true, false, {}, {}},
        {"a client moved", plain(XCB_CONFIGURE_NOTIFY, client), 0, false, false, {}, {client}},
        {"a panel's frame moved", plain(XCB_CONFIGURE_NOTIFY, panelFrame), 0, false, true, {}, {panelFrame}},
        {"a client shown", plain(XCB_MAP_NOTIFY, client), 0, false, false, {}, {client}},
        {"a panel hidden", plain(XCB_UNMAP_NOTIFY, panel), 0, false, true, {}, {panel}},
        {"a client gone", plain(XCB_DESTROY_NOTIFY, client), 0, false, false, {}, {}},
        {"the manager gone", plain(XCB_DESTROY_NOTIFY, checkWindow), rootAll, false, false, {}, {}},
    };
    for (const auto& r : rows) {
        // True means the event was taken, even where nothing has to be read: the unrelated root
        // property and the destroyed client are both taken and leave every field empty.
        EXPECT_TRUE(intake_->take(r.event)) << r.name;
        // Draining inside the loop empties the intake, so each row is judged by its own event
        // alone.
        const X11Reads got = intake_->drain();
        EXPECT_EQ(got.root, r.root) << r.name;
        EXPECT_EQ(got.monitors, r.monitors) << r.name;
        EXPECT_EQ(got.outside, r.outside) << r.name;
        EXPECT_EQ(got.clients, r.clients) << r.name;
        EXPECT_EQ(got.geometry, r.geometry) << r.name;
    }
    // What others read is left to them.
    xcb_key_press_event_t key{};
    key.response_type = XCB_KEY_PRESS;
    EXPECT_FALSE(intake_->take(as(key)));
    xcb_mapping_notify_event_t mapping{};
    mapping.response_type = XCB_MAPPING_NOTIFY;
    EXPECT_FALSE(intake_->take(as(mapping)));
}

TEST_F(X11EventIntake, ABatchAsksOnceForEachThingWhateverTheNumberOfEvents) {
    for (int i = 0; i < 3; ++i) {
        intake_->take(property(x_->root(), Atom::netClientListStacking));
        // The higher id goes in first on purpose: the list expected below starts with client, so
        // it must come out in ascending order, not in order of arrival, with the three repeats
        // folded into one.
        intake_->take(property(client + 1, Atom::netWMName));
        intake_->take(property(client, Atom::netWMName));
        intake_->take(plain(XCB_CONFIGURE_NOTIFY, client));
    }
    const X11Reads got = intake_->drain();
    EXPECT_EQ(got.root, uint32_t(rootStacking));
    EXPECT_EQ(got.clients, (std::vector<uint32_t>{client, client + 1}));
    EXPECT_EQ(got.geometry, (std::vector<uint32_t>{client}));
    // Asked once: the next batch starts with nothing to read.
    const X11Reads next = intake_->drain();
    EXPECT_EQ(next.root, 0u);
    EXPECT_FALSE(next.monitors || next.outside);
    EXPECT_TRUE(next.clients.empty() && next.geometry.empty());
}

// An event carries the number of the last request the server had handled when it arose. With a
// read sent as 200, an event numbered 199 came before it and is already in the reply, but one
// numbered 200 arose after the read was handled and needs another.
TEST_F(X11EventIntake, AChangeTheLastReadSawAlreadyIsNotReadAgain) {
    struct Row {
        const char* name;
        uint32_t readAt, event;
        bool again;
    };
    // Numbers wrap at 32 bits, so order is told by the signed difference: 5 - 0xfffffff0 is 21,
    // hence later, and the reverse is -21, hence earlier. A plain comparison would get both of the
    // last rows wrong.
    const Row rows[] = {
        {"told before the read", 200, 199, false},
        {"told as the read was asked", 200, 200, true},
        {"told after it", 200, 250, true},
        {"after it, past the wrap of the numbers", 0xfffffff0u, 5, true},
        {"before it, across the wrap", 5, 0xfffffff0u, false},
    };
    for (const auto& r : rows) {
        // Each row's number must replace the one before. Were 200 still held in the fourth row,
        // event 5 would count as earlier and the active window would not be read again.
        intake_->rootRead(rootActive, r.readAt);
        intake_->take(property(x_->root(), Atom::netActiveWindow, r.event));
        // Only the part read is spared: another part told of by an event as early is read.
        intake_->take(property(x_->root(), Atom::netWorkarea, r.event));
        // The work area is expected in every row since no read of it was ever recorded: event 199
        // leaves rootWorkarea alone, event 200 leaves both bits.
        EXPECT_EQ(intake_->drain().root, (r.again ? rootActive : 0u) | rootWorkarea) << r.name;
    }
}

TEST_F(X11EventIntake, MonitorChangesComeThroughRandROnceListening) {
    // RandR's event codes start at a base the server picks, so it is looked up at run time. The
    // returned data belongs to the connection and must not be freed.
    const auto* randr = xcb_get_extension_data(x_->raw(), &xcb_randr_id);
    ASSERT_TRUE(randr && randr->present);
    xcb_randr_screen_change_notify_event_t change{};
    change.response_type = randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
    EXPECT_FALSE(intake_->take(as(change))) << "heard before it asked";
    intake_->listen();
    EXPECT_TRUE(intake_->take(as(change)));
    // This drain also clears the flag, so the second check can pass only through the other RandR
    // event.
    EXPECT_TRUE(intake_->drain().monitors);
    xcb_randr_notify_event_t notify{};
    notify.response_type = randr->first_event + XCB_RANDR_NOTIFY;
    EXPECT_TRUE(intake_->take(as(notify)));
    EXPECT_TRUE(intake_->drain().monitors);
}

} // namespace EventIntakeTest
