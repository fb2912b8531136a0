#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Posix/ProcessStart.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessStartTestFile {

using namespace Platform::Posix;

// Fields 3 to 21 of a stat line, then the start (field 22) and a few more.
const std::string middle = "S 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 ";

TEST(ProcessStart, ReadsTheStartTicksOfAStatLineWhateverTheNameHolds) {
    struct Case {
        std::string text;
        std::optional<unsigned long long> ticks;
    };
    const Case cases[] = {
        {"1234 (xterm) " + middle + "98765 1000 200", 98765ull},
        // The name may hold spaces and parentheses: the fields start after the last ')'.
        {"1234 (a) b (c)) " + middle + "42 1000 200", 42ull},
        {"1234 (xterm) " + middle, std::nullopt},
        {"1234 (xterm) S 1 1", std::nullopt},
        {"1234 (xterm) " + middle + "-5 1000", std::nullopt},
        {"1234 (xterm) " + middle + "99999999999999999999999 1", std::nullopt},
        {"1234 (xterm)", std::nullopt},
        {"1234 xterm " + middle + "7", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessStart::ticksAfterBoot(c.text), c.ticks) << c.text;
}

TEST(ProcessStart, ReadsTheBootTimeOfProcStat) {
    EXPECT_EQ(ProcessStart::bootTime("cpu  1 2 3\nintr 5\nbtime 1765000000\nprocesses 9\n"), 1765000000ll);
    EXPECT_EQ(ProcessStart::bootTime("cpu  1 2 3\nbtimes 5\n"), std::nullopt);
    EXPECT_EQ(ProcessStart::bootTime(""), std::nullopt);
}

// The date was once worked out from the clock's whole seconds and the fractional uptime read at
// another moment, so it drifted between calls by up to a second, and two apps started a fraction
// of a second apart could swap places on the bar.
TEST(ProcessStart, AProcessHasOneDateHoweverOftenAndWhenItIsAsked) {
    const auto first = ProcessStart::date(getpid());
    ASSERT_TRUE(first);
    EXPECT_LE(*first, static_cast<double>(time(nullptr)) + 1);
    EXPECT_GT(*first, 1.0e9);
    for (int i = 0; i < 3; ++i) {
        // A few milliseconds apart: enough for a date read off a running clock to move.
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
        EXPECT_EQ(ProcessStart::date(getpid()), first) << "call " << i;
    }
}

TEST(ProcessStart, NoDateForAProcessThatIsGone) {
    EXPECT_EQ(ProcessStart::date(0), std::nullopt);
    EXPECT_EQ(ProcessStart::date(-3), std::nullopt);
    // Above the kernel's highest process id.
    EXPECT_EQ(ProcessStart::date(4194305 + 1), std::nullopt);

    // One that has ended and been reaped.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessStart::date(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto date = ProcessStart::date(child);
    // Only a process that took the number since has a date under it.
    if (::kill(child, 0) != 0) {
        EXPECT_EQ(date, std::nullopt);
    }
}

} // namespace ProcessStartTestFile
