#pragma once
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

#include "Base/Lifetime.h"
#include "Platform/FolderWatcher.h"

namespace Platform::Posix {

/// Folder watching over one inotify descriptor. It never polls: the main loop waits for
/// `descriptor()` to become readable and then `readEvents()` calls the watches' hooks on the
/// main thread. With `Delivery::qtLoop` a socket notifier on Qt's loop does that; with `manual`
/// the owner does (tests wait with `waitForEvents`).
class InotifyFolderWatcher final : public FolderWatcher {
  public:
    enum class Delivery { qtLoop, manual };
    explicit InotifyFolderWatcher(Delivery delivery = Delivery::qtLoop);
    ~InotifyFolderWatcher() override;
    InotifyFolderWatcher(const InotifyFolderWatcher&) = delete;
    InotifyFolderWatcher& operator=(const InotifyFolderWatcher&) = delete;

    using FolderWatcher::watch;
    std::unique_ptr<FolderWatch> watch(const std::string& folder, OnNamedChange onChange) override;

    /// Readable when changes wait to be read; -1 when the system refused a descriptor.
    int descriptor() const { return fd_; }
    /// Reads what the system reported and calls the hooks concerned. Returns the hooks called.
    int readEvents();
    /// Blocks until the descriptor is readable or `milliseconds` passed; true when readable.
    bool waitForEvents(int milliseconds) const;
    /// Folders watched now.
    std::size_t watchCount() const { return watches_.size(); }

  private:
    struct Entry;
    class Handle;
    void forget(const std::shared_ptr<Entry>& entry);

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // One kernel watch per folder inode, shared by every watch of that folder.
    std::map<int, std::vector<std::shared_ptr<Entry>>> watches_;
    Lifetime<InotifyFolderWatcher> alive_{this};
};

} // namespace Platform::Posix
