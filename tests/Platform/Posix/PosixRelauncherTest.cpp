#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Posix/PosixRelauncher.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PosixRelauncherTestFile {

using Platform::Posix::PosixRelauncher;

namespace {

/// Waits for a file another process makes.
bool relaunchMarkerAppears(const std::filesystem::path& file) {
    const auto until = std::chrono::steady_clock::now() + TestSupport::eventDeadline;
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(file);
}

} // namespace

TEST(PosixRelauncher, StartsTheProgramOnlyAfterThisProcessLetsGo) {
    TestSupport::TempDir dir;
    // A path with a space and a shell character reaches the program as one argument.
    const auto marker = dir / "new start; $x";
    PosixRelauncher relauncher("/usr/bin/touch", {marker.string()});
    ASSERT_TRUE(relauncher.relaunchAfterExit());
    EXPECT_TRUE(relauncher.relaunchAfterExit()); // arranged once
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(marker)); // still waiting for us to end
    relauncher.releaseHelper();
    EXPECT_TRUE(relaunchMarkerAppears(marker));
}

TEST(PosixRelauncher, AProgramThatCannotRunIsAFailure) {
    TestSupport::TempDir dir;
    PosixRelauncher missing((dir / "gone").string(), {});
    EXPECT_FALSE(missing.relaunchAfterExit());
    TestSupport::writeFile(dir / "plain", "not executable");
    PosixRelauncher plain((dir / "plain").string(), {});
    EXPECT_FALSE(plain.relaunchAfterExit());
    PosixRelauncher empty("", {});
    EXPECT_FALSE(empty.relaunchAfterExit());
}

} // namespace PosixRelauncherTestFile
