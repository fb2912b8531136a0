/*
 * Checks how the chosen mode and the trust in the app become the mode in force. The same rule is
 * tested as a plain function, through a gate that asks its two providers on each call, and through
 * a check function that keeps a gate and answers whether the mode is normal. Where a provider or
 * the gate itself is absent, the answer is strict.
 */
#include "Engine/Actions/OperatingModePolicy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OperatingModePolicyTestFile {

TEST(OperatingModePolicy, NormalOnlyWhenChosenOrUnchosenAndTrusted) {
    struct Row {
        const char* name;
        std::optional<OperatingMode> chosen;
        bool trusted;
        EffectiveMode want;
    };
    // All six pairs of choice and trust. Trust is needed for normal but is not enough when strict
    // is chosen.
    const Row rows[] = {
        {"none, trusted", std::nullopt, true, EffectiveMode::normal},
        {"none, not trusted", std::nullopt, false, EffectiveMode::strict},
        {"normal, trusted", OperatingMode::normal, true, EffectiveMode::normal},
        {"normal, not trusted", OperatingMode::normal, false, EffectiveMode::strict},
        {"strict, trusted", OperatingMode::strict, true, EffectiveMode::strict},
        {"strict, not trusted", OperatingMode::strict, false, EffectiveMode::strict},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(OperatingModePolicy::effective(r.chosen, r.trusted), r.want) << r.name;
        const OperatingModePolicy::Gate gate([&] { return r.chosen; }, [&] { return r.trusted; });
        EXPECT_EQ(gate.current(), r.want) << r.name;
        // The gate reports the choice as made even where it is not in force: with normal chosen
        // and no trust, chosen is normal while current is strict.
        EXPECT_EQ(gate.chosen(), r.chosen) << r.name;
    }
}

TEST(OperatingModePolicy, ReadsAfreshAndSkipsTheTrustCheckWhenStrictIsChosen) {
    EXPECT_EQ(OperatingModePolicy::Gate().current(), EffectiveMode::strict) << "no providers: not trusted";
    EXPECT_FALSE(OperatingModePolicy::strictGate()->isNormal());
    // A null gate still yields a function that can be called, so its user needs no check of its
    // own.
    EXPECT_FALSE(OperatingModePolicy::normalCheck(nullptr)()) << "a component without a gate stays strict";

    std::optional<OperatingMode> stored;
    int trustChecks = 0;
    bool trusted = true;
    auto gate = std::make_shared<const OperatingModePolicy::Gate>([&] { return stored; },
                                                                  [&] {
                                                                      ++trustChecks;
                                                                      return trusted;
                                                                  });
    const auto normal = OperatingModePolicy::normalCheck(gate);
    EXPECT_EQ(gate->current(), EffectiveMode::normal);
    EXPECT_TRUE(normal());
    trusted = false;
    EXPECT_EQ(gate->current(), EffectiveMode::strict) << "a withdrawn grant counts at once";
    EXPECT_FALSE(normal());
    trusted = true;
    // Trust is given back just before, so the strict answer can come only from the stored choice.
    stored = OperatingMode::strict;
    // Earlier calls have already raised the counter, so only the difference counts. A strict
    // choice settles the answer without asking for trust.
    const int before = trustChecks;
    EXPECT_EQ(gate->current(), EffectiveMode::strict);
    EXPECT_EQ(trustChecks, before);
}

TEST(OperatingModePolicy, RawTextsMapToModes) {
    EXPECT_EQ(operatingModeFromRaw("strict"), OperatingMode::strict);
    EXPECT_EQ(operatingModeFromRaw("normal"), OperatingMode::normal);
    // The match is exact in case. Unknown text gives nullopt, the same value the policy takes for
    // no choice made.
    EXPECT_EQ(operatingModeFromRaw("Normal"), std::nullopt);
    EXPECT_EQ(operatingModeFromRaw(""), std::nullopt);
    EXPECT_EQ(rawValue(OperatingMode::strict), "strict");
}

// The scan and badge queues keep the hook after the component that made it is gone.
TEST(OperatingModePolicy, ANormalCheckKeepsItsGateAndReadsItAfreshFromAnyThread) {
    // Atomic because the provider reads it on whatever thread runs the check.
    std::atomic<bool> trusted{true};
    auto gate = std::make_shared<const OperatingModePolicy::Gate>([] { return std::nullopt; },
                                                                  [&] { return trusted.load(); });
    const auto check = OperatingModePolicy::normalCheck(gate);
    // The check now holds the last reference. If it did not own the gate, the next call could not
    // answer true.
    gate.reset();
    EXPECT_TRUE(check());
    trusted = false;
    // Starts as true, so a false afterwards proves that the thread wrote its answer. The join
    // comes before the read, which keeps the two from overlapping.
    bool onAnotherThread = true;
    std::thread([&] { onAnotherThread = check(); }).join();
    EXPECT_FALSE(onAnotherThread);
    EXPECT_FALSE(OperatingModePolicy::normalCheck(nullptr)()) << "no gate is never normal";
}

} // namespace OperatingModePolicyTestFile
