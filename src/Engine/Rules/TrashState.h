#pragma once
#include <string>

#include "Base/Image.h"

namespace Platform {
class FileSystem;
class SystemIcons;
} // namespace Platform

/// What the Trash item shows: how many items the Trash holds and how that count reads.
namespace TrashState {

/// The items in `folder` (the Trash), not counting the file manager's metadata file; 0 when the
/// folder cannot be read. Blocks: call it off the main thread.
int itemCount(const Platform::FileSystem& fileSystem, const std::string& folder);

/// `count` in the current locale's decimal style, with digit grouping ("1,234" in English).
std::string formatted(int count);

/// A fresh copy of the system's full or empty Trash picture; the generic app icon where the system
/// has none. Main thread.
Platform::ImageRef icon(bool full, const Platform::SystemIcons& icons);

} // namespace TrashState
