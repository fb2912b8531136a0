/*
 * Holds an accessibility implementation to two promises: it describes a window as the window list
 * does, and it reports minimizing and restoring whoever asked for them. The driver plays the
 * outside user, the accessibility interface plays the app, and the window list is the independent
 * witness. Changes arrive on later turns of the loop, so the tests wait on conditions before they
 * check results.
 */
#include "DesktopContract.h"
#include "Platform/Accessibility.h"
#include "Platform/WindowServer.h"

namespace DesktopContract {

using namespace Platform;

TEST_P(AccessibilityContract, AnAppListsItsWindowWithTheFrameAndNumberOfTheWindowList) {
    const ShownWindow w = driver().openWindow("tav-ax", {120, 140});
    ASSERT_NE(w.id, 0u);
    auto& ax = desk().accessibility();
    ASSERT_TRUE(ax.isProcessTrusted());
    const auto windows = ax.copyAttribute(ax.applicationElement(w.pid), AXName::windows);
    ASSERT_EQ(windows.error, AXError::success);
    ASSERT_TRUE(windows.value.asElements());
    // Exactly one window is required before taking the first, so the checks below cannot be about
    // another window of the app.
    ASSERT_EQ(windows.value.asElements()->size(), 1u);
    const AXElement element = windows.value.asElements()->front();
    // The number ties the accessibility element to the window list entry; without it, the frames
    // compared below might belong to different windows.
    EXPECT_EQ(ax.windowID(element).windowID, w.id);
    const auto listed = entries("tav-ax");
    ASSERT_EQ(listed.size(), 1u);
    const auto frame = WindowServer::rectFromBounds(*field(listed[0], WindowKey::bounds));
    ASSERT_TRUE(frame);
    EXPECT_EQ(ax.copyAttribute(element, AXName::position).value.asPoint(), frame->origin());
    EXPECT_EQ(ax.copyAttribute(element, AXName::size).value.asSize(), frame->size());
    const auto title = ax.copyAttribute(element, AXName::title);
    ASSERT_TRUE(title.value.asString());
    EXPECT_EQ(*title.value.asString(), "tav-ax");
    EXPECT_EQ(ax.copyAttribute(element, AXName::minimized).value, AXValue(false));
}

TEST_P(AccessibilityContract, MinimizingAndRestoringAreHeardWhicheverSideAsks) {
    const ShownWindow w = driver().openWindow("tav-min", {100, 100});
    ASSERT_NE(w.id, 0u);
    auto& ax = desk().accessibility();
    const auto windows = ax.copyAttribute(ax.applicationElement(w.pid), AXName::windows);
    ASSERT_TRUE(windows.value.asElements() && !windows.value.asElements()->empty());
    const AXElement window = windows.value.asElements()->front();
    std::vector<std::string> heard;
    // The callback refers to the list and the window by reference, so both are declared before the
    // observer and outlive it.
    auto observer = ax.createObserver(w.pid, [&](const AXElement& e, const std::string& name) {
        if (e == window) heard.push_back(name);
    });
    ASSERT_EQ(observer.error, AXError::success);
    observer.observer->setScheduled(true);
    ASSERT_EQ(observer.observer->addNotification(window, AXName::windowMiniaturized), AXError::success);
    // A second registration is refused and must not double the delivery, which the single entry
    // heard after minimizing confirms.
    EXPECT_EQ(observer.observer->addNotification(window, AXName::windowMiniaturized),
              AXError::notificationAlreadyRegistered);
    ASSERT_EQ(observer.observer->addNotification(window, AXName::windowDeminiaturized), AXError::success);
    EXPECT_EQ(ax.copyAttribute(window, AXName::minimized).value, AXValue(false));

    // From outside, as the window manager's own button would.
    driver().minimize(w.id);
    ASSERT_TRUE(driver().waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{AXName::windowMiniaturized});
    EXPECT_EQ(ax.copyAttribute(window, AXName::minimized).value, AXValue(true));
    EXPECT_FALSE(isOnScreen(w.id));
    // Still one of the app's windows, so it can be brought back.
    auto listed = ax.copyAttribute(ax.applicationElement(w.pid), AXName::windows);
    ASSERT_TRUE(listed.value.asElements());
    EXPECT_EQ(*listed.value.asElements(), std::vector<AXElement>{window});

    // Through Accessibility; observers hear of it on a later turn, never inside the request.
    ASSERT_EQ(ax.setAttribute(window, AXName::minimized, AXValue(false)), AXError::success);
    // Checked before the loop runs again: the count is still 1, so the request returned without
    // calling the observer from inside itself.
    EXPECT_EQ(heard.size(), 1u);
    // Both conditions are awaited together because the notification and the window list need not
    // change on the same turn.
    ASSERT_TRUE(driver().waitUntil([&] { return heard.size() == 2 && isOnScreen(w.id); }));
    EXPECT_EQ(heard.back(), AXName::windowDeminiaturized);
    EXPECT_EQ(ax.copyAttribute(window, AXName::minimized).value, AXValue(false));

    // And the other way round.
    ASSERT_EQ(ax.setAttribute(window, AXName::minimized, AXValue(true)), AXError::success);
    EXPECT_EQ(heard.size(), 2u);
    ASSERT_TRUE(driver().waitUntil([&] { return heard.size() == 3 && !isOnScreen(w.id); }));
    EXPECT_EQ(heard.back(), AXName::windowMiniaturized);
    driver().restore(w.id);
    // This is the fourth change, two asked for by each side, and each has added exactly one entry.
    ASSERT_TRUE(driver().waitUntil([&] { return heard.size() == 4 && isOnScreen(w.id); }));
    EXPECT_EQ(heard.back(), AXName::windowDeminiaturized);

    // An observer that was dropped hears nothing more.
    observer.observer.reset();
    driver().minimize(w.id);
    // With the observer gone there is no notification to wait for, so the window list shows when
    // each change is complete. The count staying at 4 then means that nothing was delivered late.
    ASSERT_TRUE(driver().waitUntil([&] { return !isOnScreen(w.id); }));
    driver().restore(w.id);
    ASSERT_TRUE(driver().waitUntil([&] { return isOnScreen(w.id); }));
    EXPECT_EQ(heard.size(), 4u);
}

} // namespace DesktopContract
