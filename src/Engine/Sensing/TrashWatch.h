#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Base/Lifetime.h"
#include "Platform/RunLoop.h"

namespace Platform {
class FileSystem;
}

/// The number of items in the Trash as the bars last counted it, kept up to date by the folder's
/// events or, while the folder cannot be watched, by a slow poll. Counts run off the main thread;
/// events that come in during a count lead to one more count when it ends.
class TrashWatch {
  public:
    /// Starts watching `path`: `onChange` for changes in it, `onGone` when the folder itself goes.
    /// Null when the folder cannot be watched; dropping the handle ends the watch.
    using Watch = std::function<std::shared_ptr<void>(const std::string& path, std::function<void()> onChange,
                                                      std::function<void()> onGone)>;

    /// `folder` answers where the Trash is at each look; without a file system nothing is counted.
    TrashWatch(Platform::RunLoop& loop, const Platform::FileSystem* fs, std::function<std::string()> folder,
               Watch watch);
    TrashWatch(const TrashWatch&) = delete;
    TrashWatch& operator=(const TrashWatch&) = delete;

    /// Called when the Trash turns from empty to full or back (the icon changes).
    std::function<void()> onFullChanged;

    /// Follows the Trash while `wanted`; otherwise stops and counts it as empty.
    void sync(bool wanted);
    /// Counts again now (or once the running count ends).
    void look();
    /// Stops watching and polling; the last count stays.
    void stop();

    /// Items in the Trash; none while the folder could not be read (not the same as empty).
    std::optional<int> count() const { return count_; }
    bool isFull() const { return count_ && *count_ >= 1; }
    bool isCounting() const { return reading_; }
    /// The folder's events are followed.
    bool isWatching() const { return watch_ != nullptr; }
    /// The folder could not be watched and is looked at every few seconds instead.
    bool isPolling() const { return timer_.isActive(); }

    /// Items in `folder`; none when it cannot be read. A missing folder holds nothing.
    static std::optional<int> countItems(const Platform::FileSystem& fs, const std::string& folder);

  private:
    void counted(std::optional<int> count);

    Platform::RunLoop& loop_;
    const Platform::FileSystem* fs_;
    std::function<std::string()> folder_;
    Watch startWatch_;
    std::optional<int> count_ = 0;
    bool reading_ = false;
    bool recount_ = false;
    Platform::ScopedCancellable timer_;
    std::shared_ptr<void> watch_;
    Platform::Lifetime<TrashWatch> life_{this};
};
