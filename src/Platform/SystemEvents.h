#pragma once

namespace Platform {

/// Changes of the system's sense of time, posted on `Desktop::systemEvents()` on the main
/// thread. Waking from sleep is `Workspace::didWake`, on the workspace's centre.
namespace SystemEvent {
/// The local date changed: a midnight passed, or the clock was set to another day.
inline constexpr const char* dayChanged = "System.dayChanged";
/// The wall clock was set (by the user or a time server), not merely ticking on.
inline constexpr const char* clockChanged = "System.clockChanged";
inline constexpr const char* timeZoneChanged = "System.timeZoneChanged";
} // namespace SystemEvent

} // namespace Platform
