#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Platform/X11/DesktopEntry.h"

namespace Platform::X11 {

/// The user's and the system's choices of application per MIME type, from the "mimeapps.list"
/// files, read as files (no helper program, no shell).
namespace MimeApps {

/// The "mimeapps.list" files in the order they count, most important first: the config folders
/// (desktop-specific lists before the plain one), then the data folders' "applications".
std::vector<std::string> listFiles();

/// The entry that opens `mimeType` by default: the first installed one that a list names as its
/// default, else the first installed one associated with it (added by a list, or naming the type
/// in its own MimeType=) and not removed by a list that counts more. `lists` holds the texts of
/// the list files, most important first; `installed` the entries in the order they count.
std::optional<DesktopEntry> defaultApplication(const std::string& mimeType,
                                               const std::vector<std::string>& lists,
                                               const std::vector<DesktopEntry>& installed);

/// The same over the files of `listFiles()`.
std::optional<DesktopEntry> defaultApplication(const std::string& mimeType,
                                               const std::vector<DesktopEntry>& installed);

} // namespace MimeApps

} // namespace Platform::X11
