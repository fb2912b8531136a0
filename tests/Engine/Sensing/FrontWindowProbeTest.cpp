/*
 * Checks how a window list in property-list form becomes entries with an id, an owner pid, a frame
 * and a title. The first test varies one key at a time of a valid window dictionary, the second
 * covers the order of the list and malformed lists. The last one reads the list from a simulated
 * desktop's window server, so the same filter meets data that no test wrote by hand.
 */
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Engine/SimOneDisplay.h"

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/WindowServer.h"

#include <gtest/gtest.h>

#include <cmath>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FrontWindowProbeTestFile {

using namespace Platform;
using FrontWindowProbe::Entry;
using Dict = PlistValue::Dictionary;

namespace {

// Valid baseline on layer 0, from which the table rows deviate. The id is 64 bits wide so that a
// row can pass 4000000000, which does not fit a signed 32-bit integer.
Dict window(int64_t id, int64_t pid) {
    return Dict{{WindowKey::number, id},
                {WindowKey::ownerPID, pid},
                {WindowKey::layer, int64_t{0}},
                {WindowKey::bounds, WindowServer::boundsValue(Rect{10, 20, 300, 200})},
                {WindowKey::name, "Inbox"}};
}

// Works on its own copy of the dictionary. An absent value erases the key instead of storing it,
// which is how the rows express "no layer" or "no owner".
Dict with(Dict d, const char* key, PlistValue value) {
    if (value.isAbsent())
        d.erase(key);
    else
        d[key] = std::move(value);
    return d;
}

} // namespace

TEST(FrontWindowProbe, ReadsOneWindowDictionary) {
    // What the unchanged window(5, 42) has to read as. Rows whose change must make no difference
    // expect it too.
    const Entry full{5, 42, Rect{10, 20, 300, 200}, "Inbox"};
    struct Row {
        const char* name;
        Dict window;
        // nullopt means the window has to be left out of the result, not returned with defaults.
        std::optional<Entry> want;
    };
    const Row rows[] = {
        {"ordinary window", window(5, 42), full},
        {"layer -1 is normal", with(window(5, 42), WindowKey::layer, int64_t{-1}), full},
        {"no layer counts as normal", with(window(5, 42), WindowKey::layer, PlistValue()), full},
        {"a layer that is not a number is ignored", with(window(5, 42), WindowKey::layer, "25"), full},
        {"layer 0 given as a double", with(window(5, 42), WindowKey::layer, 0.0), full},
        {"layer 25 (a panel) is not normal", with(window(5, 42), WindowKey::layer, int64_t{25}),
         std::nullopt},
        {"layer 3 is not normal", with(window(5, 42), WindowKey::layer, int64_t{3}), std::nullopt},
        {"no window number", with(window(5, 42), WindowKey::number, PlistValue()), std::nullopt},
        {"window number as text", with(window(5, 42), WindowKey::number, "5"), std::nullopt},
        {"no owner", with(window(5, 42), WindowKey::ownerPID, PlistValue()), std::nullopt},
        {"owner as a Bool", with(window(5, 42), WindowKey::ownerPID, true), std::nullopt},
        {"owner that is not a number at all", with(window(5, 42), WindowKey::ownerPID, NAN), std::nullopt},
        {"no bounds: zero frame", with(window(5, 42), WindowKey::bounds, PlistValue()),
         Entry{5, 42, Rect{}, "Inbox"}},
        {"bounds missing a side: zero frame",
         with(window(5, 42), WindowKey::bounds, Dict{{"X", 1.0}, {"Y", 2.0}, {"Width", 3.0}}),
         Entry{5, 42, Rect{}, "Inbox"}},
        {"bounds of another kind: zero frame", with(window(5, 42), WindowKey::bounds, "10,20,300,200"),
         Entry{5, 42, Rect{}, "Inbox"}},
        {"empty title reads as none", with(window(5, 42), WindowKey::name, ""), Entry{5, 42, full.frame, {}}},
        {"no title", with(window(5, 42), WindowKey::name, PlistValue()), Entry{5, 42, full.frame, {}}},
        {"title of another kind", with(window(5, 42), WindowKey::name, int64_t{7}),
         Entry{5, 42, full.frame, {}}},
        {"large window numbers stay unsigned", window(4000000000, 42),
         Entry{4000000000u, 42, full.frame, "Inbox"}},
    };
    for (const auto& r : rows) {
        const auto got = FrontWindowProbe::normalWindows(PlistValue(PlistValue::Array{r.window}));
        if (r.want) {
            // An ASSERT, because got[0] below must not be read from an empty result.
            ASSERT_EQ(got.size(), 1u) << r.name;
            EXPECT_EQ(got[0], *r.want) << r.name;
        } else {
            EXPECT_TRUE(got.empty()) << r.name;
        }
    }
}

TEST(FrontWindowProbe, KeepsTheListOrderAndNeedsAListOfDictionaries) {
    // The list holds 3, 9, 1, 2 and window 9 drops out for its layer, which leaves 3, 1, 2. The
    // ids are deliberately unsorted, so a result sorted by id would fail.
    const PlistValue list(PlistValue::Array{window(3, 1), with(window(9, 2), WindowKey::layer, int64_t{25}),
                                            window(1, 2), window(2, 1)});
    std::vector<uint32_t> ids;
    for (const auto& e : FrontWindowProbe::normalWindows(list))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 1, 2}));

    EXPECT_TRUE(FrontWindowProbe::normalWindows(PlistValue()).empty()) << "no answer";
    EXPECT_TRUE(FrontWindowProbe::normalWindows(PlistValue(window(3, 1))).empty()) << "not a list";
    EXPECT_TRUE(FrontWindowProbe::normalWindows(PlistValue(PlistValue::Array{})).empty());
    // One foreign element empties the whole answer: window 3 is valid and still not reported.
    EXPECT_TRUE(
        FrontWindowProbe::normalWindows(PlistValue(PlistValue::Array{window(3, 1), PlistValue("x")})).empty())
        << "a list with something other than a dictionary";
}

TEST(FrontWindowProbe, SeesTheOnScreenWindowsOfTheSimulatedDesktopFrontToBack) {
    using namespace Platform::Sim;
    // The desktop is built on the clock and the loop, so both are declared before it and destroyed
    // after it.
    VirtualClock clock;
    ManualRunLoop loop(clock);
    SimWorld world = oneDisplayWorld();
    SimApp mail;
    mail.pid = 42;
    mail.bundleID = "com.example.mail";
    SimApp menuExtra;
    menuExtra.pid = 43;
    world.apps = {mail, menuExtra};
    world.screenRecordingGranted = true;
    SimDesktop desk(loop, clock, world);

    SimWindow w;
    w.pid = 42;
    w.frame = Rect{100, 80, 800, 600};
    w.title = "Inbox";
    const uint32_t inbox = desk.openWindow(w);
    w.title = "Draft";
    const uint32_t draft = desk.openWindow(w);
    w.title = "Old";
    const uint32_t old = desk.openWindow(w);
    // Layer 25 keeps the panel out of the entries although it is on screen.
    SimWindow panel;
    panel.pid = 43;
    panel.layer = 25;
    panel.frame = Rect{1300, 0, 30, 24};
    desk.openWindow(panel);
    // Minimizing takes "Old" off the on-screen list, and raising puts "Inbox" in front of the
    // later opened "Draft". That leaves two entries, Inbox first.
    desk.minimizeWindow(old);
    desk.raiseWindow(inbox);

    const auto entries = FrontWindowProbe::normalWindows(desk.windowServer());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (Entry{inbox, 42, Rect{100, 80, 800, 600}, "Inbox"}));
    EXPECT_EQ(entries[1].id, draft);

    // A window server that gives no list reads as no windows rather than as a failure.
    desk.setWindowListAvailable(false);
    EXPECT_TRUE(FrontWindowProbe::normalWindows(desk.windowServer()).empty());
}

} // namespace FrontWindowProbeTestFile
