/*
 * Checks how a shortcut becomes a command line and how its run is reported, with a simulated
 * runner in place of the real tool. A shortcut goes through runArguments, the resulting words go
 * to run together with a time limit, and the result carries a status, the output and a timed-out
 * flag. The runner's own record shows what was started.
 */
#include "Engine/Actions/ShortcutsCLI.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimToolRunner.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutsCLITestFile {

using Platform::Sim::SimShortcuts;
using Platform::Sim::SimToolRunner;

namespace {

// Setting `present` is what gives the runner a tool; the missing-tool case below works by leaving
// this call out.
void giveShortcuts(SimToolRunner& runner, std::vector<SimShortcuts::Shortcut> list,
                   SimShortcuts::Mode mode = SimShortcuts::Mode::normal) {
    SimShortcuts s;
    s.present = true;
    s.list = std::move(list);
    s.mode = mode;
    runner.setShortcuts(s);
}

} // namespace

TEST(ShortcutsCLI, RunsByIdentifierWhenKnownAndAlwaysAfterTheOptionsEnd) {
    struct Row {
        const char* name;
        ShortcutEntry::AppleShortcut shortcut;
        std::vector<std::string> want;
    };
    // An empty identifier counts as none, so the name is used. The "--" keeps a name such as "-h"
    // from being read as an option.
    const Row rows[] = {
        {"identifier preferred", {"Backup", "1111-2222"}, {"run", "--", "1111-2222"}},
        {"name without identifier", {"Backup", std::nullopt}, {"run", "--", "Backup"}},
        {"empty identifier", {"Backup", std::string()}, {"run", "--", "Backup"}},
        {"a name like an option", {"-h", std::nullopt}, {"run", "--", "-h"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ShortcutsCLI::runArguments(r.shortcut), r.want) << r.name;
}

TEST(ShortcutsCLI, ANameLikeAnOptionRunsThatShortcut) {
    SimToolRunner runner;
    giveShortcuts(runner, {{"-h", std::nullopt, false}});
    const auto result =
        ShortcutsCLI::run(runner, ShortcutsCLI::runArguments({"-h", std::nullopt}), ShortcutsCLI::runTimeout);
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> call{SimToolRunner::toolPath, "run", "--", "-h"};
    ASSERT_EQ(runner.runs().size(), 1u);
    EXPECT_EQ(runner.runs()[0], call);
}

TEST(ShortcutsCLI, FailuresAndAMissingOrHangingToolGiveANonZeroStatus) {
    SimToolRunner failing;
    giveShortcuts(failing, {{"Backup", std::nullopt, true}});
    EXPECT_EQ(ShortcutsCLI::run(failing, ShortcutsCLI::runArguments({"Backup", std::nullopt}), 1).status, 1);

    SimToolRunner none;
    const auto missing = ShortcutsCLI::run(none, ShortcutsCLI::listArguments(), 1);
    EXPECT_EQ(missing.status, -1);
    EXPECT_EQ(missing.output, "");
    EXPECT_TRUE(none.runs().empty()) << "no tool, nothing started";

    // No tool and a run past its limit both end in -1, unlike the 1 of a tool that ran and failed;
    // timedOut marks the overrun.
    SimToolRunner hanging;
    giveShortcuts(hanging, {{"Backup", std::nullopt, false}}, SimShortcuts::Mode::hanging);
    const auto overran = ShortcutsCLI::run(hanging, ShortcutsCLI::listArguments(), 1);
    EXPECT_EQ(overran.status, -1);
    EXPECT_TRUE(overran.timedOut);
}

} // namespace ShortcutsCLITestFile
