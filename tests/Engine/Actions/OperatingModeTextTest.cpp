#include "Engine/Actions/OperatingModeText.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OperatingModeTextTestFile {

TEST(OperatingModeText, ModeLineForEveryChoiceAndModeInForce) {
    struct Row {
        std::optional<OperatingMode> chosen;
        EffectiveMode effective;
        const char* want;
    };
    const Row rows[] = {
        {std::nullopt, EffectiveMode::normal, "Mode: Normal"},
        {std::nullopt, EffectiveMode::strict, "Mode: Strict"},
        {OperatingMode::strict, EffectiveMode::strict, "Mode: Strict"},
        {OperatingMode::normal, EffectiveMode::normal, "Mode: Normal"},
        {OperatingMode::normal, EffectiveMode::strict, "Mode: Strict (Accessibility not granted)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OperatingModeText::modeLine(r.chosen, r.effective), r.want) << r.want;
}

} // namespace OperatingModeTextTestFile
