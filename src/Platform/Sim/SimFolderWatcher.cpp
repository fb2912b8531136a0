/*
 * Turns the file system's change announcements into folder watches whose callbacks run through a
 * RunLoop. An announcement is matched to entries by exact folder path and posted once for each
 * match. Entries are shared by the list, the handle and the posted work, so their active flag can
 * stop a report already queued.
 */
#include "Platform/Sim/SimFolderWatcher.h"

#include <algorithm>

namespace Platform::Sim {

class SimFolderWatcher::Handle final : public FolderWatch {
  public:
    Handle(SimFolderWatcher& owner, std::shared_ptr<Entry> entry)
        : owner_(owner.alive_.weak()), entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
        // Makes a second cancel, or the destructor after a cancel, do nothing.
        if (!entry_) return;
        entry_->active = false;
        // The handle may outlive the watcher, so the list is touched only if the owner still
        // exists.
        if (auto* owner = owner_.get()) std::erase(owner->entries_, entry_);
        entry_.reset();
    }

  private:
    WeakRef<SimFolderWatcher> owner_;
    std::shared_ptr<Entry> entry_;
};

SimFolderWatcher::SimFolderWatcher(SimFileSystem& files, RunLoop& loop) : files_(files), loop_(loop) {
    token_ =
        files_.observeChanges([this](const std::string& folder, uint32_t changes, const std::string& name) {
            fileSystemChanged(folder, changes, name);
        });
}

SimFolderWatcher::~SimFolderWatcher() {
    for (auto& e : entries_)
        e->active = false;
}

std::unique_ptr<FolderWatch> SimFolderWatcher::watch(const std::string& folder, OnNamedChange onChange) {
    // A folder that exists but can't be listed gets no watch either.
    if (!files_.isDirectory(folder) || !files_.childPaths(folder)) return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->folder = folder;
    // Reported folders carry no trailing slash, and matching is by plain equality.
    while (entry->folder.size() > 1 && entry->folder.back() == '/')
        entry->folder.pop_back();
    entry->onChange = std::move(onChange);
    entries_.push_back(entry);
    return std::make_unique<Handle>(*this, entry);
}

std::size_t SimFolderWatcher::watchCount() const {
    return entries_.size();
}

void SimFolderWatcher::fileSystemChanged(const std::string& folder, uint32_t changes,
                                         const std::string& name) {
    FolderChanges report;
    report.bits = changes;
    if (!name.empty()) report.names.push_back(name);
    // Without a name, the report concerns the folder as a whole.
    report.whole = name.empty();
    for (const auto& entry : entries_) {
        if (entry->folder != folder) continue;
        loop_.post([entry, report, alive = alive_.weak(), this] {
            // Checked when the work runs, since the watcher may be gone or the watch cancelled by
            // then.
            if (alive.expired() || !entry->active) return;
            // The watch ends with its folder; the path no longer names what was watched.
            if (report.bits & (FolderChange::deleted | FolderChange::rename)) {
                // Ended before the callback, which still receives this last report; later queued
                // ones are dropped.
                entry->active = false;
                std::erase(entries_, entry);
            }
            if (entry->onChange) entry->onChange(report);
        });
    }
}

} // namespace Platform::Sim
