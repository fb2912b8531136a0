/*
 * Works out when a process started by adding two readings from /proc: the boot time in seconds and
 * the process's start in clock ticks. `date` reads the files and combines the numbers, while the
 * two parsers work on plain text and report anything unusable as none.
 */
#include "Platform/Posix/ProcessStart.h"

#include <unistd.h>

#include <sstream>

#include "Platform/Posix/ProcessFiles.h"

namespace Platform::Posix::ProcessStart {

std::optional<unsigned long long> ticksAfterBoot(const std::string& statText) {
    // The last parenthesis ends the name, even one such as "a) b". What follows it and one space
    // is field 3.
    const auto close = statText.rfind(')');
    if (close == std::string::npos || close + 2 > statText.size()) return std::nullopt;
    std::istringstream rest(statText.substr(close + 2));
    std::string field;
    // Field 22 (starttime) counts from field 3 (state) here.
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) {
            // `stoull` would accept a sign or trailing letters, so only digits get that far; a
            // number too large throws and becomes none.
            if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            try {
                return std::stoull(field);
            } catch (...) {
                return std::nullopt;
            }
        }
    return std::nullopt;
}

std::optional<long long> bootTime(const std::string& procStatText) {
    std::istringstream in(procStatText);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        long long seconds = 0;
        if (words >> key && key == "btime" && words >> seconds) return seconds;
    }
    return std::nullopt;
}

std::optional<double> date(int32_t pid) {
    if (pid <= 0) return std::nullopt;
    // The boot time does not change while we run.
    static const std::optional<long long> boot =
        bootTime(ProcessFiles::read("/proc/stat", 1 << 20).value_or(std::string()));
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // A stat line is some hundreds of bytes, however long the program's name.
    const auto stat = ProcessFiles::read("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!stat) return std::nullopt;
    const auto ticks = ticksAfterBoot(*stat);
    if (!boot || !ticks || ticksPerSecond <= 0) return std::nullopt;
    // With boot at 1700000000, 250 ticks and 100 ticks per second, the result is 1700000002.5.
    return static_cast<double>(*boot) + static_cast<double>(*ticks) / static_cast<double>(ticksPerSecond);
}

} // namespace Platform::Posix::ProcessStart
