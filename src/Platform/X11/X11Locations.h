#pragma once
#include <vector>

#include "Platform/SystemLocations.h"
#include "Platform/X11/DesktopEntry.h"

/// The X11 desktop's table of places: desktop entries are its apps, MIME types its document types,
/// the user's folders as the desktop names them, and the file manager whatever opens folders.
namespace Platform::X11::X11Locations {

/// The table over `entries`, the installed desktop entries.
SystemLocations table(const std::vector<DesktopEntry>& entries);

} // namespace Platform::X11::X11Locations
