#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

/// One report of a watch: what happened and, for entries inside the folder, which ones.
struct FolderChanges {
    uint32_t bits = 0; // `FolderChange` bits
    /// The names (no folder part) of the entries added, removed, renamed or changed; a name may
    /// come more than once.
    std::vector<std::string> names;
    /// The system could not say every name (its queue overflowed, or the folder itself changed):
    /// only a look at the whole folder tells what it holds now.
    bool whole = false;
};

/// One folder being watched; destroying it (or `cancel`) stops the watch, and no change is
/// reported after that.
class FolderWatch {
  public:
    virtual ~FolderWatch() = default;
    virtual void cancel() = 0;
};

/// Watches folders without polling: the system tells the watcher, and the watcher calls back on
/// the main thread with what changed. After a rename or a deletion of the folder itself the watch
/// reports nothing more.
class FolderWatcher {
  public:
    using OnChange = std::function<void(uint32_t changes)>;
    using OnNamedChange = std::function<void(const FolderChanges& changes)>;
    virtual ~FolderWatcher() = default;
    /// Starts watching `folder`; null when it cannot be watched (missing, not a folder, no
    /// access), so callers can fall back to looking now and then. Each report names the entries
    /// concerned, so a caller can look at those alone.
    virtual std::unique_ptr<FolderWatch> watch(const std::string& folder, OnNamedChange onChange) = 0;
    /// The same watch for callers that only need the `FolderChange` bits.
    std::unique_ptr<FolderWatch> watch(const std::string& folder, OnChange onChange) {
        return watch(folder, OnNamedChange([hook = std::move(onChange)](const FolderChanges& c) {
                         if (hook) hook(c.bits);
                     }));
    }
};

} // namespace Platform
