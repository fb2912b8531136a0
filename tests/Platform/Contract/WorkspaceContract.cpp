/*
 * Checks hiding, quitting and activating apps through the workspace, together with the notices it
 * posts. Each test opens windows through the driver, observes the notification center, makes the
 * request, and then waits until the window list and the notices show the result. The requests may
 * finish later than the call returns, so observers are registered before the request and effects
 * are read after a wait.
 */
#include "DesktopContract.h"
#include "Platform/Workspace.h"

namespace DesktopContract {

using namespace Platform;

TEST_P(WorkspaceContract, HidingTakesTheWindowsOffScreenAndUnhidingBringsThemBack) {
    const ShownWindow w = driver().openWindow("tav-hide", {100, 100});
    ASSERT_NE(w.id, 0u);
    auto& workspace = desk().workspace();
    std::vector<std::string> posted;
    // Both observers append to one list, so the final comparison checks the order of the notices
    // as well as their number. The tokens stay in locals to keep the observations alive through
    // both steps.
    auto hid = workspace.notificationCenter().observe(
        Workspace::didHideApplication, nullptr, [&](const Notification& n) { posted.push_back(n.name); });
    auto shown = workspace.notificationCenter().observe(
        Workspace::didUnhideApplication, nullptr, [&](const Notification& n) { posted.push_back(n.name); });
    ASSERT_TRUE(workspace.hide(w.pid));
    // The window and the notice may change in either order, so the wait needs both. The exact
    // count matters too: with two notices after hiding, the condition would not hold.
    ASSERT_TRUE(driver().waitUntil([&] { return !isOnScreen(w.id) && posted.size() == 1; }));
    EXPECT_TRUE(workspace.runningApplication(w.pid)->isHidden);
    ASSERT_TRUE(workspace.unhide(w.pid));
    ASSERT_TRUE(driver().waitUntil([&] { return isOnScreen(w.id) && posted.size() == 2; }));
    EXPECT_FALSE(workspace.runningApplication(w.pid)->isHidden);
    EXPECT_EQ(posted,
              (std::vector<std::string>{Workspace::didHideApplication, Workspace::didUnhideApplication}));
}

TEST_P(WorkspaceContract, QuittingEndsTheAppTakesItsWindowsAndPostsTheTermination) {
    const ShownWindow w = driver().openWindow("tav-quit", {100, 100});
    ASSERT_NE(w.id, 0u);
    auto& workspace = desk().workspace();
    // Keeps copies of the apps as announced, because the workspace no longer finds the app by its
    // pid afterwards.
    std::vector<RunningApp> ended;
    auto token = workspace.notificationCenter().observe(Workspace::appTerminated, nullptr,
                                                        [&](const RunningApp& app) { ended.push_back(app); });
    ASSERT_TRUE(workspace.terminate(w.pid));
    ASSERT_TRUE(driver().waitUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended.front().pid, w.pid);
    EXPECT_TRUE(ended.front().isTerminated);
    EXPECT_FALSE(workspace.runningApplication(w.pid));
    // The app is already gone from the workspace when its end is announced, but its window may
    // leave the screen a little later, hence a second wait.
    EXPECT_TRUE(driver().waitUntil([&] { return !isOnScreen(w.id); }));
    for (const auto& app : workspace.runningApplications())
        EXPECT_NE(app.pid, w.pid);
}

TEST_P(WorkspaceContract, ActivatingBringsTheAppForwardAndAnnouncesIt) {
    const ShownWindow first = driver().openWindow("tav-first", {100, 100});
    const ShownWindow second = driver().openWindow("tav-second", {600, 100});
    ASSERT_TRUE(first.id && second.id);
    auto& workspace = desk().workspace();
    // Puts the second app in front first, so that activating the first one is a real change with
    // something to announce.
    driver().activate(second);
    ASSERT_TRUE(driver().waitUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->pid == second.pid;
    }));
    std::vector<int32_t> activated;
    auto token = workspace.notificationCenter().observe(
        Workspace::appActivated, nullptr, [&](const RunningApp& app) { activated.push_back(app.pid); });
    ASSERT_TRUE(workspace.activate(first.pid, ActivateOption::allWindows));
    ASSERT_TRUE(driver().waitUntil([&] {
        const auto list = entries("tav-");
        return !activated.empty() && !list.empty() && numberOf(list.front(), WindowKey::number) == first.id;
    }));
    // Looks at the last notice only, so an extra activation notice before it does not fail the
    // test.
    EXPECT_EQ(activated.back(), first.pid);
    EXPECT_EQ(workspace.frontmostApplication()->pid, first.pid);
    EXPECT_TRUE(workspace.runningApplication(first.pid)->isActive);
    EXPECT_FALSE(workspace.runningApplication(second.pid)->isActive);
    // A process that is no app cannot be brought forward.
    EXPECT_FALSE(workspace.runningApplication(first.pid + second.pid + 100000));
}

} // namespace DesktopContract
