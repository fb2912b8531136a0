/*
 * Names a display by the UUID the window server reports, falling back to its number, such as
 * "display-7", when that is absent or empty.
 */
#include "Engine/Bar/DisplayUUIDText.h"

#include "Platform/WindowServer.h"

namespace DisplayUUIDText {

std::string make(uint32_t displayID, const std::optional<std::string>& uuid) {
    if (uuid && !uuid->empty()) return *uuid;
    return "display-" + std::to_string(displayID);
}

std::string of(uint32_t displayID, const Platform::WindowServer& windowServer) {
    return make(displayID, windowServer.displayUUID(displayID));
}

} // namespace DisplayUUIDText
