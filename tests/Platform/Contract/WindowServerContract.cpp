#include <QString>

#include <map>
#include <set>

#include "DesktopContract.h"
#include "Platform/Screens.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

namespace DesktopContract {

using namespace Platform;

TEST_P(WindowServerContract, TheWindowListHoldsShownWindowsFrontToBackWithOwnersAndFrames) {
    const std::vector<std::pair<std::string, Point>> asked{
        {"tav-a", {50, 60}}, {"tav-b", {500, 60}}, {"tav-c", {1400, 100}}}; // c on the second display
    std::map<std::string, ShownWindow> shown;
    for (const auto& [title, origin] : asked) {
        shown[title] = driver().openWindow(title, origin);
        ASSERT_NE(shown[title].id, 0u) << title;
    }
    // Activated b, c, a in turn: a stands in front, then c, then b.
    for (const char* title : {"tav-b", "tav-c", "tav-a"}) {
        driver().activate(shown[title]);
        ASSERT_TRUE(driver().waitUntil([&] {
            const auto list = entries("tav-");
            return !list.empty() && titleOf(list.front()) == title;
        })) << title;
    }
    const auto list = entries("tav-");
    ASSERT_EQ(list.size(), 3u);
    const std::vector<std::string> order{"tav-a", "tav-c", "tav-b"};
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const ShownWindow& w = shown[order[i]];
        EXPECT_EQ(titleOf(list[i]), order[i]);
        EXPECT_EQ(numberOf(list[i], WindowKey::number), w.id);
        EXPECT_EQ(numberOf(list[i], WindowKey::ownerPID), w.pid);
        EXPECT_EQ(numberOf(list[i], WindowKey::layer), 0);
        EXPECT_TRUE(flagOf(list[i], WindowKey::isOnScreen));
        // The owner is a running app, named in the entry as the workspace names it.
        const auto app = desk().workspace().runningApplication(w.pid);
        ASSERT_TRUE(app);
        const auto* owner = field(list[i], WindowKey::ownerName);
        ASSERT_TRUE(owner && owner->asString());
        EXPECT_EQ(*owner->asString(), app->name.value_or(""));
        const auto* boundsField = field(list[i], WindowKey::bounds);
        ASSERT_NE(boundsField, nullptr);
        const auto bounds = WindowServer::rectFromBounds(*boundsField);
        ASSERT_TRUE(bounds);
        // The frame, decorations included, stands where the window asked its top left to be.
        const Point want = std::find_if(asked.begin(), asked.end(), [&](const auto& a) {
                               return a.first == order[i];
                           })->second;
        EXPECT_EQ(bounds->x, want.x);
        EXPECT_EQ(bounds->y, want.y);
        EXPECT_GT(bounds->width, 200);
        EXPECT_GT(bounds->height, 100);
    }
    // The active window's app is frontmost (a window manager may announce the active window after
    // the new stacking).
    EXPECT_TRUE(driver().waitUntil([&] {
        const auto front = desk().workspace().frontmostApplication();
        return front && front->pid == shown["tav-a"].pid;
    }));
    // The light query of the idle tick agrees with the full list, entry for entry.
    for (uint32_t options : {WindowListOption::allWindows, WindowListOption::onScreenOnly,
                             WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements}) {
        const auto fast = desk().windowServer().windowSignatures(options);
        const auto full = desk().windowServer().WindowServer::windowSignatures(options);
        ASSERT_TRUE(fast && full) << options;
        ASSERT_EQ(fast->size(), full->size()) << options;
        ASSERT_GE(fast->size(), 3u);
        for (std::size_t i = 0; i < fast->size(); ++i) {
            const auto &x = (*fast)[i], &y = (*full)[i];
            EXPECT_EQ(x.isEntry, y.isEntry) << i;
            EXPECT_EQ(x.number, y.number) << i;
            EXPECT_EQ(x.ownerPID, y.ownerPID) << i;
            EXPECT_EQ(x.layer, y.layer) << i;
            EXPECT_EQ(x.bounds, y.bounds) << i;
        }
    }
}

TEST_P(WindowServerContract, DisplaysHaveBoundsScreensAndDistinctCanonicalUUIDs) {
    auto& ws = desk().windowServer();
    const auto ids = ws.activeDisplays();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ws.mainDisplay(), ids[0]);
    EXPECT_EQ(ws.displayBounds(ids[0]), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(ws.displayBounds(ids[1]), (Rect{1280, 0, 1280, 1024}));
    const auto u0 = ws.displayUUID(ids[0]), u1 = ws.displayUUID(ids[1]);
    ASSERT_TRUE(u0 && u1);
    EXPECT_NE(*u0, *u1);
    for (const auto& u : {*u0, *u1}) {
        EXPECT_EQ(u.size(), 36u) << u;
        EXPECT_EQ(u, QString::fromStdString(u).toUpper().toStdString());
    }
    EXPECT_EQ(ws.displayUUID(ids[0]), u0) << "asked again, the same";
    // A display that is not there has no bounds and no UUID.
    const uint32_t unknown = std::max(ids[0], ids[1]) + 1000;
    EXPECT_EQ(ws.displayBounds(unknown), Rect());
    EXPECT_FALSE(ws.displayUUID(unknown));

    // The screens are the same displays in the y-up space.
    const auto screens = desk().screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].displayID, ids[0]);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(screens[1].frame, (Rect{1280, 0, 1280, 1024}));
    for (const auto& s : screens) {
        ASSERT_TRUE(s.displayID);
        EXPECT_EQ(Screens::flipped(s.frame, screens[0].frame.height), ws.displayBounds(*s.displayID));
    }
}

TEST_P(WindowServerContract, ShowingAnotherDesktopTakesItsWindowsOffScreenAndPostsOneChange) {
    driver().haveTwoDesktops();
    const ShownWindow w = driver().openWindow("tav-desk", {100, 100});
    ASSERT_NE(w.id, 0u);
    auto& ws = desk().windowServer();
    auto currentSpaceOfMain = [&]() -> int64_t {
        const PlistValue spaces = ws.managedDisplaySpaces();
        const auto* list = spaces.asArray();
        if (!list || list->empty()) return -1;
        const auto* current = field((*list)[0], SpacesKey::currentSpace);
        return current ? numberOf(*current, SpacesKey::managedSpaceID) : -1;
    };
    const int64_t before = currentSpaceOfMain();
    ASSERT_GE(before, 0);
    // The window lies in the Space its display shows; a window that is not there lies in none.
    const PlistValue spaces = ws.spacesForWindows({w.id}, allSpacesMask);
    ASSERT_TRUE(spaces.asArray());
    EXPECT_EQ(*spaces.asArray(), PlistValue::Array{PlistValue(before)});
    EXPECT_EQ(ws.spacesForWindows({w.id + 100000}, allSpacesMask), PlistValue(PlistValue::Array{}));

    int changes = 0;
    auto token = desk().workspace().notificationCenter().observe(Workspace::activeSpaceDidChange, nullptr,
                                                                 [&](const Notification&) { ++changes; });
    driver().showOtherDesktop();
    ASSERT_TRUE(driver().waitUntil([&] { return changes >= 1; }));
    EXPECT_NE(currentSpaceOfMain(), before);
    EXPECT_FALSE(isOnScreen(w.id));
    // A later change that is seen proves every event of the switch was handled: still one post.
    ASSERT_NE(driver().openWindow("tav-marker", {300, 300}).id, 0u);
    EXPECT_EQ(changes, 1);
    // Space ids differ per display and desktop.
    std::set<int64_t> ids;
    size_t count = 0;
    const PlistValue after = ws.managedDisplaySpaces(); // one list: a temporary ends before the loop
    for (const auto& display : *after.asArray())
        for (const auto& s : *field(display, SpacesKey::spaces)->asArray()) {
            ids.insert(numberOf(s, SpacesKey::managedSpaceID));
            ++count;
        }
    EXPECT_GE(count, 4u);
    EXPECT_EQ(ids.size(), count);
}

TEST_P(WindowServerContract, TheListToldAgainstWhatAReaderHoldsGivesTheEntriesOfWindowsThatChanged) {
    const ShownWindow still = driver().openWindow("tav-still", {50, 60});
    const ShownWindow changed = driver().openWindow("tav-changed", {500, 60});
    ASSERT_NE(still.id, 0u);
    ASSERT_NE(changed.id, 0u);
    auto& ws = desk().windowServer();
    const uint32_t options = WindowListOption::allWindows;
    // A reader that holds nothing gets every entry, as the full list has them.
    const auto all = ws.windowListUpdate(options, [](const WindowStamp&) { return false; });
    const PlistValue full = ws.windowList(options);
    ASSERT_TRUE(all && full.asArray());
    ASSERT_EQ(all->windows.size(), full.asArray()->size());
    ASSERT_EQ(all->entries.size(), all->windows.size());
    for (size_t i = 0; i < all->entries.size(); ++i) {
        EXPECT_EQ(all->entries[i].first, i);
        EXPECT_EQ(all->entries[i].second, (*full.asArray())[i]) << i;
        EXPECT_EQ(all->windows[i].window, numberOf((*full.asArray())[i], WindowKey::number)) << i;
    }
    // A reader that holds them all gets none.
    std::map<uint32_t, uint64_t> held;
    for (const auto& s : all->windows)
        held[s.window] = s.revision;
    const auto known = [&](const WindowStamp& s) {
        const auto it = held.find(s.window);
        return it != held.end() && it->second == s.revision;
    };
    const auto same = ws.windowListUpdate(options, known);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->windows, all->windows);
    EXPECT_TRUE(same->entries.empty());

    // A window that changed comes with its new entry; one nobody touched does not.
    driver().minimize(changed.id);
    ASSERT_TRUE(driver().waitUntil([&] { return !isOnScreen(changed.id); }));
    const auto after = ws.windowListUpdate(options, known);
    const PlistValue fullAfter = ws.windowList(options);
    ASSERT_TRUE(after && fullAfter.asArray());
    ASSERT_EQ(after->windows.size(), fullAfter.asArray()->size());
    std::set<uint32_t> given;
    for (const auto& [index, entry] : after->entries) {
        ASSERT_LT(index, after->windows.size());
        EXPECT_FALSE(known(after->windows[index])) << "only what the reader lacks";
        EXPECT_EQ(entry, (*fullAfter.asArray())[index]);
        given.insert(after->windows[index].window);
    }
    EXPECT_TRUE(given.count(changed.id));
    EXPECT_FALSE(given.count(still.id));
}

} // namespace DesktopContract
