#include "Engine/Sensing/TrashWatch.h"

#include "Engine/Rules/TrashState.h"
#include "Platform/FileSystem.h"

namespace {
constexpr double trashPollInterval = 15;
constexpr double trashPollTolerance = 3;
} // namespace

TrashWatch::TrashWatch(Platform::RunLoop& loop, const Platform::FileSystem* fs,
                       std::function<std::string()> folder, Watch watch)
    : loop_(loop), fs_(fs), folder_(std::move(folder)), startWatch_(std::move(watch)) {}

std::optional<int> TrashWatch::countItems(const Platform::FileSystem& fs, const std::string& folder) {
    // No Trash folder yet means nothing was ever trashed; one that exists but cannot be read is
    // not an empty one: say "unknown" rather than 0.
    if (!fs.fileExists(folder)) return 0;
    if (!fs.entryCount(folder)) return std::nullopt;
    return TrashState::itemCount(fs, folder);
}

void TrashWatch::stop() {
    timer_.cancel();
    watch_.reset();
}

void TrashWatch::sync(bool wanted) {
    if (!wanted) {
        stop();
        count_ = 0;
        return;
    }
    if (watch_) return;
    // First look, or the folder could not be watched until now (missing, moved away, no access):
    // try again, since a folder that came back must be followed by its events, not by the timer.
    const bool polling = timer_.isActive();
    const auto weak = life_.weak();
    auto handle = std::make_shared<const void*>(nullptr);
    watch_ = startWatch_ ? startWatch_(
                               folder_(),
                               [weak] {
                                   if (auto* self = weak.get()) self->look();
                               },
                               [weak, handle] {
                                   // The folder itself went away and its watch ended: drop the
                                   // handle (not from inside its own call) so that the next sync
                                   // opens the folder again.
                                   auto* self = weak.get();
                                   if (!self) return;
                                   self->loop_.post([weak, handle] {
                                       auto* again = weak.get();
                                       if (again && again->watch_.get() == *handle) again->watch_.reset();
                                   });
                                   self->look();
                               })
                         : nullptr;
    *handle = watch_.get();
    if (watch_) {
        timer_.cancel();
        look();
        return;
    }
    if (polling) return;
    look();
    timer_ = loop_.timer(trashPollInterval, trashPollTolerance, true, [weak] {
        if (auto* self = weak.get()) self->look();
    });
}

void TrashWatch::look() {
    if (!fs_) return;
    if (reading_) {
        // Events during a count are not lost: count once more when it ends.
        recount_ = true;
        return;
    }
    reading_ = true;
    recount_ = false;
    const auto weak = life_.weak();
    const auto* fs = fs_;
    auto* loop = &loop_;
    loop->global([weak, fs, folder = folder_(), loop] {
        const auto count = countItems(*fs, folder);
        loop->post([weak, count] {
            if (auto* self = weak.get()) self->counted(count);
        });
    });
}

void TrashWatch::counted(std::optional<int> count) {
    reading_ = false;
    if (count != count_) {
        const bool wasFull = isFull();
        count_ = count;
        if (wasFull != isFull() && onFullChanged) onFullChanged();
    }
    if (recount_) look();
}
