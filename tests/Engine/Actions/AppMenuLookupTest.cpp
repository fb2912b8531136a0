/*
 * Looks up the New Window item in the menu bar of one simulated editor app and checks what is
 * found, what is skipped and how long it may take. Requests go through a recording wrapper around
 * the simulated accessibility layer, so a test can tell whether the app was asked at all. A mode
 * gate decides whether the lookup may ask, and a virtual clock measures the delays of slow and
 * hanging apps.
 */
#include "Engine/Actions/AppMenuLookup.h"

#include <gtest/gtest.h>

#include "Engine/RecordingAccessibility.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/VirtualClock.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppMenuLookupTestFile {

using namespace SimLook;
using Platform::Sim::SimAXBehaviour;
using Platform::Sim::SimMenuItem;

namespace {

constexpr int32_t editorPID = 20;

// Members are declared in the order they depend on each other, because C++ destroys them in
// reverse: the mode and the recorder go before the desktop they were built on, and the clock goes
// last.
struct MenuWorld {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<RecordingAccessibility> ax;
    std::unique_ptr<DeskMode> mode;

    explicit MenuWorld(std::vector<SimMenuItem> menuBar) {
        SimWorld world = twoDisplays();
        SimApp editor = app(editorPID, "Editor");
        editor.menuBar = std::move(menuBar);
        addApp(world, editor);
        desk = std::make_unique<SimDesktop>(loop, clock, world);
        ax = std::make_unique<RecordingAccessibility>(desk->accessibility(), clock);
        mode = std::make_unique<DeskMode>(*desk);
    }
    std::optional<Platform::AXElement> lookup() {
        return AppMenuLookup::newWindowItem(*ax, clock, editorPID, *mode->gate);
    }
};

// Without a title the node has none to read, and an enabled value of nullopt means that the state
// cannot be read, which is not the same as false.
SimMenuItem item(std::optional<std::string> title, std::vector<SimMenuItem> children = {},
                 std::optional<bool> enabled = true) {
    SimMenuItem m;
    m.title = std::move(title);
    m.children = std::move(children);
    m.enabled = enabled;
    return m;
}

} // namespace

TEST(AppMenuLookup, FindsTheEnabledNewWindowItemOfTheFileMenu) {
    MenuWorld w(Platform::Sim::standardMenuBar());
    const auto found = w.lookup();
    ASSERT_TRUE(found);
    // Counted before the press, so the check holds however many windows the desktop starts with.
    const auto windowsBefore = w.desk->onScreenWindowIDs().size();
    EXPECT_EQ(w.desk->accessibility().performAction(*found, Platform::AXName::press),
              Platform::AXError::success);
    // The indexes step from the bar item to its menu and then to the item in it. One press there
    // proves that the lookup returned this very element.
    EXPECT_EQ(w.desk->app(editorPID)->menuBar[0].children[0].children[1].presses, 1);
    EXPECT_EQ(w.desk->onScreenWindowIDs().size(), windowsBefore + 1) << "pressing it opens a window";
}

TEST(AppMenuLookup, MenuTrees) {
    struct Row {
        const char* name;
        std::vector<SimMenuItem> bar;
        bool found;
    };
    // A bar item does not hold its entries directly: an untitled menu node sits between them, so
    // each tree below is three levels deep.
    const auto menu = [](std::vector<SimMenuItem> items) { return item(std::nullopt, std::move(items)); };
    // Only a clear false rules an item out; an unreadable state still counts as enabled. Titles
    // must match in case once spaces and tabs are trimmed.
    const Row rows[] = {
        {"disabled item", {item("File", {menu({item("New Window", {}, false)})})}, false},
        {"enabled state unreadable", {item("File", {menu({item("New Window", {}, std::nullopt)})})}, true},
        {"titles trimmed of spaces and tabs", {item(" File\t", {menu({item("\tNew Window ")})})}, true},
        {"not in the File menu", {item("Window", {menu({item("New Window")})})}, false},
        {"item without a title", {item("File", {menu({item(std::nullopt)})})}, false},
        {"a second File menu is searched",
         {item("File", {menu({item("Open")})}), item("File", {menu({item("New Window")})})},
         true},
        {"other case is another title", {item("File", {menu({item("new window")})})}, false},
        {"no menu bar", {}, false},
    };
    for (const auto& r : rows) {
        MenuWorld w(r.bar);
        EXPECT_EQ(w.lookup().has_value(), r.found) << r.name;
    }
}

TEST(AppMenuLookup, AsksTheAppNothingInStrictMode) {
    MenuWorld w(Platform::Sim::standardMenuBar());
    w.mode->choose(OperatingMode::strict);
    EXPECT_EQ(w.lookup(), std::nullopt);
    // An empty record shows that the gate is asked before the first request, not that a result was
    // thrown away afterwards.
    EXPECT_TRUE(w.ax->calls.empty());
}

TEST(AppMenuLookup, GivesUpAfterItsDeadlineAgainstASlowApp) {
    for (double delay : {0.01, 0.1}) {
        MenuWorld w(Platform::Sim::standardMenuBar());
        w.desk->setAXBehaviour(editorPID, SimAXBehaviour{SimAXBehaviour::Mode::slow, {}, delay});
        const double start = w.clock.uptime();
        const auto found = w.lookup();
        const double spent = w.clock.uptime() - start;
        if (delay < 0.05) {
            EXPECT_TRUE(found) << "a little slow is fine";
        } else {
            EXPECT_FALSE(found);
            // One messaging timeout on top of the deadline leaves room for a request already under
            // way when the deadline passes.
            EXPECT_LE(spent, AppMenuLookup::deadline + Platform::Accessibility::messagingTimeout);
        }
    }
    MenuWorld hanging(Platform::Sim::standardMenuBar());
    hanging.desk->setAXBehaviour(editorPID, SimAXBehaviour{SimAXBehaviour::Mode::hanging, {}, 0});
    const double start = hanging.clock.uptime();
    EXPECT_FALSE(hanging.lookup());
    // The whole lookup must fit into a single timeout, so it cannot wait out a second unanswered
    // request.
    EXPECT_LE(hanging.clock.uptime() - start, Platform::Accessibility::messagingTimeout);
}

} // namespace AppMenuLookupTestFile
