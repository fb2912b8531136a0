#include "Platform/Support/BudgetedAccessibility.h"

#include <gtest/gtest.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BudgetedAccessibilityTestFile {

using namespace Platform;
using Platform::Sim::SimAXBehaviour;
using Platform::Sim::SimDesktop;

namespace {

// Three apps: one answers at once, one takes 0.1 s per request, one never answers.
const char* budgetScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900]}],
  "apps": [
    {"pid": 10, "bundleID": "com.example.quick", "windows": [{"id": 100, "frame": [0, 30, 400, 300]}]},
    {"pid": 20, "bundleID": "com.example.slow", "ax": {"mode": "slow", "delay": 0.1},
     "windows": [{"id": 200, "frame": [0, 30, 400, 300]}]},
    {"pid": 30, "bundleID": "com.example.stuck", "ax": "hanging",
     "windows": [{"id": 300, "frame": [0, 30, 400, 300]}]}
  ],
  "permissions": {"accessibility": true}
})";

struct BudgetWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<BudgetedAccessibility> ax;

    BudgetWorld() {
        std::string error;
        desk = SimDesktop::fromScenario(budgetScenario, loop, clock, &error);
        EXPECT_TRUE(desk) << error;
        ax = std::make_unique<BudgetedAccessibility>(desk->accessibility(), loop, clock);
        for (int32_t pid : {10, 20, 30})
            ax->setMessagingTimeout(ax->applicationElement(pid), Accessibility::messagingTimeout);
    }
    /// One request to the app; the error and the seconds it took.
    std::pair<AXError, double> ask(int32_t pid) {
        const double before = clock.uptime();
        const AXError error = ax->copyAttribute(ax->applicationElement(pid), AXName::windows).error;
        return {error, clock.uptime() - before};
    }
};

} // namespace

TEST(BudgetedAccessibility, OneTurnWaitsForOtherAppsAtMostItsBudget) {
    BudgetWorld w;
    EXPECT_EQ(w.ask(10), std::make_pair(AXError::success, 0.0));
    auto [slowError, slowSeconds] = w.ask(20);
    EXPECT_EQ(slowError, AXError::success);
    EXPECT_NEAR(slowSeconds, 0.1, 1e-9);
    // What is left of the turn is shorter than the slow app's answer: the request gives up then.
    auto [cutError, cutSeconds] = w.ask(20);
    EXPECT_EQ(cutError, AXError::cannotComplete);
    EXPECT_NEAR(cutSeconds, BudgetedAccessibility::turnBudget - 0.1, 1e-9);
    // The budget is spent: nothing more waits this turn, a quick app's request neither.
    EXPECT_EQ(w.ask(10), std::make_pair(AXError::cannotComplete, 0.0));
    EXPECT_EQ(w.ax->performAction(w.ax->applicationElement(10), AXName::raise), AXError::cannotComplete);

    // The next turn starts afresh; the quick app answers again.
    w.loop.runPending();
    EXPECT_EQ(w.ask(10), std::make_pair(AXError::success, 0.0));
}

TEST(BudgetedAccessibility, AnAppThatTimedOutIsLeftAloneForAWhile) {
    BudgetWorld w;
    auto [error, seconds] = w.ask(30);
    EXPECT_EQ(error, AXError::cannotComplete);
    EXPECT_NEAR(seconds, BudgetedAccessibility::turnBudget, 1e-9);
    w.loop.runPending();
    // Later turns do not wait for it again, while the others are asked as usual.
    EXPECT_EQ(w.ask(30), std::make_pair(AXError::cannotComplete, 0.0));
    EXPECT_EQ(w.ask(10), std::make_pair(AXError::success, 0.0));
    EXPECT_EQ(w.ax->setAttribute(w.ax->applicationElement(30), AXName::frontmost, true),
              AXError::cannotComplete);

    // After the quiet time it is asked again; an app that answers now is heard.
    w.loop.advance(BudgetedAccessibility::quietSeconds);
    w.desk->setAXBehaviour(30, SimAXBehaviour{});
    EXPECT_EQ(w.ask(30), std::make_pair(AXError::success, 0.0));
}

TEST(BudgetedAccessibility, TheTimeoutAnAppWasGivenIsKeptAfterACutRequest) {
    BudgetWorld w;
    // The slow app's second request of a turn is cut short; the timeout it was given stays in
    // force for work off the main loop, where no budget applies.
    w.ask(20);
    w.ask(20); // cut to what is left
    double seconds = 0;
    AXError error = AXError::success;
    w.loop.queue("com.tavrelin.test").async([&] {
        const double before = w.clock.uptime();
        error = w.ax->copyAttribute(w.ax->applicationElement(30), AXName::windows).error;
        seconds = w.clock.uptime() - before;
    });
    w.loop.runPending();
    EXPECT_EQ(error, AXError::cannotComplete);
    EXPECT_NEAR(seconds, Accessibility::messagingTimeout, 1e-9)
        << "off the main loop the full timeout applies";
    const double before = w.clock.uptime();
    w.loop.queue("com.tavrelin.test").async([&] {
        error = w.ax->copyAttribute(w.ax->applicationElement(20), AXName::windows).error;
    });
    w.loop.runPending();
    EXPECT_EQ(error, AXError::success);
    EXPECT_NEAR(w.clock.uptime() - before, 0.1, 1e-9);
}

} // namespace BudgetedAccessibilityTestFile
