#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/PlistValue.h"
#include "Engine/Rules/NormalWindow.h"

namespace Platform {
class WindowServer;
}

/// The normal app windows of the window server's list, front to back.
namespace FrontWindowProbe {

using Entry = NormalWindow;

/// Reads a window list (an array of window dictionaries, front to back) into its normal windows
/// (layer 0 or -1, or no layer given), keeping the order. Entries without a window number or an
/// owner are dropped; anything but an array of dictionaries reads as empty.
std::vector<Entry> normalWindows(const Platform::PlistValue& windowList);

/// The same over the on-screen windows without desktop elements, read now.
std::vector<Entry> normalWindows(const Platform::WindowServer& server);

} // namespace FrontWindowProbe
