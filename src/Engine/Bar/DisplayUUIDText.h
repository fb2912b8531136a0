#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {
class WindowServer;
}

/// The text that names a display in stored positions, folders and on a bar panel: the display's UUID,
/// or "display-<id>" when the window server knows none (such a display gets no pinned list).
namespace DisplayUUIDText {
std::string make(uint32_t displayID, const std::optional<std::string>& uuid);
std::string of(uint32_t displayID, const Platform::WindowServer& windowServer);
} // namespace DisplayUUIDText
