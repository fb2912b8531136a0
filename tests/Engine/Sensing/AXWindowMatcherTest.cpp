/*
 * Checks how AXWindowMatcher::resolve turns window descriptors into accessibility elements, and
 * above all what that costs. A simulated app opens windows on the desk, a recording wrapper notes
 * each accessibility call by name, and the tests compare the elements found with the calls
 * counted. The cases are lookups one by one, a single read of the app's list, and an app that
 * hangs.
 */
#include "Engine/Sensing/AXWindowMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/RecordingAccessibility.h"
#include "Engine/SensingWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AXWindowMatcherTestFile {

using namespace SensingWorld;

namespace {

struct Fixture : Desk {
    RecordingAccessibility ax{desk->accessibility(), clock};
    std::vector<CGWindowDescriptor> windows;

    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            // Each window gets its own origin, stepping by 10 and 5: window 1 sits at (10, 5),
            // window 2 at (20, 10). A match by frame alone therefore has one possible answer.
            const Rect frame{double(10 * i), double(5 * i), 300, 200};
            const uint32_t id = desk->openWindow(window(0, notes, frame, mainDesk1));
            windows.push_back({id, frame, {}});
        }
    }
    size_t calls(const std::string& what) const {
        return std::count_if(ax.calls.begin(), ax.calls.end(), [&](const auto& c) { return c.what == what; });
    }
};

} // namespace

TEST(AXWindowMatcher, AFewWindowsAreLookedUpAloneAndManyInTheAppsOneList) {
    for (const size_t asked :
         {size_t{1}, AXWindowMatcher::directLookups, AXWindowMatcher::directLookups + 1, size_t{60}}) {
        SCOPED_TRACE(asked);
        Fixture f(60);
        const std::vector<CGWindowDescriptor> some(f.windows.end() - asked, f.windows.end());
        const auto found = AXWindowMatcher::resolve(f.ax, notes, some);
        ASSERT_EQ(found.size(), asked);
        for (const auto& w : some)
            EXPECT_EQ(f.ax.windowID(found.at(w.id)).windowID, w.id);
        // The limit itself still counts as few: directLookups windows cost that many single
        // lookups, while one more costs a single read of the list.
        const bool alone = asked <= AXWindowMatcher::directLookups;
        EXPECT_EQ(f.calls("window element"), alone ? asked : 0u);
        EXPECT_EQ(f.calls("read AXWindows"), alone ? 0u : 1u);
    }
}

TEST(AXWindowMatcher, WithoutTheLookupTheAppsListIsRead) {
    Fixture f(3);
    f.desk->setWindowIDLookupAvailable(false);
    const auto found = AXWindowMatcher::resolve(f.ax, notes, {f.windows[1]});
    EXPECT_EQ(found.size(), 1u); // by its frame, the only window there
    EXPECT_EQ(f.calls("window element"), 0u);
    EXPECT_EQ(f.calls("read AXWindows"), 1u);
}

TEST(AXWindowMatcher, AnAppThatDoesNotAnswerIsAskedOnce) {
    Fixture f(3);
    f.desk->setAXBehaviour(notes, {Platform::Sim::SimAXBehaviour::Mode::hanging});
    const double before = f.clock.uptime();
    EXPECT_TRUE(AXWindowMatcher::resolve(f.ax, notes, {f.windows[0], f.windows[1]}).empty());
    EXPECT_EQ(f.calls("window element") + f.calls("read AXWindows"), 1u);
    EXPECT_LE(f.clock.uptime() - before, Platform::Accessibility::messagingTimeout + 1e-9);
}

} // namespace AXWindowMatcherTestFile
