#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include "Platform/Posix/PosixToolRunner.h"
#include "Platform/SystemLocations.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ToolRunnerTestFile {

using Platform::ToolResult;
using Platform::Posix::PosixToolRunner;

namespace {

/// A tool that prints each argument it got on a line of its own, and some noise on standard error.
std::string echoArgumentsTool(const TestSupport::TempDir& dir) {
    const auto path = dir / "echo-args";
    TestSupport::writeFile(path,
                           "#!/bin/sh\necho noise >&2\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
    ::chmod(path.c_str(), 0755);
    return path.string();
}

} // namespace

TEST(ToolRunner, ArgumentsReachTheToolUnchanged) {
    TestSupport::TempDir dir;
    const auto marker = dir / "touched";
    const std::vector<std::string> args = {
        "run", "--", "-rf", "two words", "$(touch " + marker.string() + ")", "a;b|c", "*", "'quoted'", ""};
    PosixToolRunner runner;
    const ToolResult r = runner.run(echoArgumentsTool(dir), args, 10);
    std::string want;
    for (const auto& a : args)
        want += a + "\n";
    EXPECT_EQ(r, (ToolResult{0, want, false}));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell ever read the arguments";
}

TEST(ToolRunner, ReportsTheToolsStatusAndAMissingTool) {
    PosixToolRunner runner;
    EXPECT_EQ(runner.run("/bin/false", {}, 10), (ToolResult{1, "", false}));
    EXPECT_EQ(runner.run("/nonexistent/tool", {"list"}, 10), (ToolResult{-1, "", false}));
}

TEST(ToolRunner, KillsATimedOutTool) {
    TestSupport::TempDir dir;
    const auto pidFile = dir / "pid";
    const auto tool = dir / "hang";
    // `exec` keeps the pid: the process killed is the one the runner started.
    TestSupport::writeFile(tool, "#!/bin/sh\necho started\necho $$ > \"$1\"\nexec sleep 30\n");
    ::chmod(tool.c_str(), 0755);
    PosixToolRunner runner;
    const ToolResult r = runner.run(tool.string(), {pidFile.string()}, 0.5);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.output, "started\n") << "what it wrote before the time-out is kept";
    const pid_t pid = std::stoi(TestSupport::readFile(pidFile));
    EXPECT_NE(::kill(pid, 0), 0) << "the tool is gone and reaped";
}

TEST(ToolRunner, LargeOutputDoesNotStallTheTool) {
    PosixToolRunner runner;
    // Far more than a pipe holds: a runner that waited before reading would hang here until the time-out.
    const ToolResult r = runner.run("/usr/bin/head", {"-c", "4000000", "/dev/zero"}, 30);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.size(), 4000000u);
}

TEST(ToolRunner, ThisDesktopHasNoShortcutsTool) {
    PosixToolRunner runner;
    EXPECT_EQ(runner.shortcutsTool(), std::nullopt);
    auto table = Platform::SystemLocations::forHome("/home/x", "", "/bin/true");
    table.shortcutsTool = "/opt/tools/shortcuts";
    Platform::SystemLocations::install(table);
    EXPECT_EQ(runner.shortcutsTool(), std::optional<std::string>("/opt/tools/shortcuts"));
    Platform::SystemLocations::install(std::nullopt);
}

} // namespace ToolRunnerTestFile
