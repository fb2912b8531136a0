#include "Platform/Posix/InotifyFolderWatcher.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace Platform::Posix {

namespace {
constexpr uint32_t folderWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR;
} // namespace

struct InotifyFolderWatcher::Entry {
    int wd = -1;
    OnNamedChange onChange;
    bool active = true;
};

class InotifyFolderWatcher::Handle final : public FolderWatch {
  public:
    Handle(InotifyFolderWatcher& owner, std::shared_ptr<Entry> entry)
        : owner_(owner.alive_.weak()), entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
        if (!entry_) return;
        entry_->active = false;
        if (auto* owner = owner_.get()) owner->forget(entry_);
        entry_.reset();
    }

  private:
    WeakRef<InotifyFolderWatcher> owner_;
    std::shared_ptr<Entry> entry_;
};

InotifyFolderWatcher::InotifyFolderWatcher(Delivery delivery)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && delivery == Delivery::qtLoop && QCoreApplication::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
}

InotifyFolderWatcher::~InotifyFolderWatcher() {
    for (auto& [wd, entries] : watches_)
        for (auto& e : entries)
            e->active = false;
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<FolderWatch> InotifyFolderWatcher::watch(const std::string& folder, OnNamedChange onChange) {
    if (fd_ < 0) return nullptr;
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), folderWatchMask);
    if (wd < 0) return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->wd = wd;
    entry->onChange = std::move(onChange);
    watches_[wd].push_back(entry);
    return std::make_unique<Handle>(*this, entry);
}

void InotifyFolderWatcher::forget(const std::shared_ptr<Entry>& entry) {
    auto it = watches_.find(entry->wd);
    if (it == watches_.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    if (list.empty()) {
        ::inotify_rm_watch(fd_, entry->wd);
        watches_.erase(it);
    }
}

int InotifyFolderWatcher::readEvents() {
    if (fd_ < 0) return 0;
    // Gather first, call afterwards: a hook may cancel watches or start new ones. A file written in
    // many small pieces comes once per read here, however many events it sent.
    std::map<int, FolderChanges> changes;
    std::map<int, std::set<std::string>> seen;
    std::vector<int> gone;
    bool overflowed = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            uint32_t bits = 0;
            if (ev->mask & IN_DELETE_SELF) bits |= FolderChange::deleted;
            if (ev->mask & IN_MOVE_SELF) bits |= FolderChange::rename;
            if (ev->mask & (IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                            IN_CLOSE_WRITE))
                if (!(ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF))) bits |= FolderChange::write;
            if (ev->mask & IN_IGNORED) gone.push_back(ev->wd);
            if (!bits) continue;
            FolderChanges& c = changes[ev->wd];
            c.bits |= bits;
            const std::string name = ev->len ? std::string(ev->name) : std::string();
            // No name: the folder itself changed (its mode, say), which may change every entry's fate.
            if (name.empty())
                c.whole = true;
            else if (seen[ev->wd].insert(name).second)
                c.names.push_back(name);
        }
    }
    if (overflowed) {
        // The system dropped events: no watch knows what it missed.
        for (const auto& [wd, entries] : watches_) {
            FolderChanges& c = changes[wd];
            c.bits |= FolderChange::write;
            c.whole = true;
        }
    }
    int called = 0;
    for (const auto& [wd, report] : changes) {
        auto it = watches_.find(wd);
        if (it == watches_.end()) continue;
        const auto entries = it->second; // a copy: hooks may change the list
        const bool ends = report.bits & (FolderChange::deleted | FolderChange::rename);
        for (const auto& e : entries) {
            if (!e->active) continue;
            auto alive = alive_.weak();
            // The watch ends with its folder; the path no longer names what was watched.
            if (ends) e->active = false;
            if (e->onChange) {
                ++called;
                e->onChange(report);
            }
            if (alive.expired()) return called;
        }
        if (ends) {
            auto again = watches_.find(wd);
            if (again != watches_.end()) {
                ::inotify_rm_watch(fd_, wd);
                watches_.erase(again);
            }
        }
    }
    for (int wd : gone)
        watches_.erase(wd);
    return called;
}

bool InotifyFolderWatcher::waitForEvents(int milliseconds) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, milliseconds);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace Platform::Posix
