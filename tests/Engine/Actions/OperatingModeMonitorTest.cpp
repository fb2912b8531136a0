/*
 * Checks a monitor that learns of mode changes by asking. It takes a first reading when it is
 * built, and each check reads again, stores the value and calls onChange only if it differs from
 * the stored one.
 */
#include "Engine/Actions/OperatingModeMonitor.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OperatingModeMonitor, ReportsEachChangeOnceWithTheNewValue) {
    EffectiveMode mode = EffectiveMode::normal;
    OperatingModeMonitor monitor([&] { return mode; });
    EXPECT_EQ(monitor.last(), EffectiveMode::normal);
    std::vector<EffectiveMode> seen;
    monitor.onChange = [&](EffectiveMode m) { seen.push_back(m); };

    monitor.check();
    EXPECT_TRUE(seen.empty()) << "no change, no report";
    mode = EffectiveMode::strict;
    monitor.check();
    // The second check finds strict already stored and stays silent, so four checks give two
    // reports.
    monitor.check();
    mode = EffectiveMode::normal;
    monitor.check();
    EXPECT_EQ(seen, (std::vector{EffectiveMode::strict, EffectiveMode::normal}));
    EXPECT_EQ(monitor.last(), EffectiveMode::normal);
}

TEST(OperatingModeMonitor, RemembersAChangeEvenWithoutAHook) {
    EffectiveMode mode = EffectiveMode::strict;
    OperatingModeMonitor monitor([&] { return mode; });
    mode = EffectiveMode::normal;
    // The new value is stored although nobody listens, so a hook set later is not told of an old
    // change.
    monitor.check();
    int calls = 0;
    monitor.onChange = [&](EffectiveMode) { ++calls; };
    monitor.check();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(monitor.last(), EffectiveMode::normal);
}

TEST(OperatingModeMonitor, FollowsTheGateItWasGiven) {
    bool trusted = true;
    // No mode is chosen here, so trust alone decides. The gate reads the variable by reference,
    // and the next check sees the withdrawal.
    const OperatingModePolicy::Gate gate([] { return std::nullopt; }, [&] { return trusted; });
    OperatingModeMonitor monitor([&] { return gate.current(); });
    EXPECT_EQ(monitor.last(), EffectiveMode::normal);
    std::vector<EffectiveMode> seen;
    monitor.onChange = [&](EffectiveMode m) { seen.push_back(m); };
    trusted = false;
    monitor.check();
    EXPECT_EQ(seen, std::vector{EffectiveMode::strict});
}
