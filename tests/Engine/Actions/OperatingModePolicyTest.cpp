#include "Engine/Actions/OperatingModePolicy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(OperatingModePolicy, NormalOnlyWhenChosenOrUnchosenAndTrusted) {
    struct Row {
        const char* name;
        std::optional<OperatingMode> chosen;
        bool trusted;
        EffectiveMode want;
    };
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
        EXPECT_EQ(gate.chosen(), r.chosen) << r.name;
    }
}

TEST(OperatingModePolicy, ReadsAfreshAndSkipsTheTrustCheckWhenStrictIsChosen) {
    EXPECT_EQ(OperatingModePolicy::Gate().current(), EffectiveMode::strict) << "no providers: not trusted";
    EXPECT_FALSE(OperatingModePolicy::strictGate()->isNormal());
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
    stored = OperatingMode::strict;
    const int before = trustChecks;
    EXPECT_EQ(gate->current(), EffectiveMode::strict);
    EXPECT_EQ(trustChecks, before);
}

TEST(OperatingModePolicy, RawTextsMapToModes) {
    EXPECT_EQ(operatingModeFromRaw("strict"), OperatingMode::strict);
    EXPECT_EQ(operatingModeFromRaw("normal"), OperatingMode::normal);
    EXPECT_EQ(operatingModeFromRaw("Normal"), std::nullopt);
    EXPECT_EQ(operatingModeFromRaw(""), std::nullopt);
    EXPECT_EQ(rawValue(OperatingMode::strict), "strict");
}

TEST(OperatingModePolicy, SafeToAskFromOtherThreadsWhileTheAnswersChange) {
    std::atomic<bool> trusted{true};
    std::atomic<int> chosen{0};
    auto gate = std::make_shared<const OperatingModePolicy::Gate>(
        [&]() -> std::optional<OperatingMode> {
            return chosen % 3 == 0 ? std::optional(OperatingMode::strict) : std::nullopt;
        },
        [&] { return trusted.load(); });
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&, check = OperatingModePolicy::normalCheck(gate)] {
            while (!done) {
                check();
                ++asked;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        trusted = i % 2 == 0;
        chosen = i;
    }
    while (asked < 100)
        std::this_thread::yield();
    done = true;
    for (auto& t : readers)
        t.join();
    chosen = 1;
    trusted = true;
    EXPECT_TRUE(gate->isNormal());
}
