#include "Engine/Actions/OperatingModePolicy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Leaves the process-wide providers as every other test expects them: none installed.
struct ProvidersReset {
    ~ProvidersReset() {
        OperatingModePolicy::setChosenProvider(nullptr);
        OperatingModePolicy::setTrustCheck(nullptr);
    }
};

} // namespace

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
    ProvidersReset reset;
    for (const auto& r : rows) {
        EXPECT_EQ(OperatingModePolicy::effective(r.chosen, r.trusted), r.want) << r.name;
        OperatingModePolicy::setChosenProvider([&] { return r.chosen; });
        OperatingModePolicy::setTrustCheck([&] { return r.trusted; });
        EXPECT_EQ(OperatingModePolicy::current(), r.want) << r.name;
    }
}

TEST(OperatingModePolicy, ReadsAfreshAndSkipsTheTrustCheckWhenStrictIsChosen) {
    ProvidersReset reset;
    EXPECT_EQ(OperatingModePolicy::current(), EffectiveMode::strict) << "nothing installed: not trusted";

    std::optional<OperatingMode> stored;
    int trustChecks = 0;
    bool trusted = true;
    OperatingModePolicy::setChosenProvider([&] { return stored; });
    OperatingModePolicy::setTrustCheck([&] {
        ++trustChecks;
        return trusted;
    });
    EXPECT_EQ(OperatingModePolicy::current(), EffectiveMode::normal);
    trusted = false;
    EXPECT_EQ(OperatingModePolicy::current(), EffectiveMode::strict) << "a withdrawn grant counts at once";
    stored = OperatingMode::strict;
    const int before = trustChecks;
    EXPECT_EQ(OperatingModePolicy::current(), EffectiveMode::strict);
    EXPECT_EQ(trustChecks, before);
}

TEST(OperatingModePolicy, RawTextsMapToModes) {
    EXPECT_EQ(operatingModeFromRaw("strict"), OperatingMode::strict);
    EXPECT_EQ(operatingModeFromRaw("normal"), OperatingMode::normal);
    EXPECT_EQ(operatingModeFromRaw("Normal"), std::nullopt);
    EXPECT_EQ(operatingModeFromRaw(""), std::nullopt);
    EXPECT_EQ(rawValue(OperatingMode::strict), "strict");
}

TEST(OperatingModePolicy, SafeToAskFromOtherThreadsWhileTheProvidersChange) {
    ProvidersReset reset;
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!done) {
                const auto mode = OperatingModePolicy::current();
                EXPECT_TRUE(mode == EffectiveMode::strict || mode == EffectiveMode::normal);
                ++asked;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        OperatingModePolicy::setTrustCheck([i] { return i % 2 == 0; });
        OperatingModePolicy::setChosenProvider(
            [i] { return i % 3 == 0 ? std::optional(OperatingMode::strict) : std::nullopt; });
    }
    while (asked < 100)
        std::this_thread::yield();
    done = true;
    for (auto& t : readers)
        t.join();
}
