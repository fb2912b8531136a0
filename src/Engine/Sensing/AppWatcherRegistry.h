#pragma once
#include <cstdint>
#include <map>
#include <memory>

class AppWatcher;

/// The watchers whose attachment succeeded, by process id. Touched only on the minimized-scan
/// queue: by the hub's attach and discard work and by the scan, which hands every window list it
/// reads to the app's watcher.
class AppWatcherRegistry {
  public:
    std::shared_ptr<AppWatcher> find(int32_t pid) const {
        const auto it = watchers_.find(pid);
        return it == watchers_.end() ? nullptr : it->second;
    }
    void set(int32_t pid, std::shared_ptr<AppWatcher> watcher) { watchers_[pid] = std::move(watcher); }
    /// Removes the entry of `pid` only when it is this very watcher.
    void removeIfSame(int32_t pid, const AppWatcher* watcher) {
        const auto it = watchers_.find(pid);
        if (it != watchers_.end() && it->second.get() == watcher) watchers_.erase(it);
    }
    std::size_t size() const { return watchers_.size(); }

  private:
    std::map<int32_t, std::shared_ptr<AppWatcher>> watchers_;
};
