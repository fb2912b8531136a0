#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

/// What happened to a watched folder; the bits combine.
namespace FolderChange {
/// An entry was added, removed, renamed or changed inside the folder.
inline constexpr uint32_t write = 1;
/// The folder itself was moved or renamed.
inline constexpr uint32_t rename = 2;
/// The folder itself was deleted.
inline constexpr uint32_t deleted = 4;
} // namespace FolderChange

/// One folder being watched; destroying it (or `cancel`) stops the watch, and no change is
/// reported after that.
class FolderWatch {
  public:
    virtual ~FolderWatch() = default;
    virtual void cancel() = 0;
};

/// Watches folders without polling: the system tells the watcher, and the watcher calls back on
/// the main thread with the `FolderChange` bits. After a rename or a deletion of the folder
/// itself the watch reports nothing more.
class FolderWatcher {
  public:
    using OnChange = std::function<void(uint32_t changes)>;
    virtual ~FolderWatcher() = default;
    /// Starts watching `folder`; null when it cannot be watched (missing, not a folder, no
    /// access), so callers can fall back to looking now and then.
    virtual std::unique_ptr<FolderWatch> watch(const std::string& folder, OnChange onChange) = 0;
};

} // namespace Platform
