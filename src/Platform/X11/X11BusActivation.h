#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/X11/DesktopEntry.h"

namespace Platform::X11 {

/// Starting an app whose desktop entry asks for it over the session bus: its id is its bus name,
/// and it answers "org.freedesktop.Application" at the object path made from that name.
namespace BusActivation {

/// Whether `name` can be a well-known bus name: two or more dot-separated parts of letters,
/// digits, '_' and '-', none starting with a digit, at most 255 characters.
bool isBusName(const std::string& name);
/// "/org/example/Text_Editor" for "org.example.Text-Editor".
std::string objectPath(const std::string& busName);

/// Asks the app of `entry` to activate (no `uris`) or to open `uris`. `done` runs once, on the main
/// thread, with the pid of the process that answered (0 when the bus does not tell), or with none
/// and the bus's error when the app could not be reached: the caller then starts the Exec line.
void activate(const DesktopEntry& entry, const std::vector<std::string>& uris,
              std::function<void(std::optional<int32_t> pid, const std::string& error)> done);

} // namespace BusActivation

} // namespace Platform::X11
