// The writer that the crash-injection test kills: it applies a seeded run of settings operations to
// the real file store and tells its parent, over a pipe, what each state was and which it flushed.
//
//   tavrelin_settings_crash_child FOLDER SEED FIRST COUNT FD
//
// Lines on FD: "L <FIRST-1> <digest>" for the state it opened, "S <i> <digest>" after operation i
// (before anything can write it), "F <i>" after a flush returned with operation i in it, "D" at the end.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "SettingsWorkload.h"

namespace {

bool sendLine(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string stateLine(char kind, std::uint64_t index, const std::string& description) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%c %" PRIu64 " %016" PRIx64 "\n", kind, index,
                  SettingsWorkload::digest(description));
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER SEED FIRST COUNT FD\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t first = std::strtoull(argv[3], nullptr, 10);
    const std::uint64_t count = std::strtoull(argv[4], nullptr, 10);
    const int fd = std::atoi(argv[5]);

    SettingsWorkload::Stack stack(folder);
    if (!sendLine(fd, stateLine('L', first - 1, stack.describe()))) return 3;
    std::mt19937_64 pace(seed ^ (first << 20));
    for (std::uint64_t i = first; i < first + count; ++i) {
        stack.apply(seed, i);
        // Reported before the loop turns, so no write can carry a state the parent has not heard of.
        if (!sendLine(fd, stateLine('S', i, stack.describe()))) return 3;
        const int roll = std::uniform_int_distribution<int>(0, 9)(pace);
        if (roll < 4) stack.loop.runPending(); // a turn of the main loop: the background write
        if (roll == 9) {
            stack.provider.flush();
            if (!sendLine(fd, "F " + std::to_string(i) + "\n")) return 3;
        }
    }
    stack.provider.flush();
    sendLine(fd, "F " + std::to_string(first + count - 1) + "\n");
    sendLine(fd, "D\n");
    return 0;
}
