#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Platform::Posix {

/// When a process started, in seconds since 1970.
namespace ProcessStart {

/// The start of process `pid`: its start in clock ticks after boot (/proc/<pid>/stat) added to the
/// boot time (/proc/stat). Both are fixed for the process's life, so every call answers the same
/// and two processes keep the order in which they started, to the tick. None when the process is
/// gone or /proc does not say.
std::optional<double> date(int32_t pid);

/// The start in clock ticks after boot, field 22 of a /proc/<pid>/stat text (the name in field 2
/// may hold spaces and parentheses); none when the text holds no such field.
std::optional<unsigned long long> ticksAfterBoot(const std::string& statText);

/// The boot time of a /proc/stat text (its `btime` line), in seconds since 1970.
std::optional<long long> bootTime(const std::string& procStatText);

} // namespace ProcessStart

} // namespace Platform::Posix
