#include "Platform/Posix/FileDefaults.h"

#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

#include "Platform/PlistJson.h"
#include "Platform/Posix/PosixIO.h"

Q_LOGGING_CATEGORY(lcDefaults, "tavrelin.defaults")

namespace Platform {

namespace {

std::string defaultsErrnoText(int error) {
    return std::strerror(error);
}

std::string temporaryPrefix(const std::filesystem::path& file) {
    return "." + file.filename().string() + ".tmp-";
}

/// Temporary file beside the target, flushed to disk, then renamed over it: a reader sees the old
/// file or the new one, never half of one. The temporary file is locked until it is renamed, so
/// that an opener can tell a live writer's file from one a killed writer left behind.
bool writeDefaultsAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    std::string temp = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string() + ": " + defaultsErrnoText(errno);
        return false;
    }
    ::flock(fd, LOCK_EX);
    if (!Posix::writeAll(fd, text) || ::fsync(fd) != 0) {
        error = "cannot write " + temp + ": " + defaultsErrnoText(errno);
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    // Renamed while still open and locked: closing first would let an opener take it for stale.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file.string() + ": " + defaultsErrnoText(errno);
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    ::close(fd);
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

/// Removes the temporary files of `file` that no live writer holds: a writer killed mid-way leaves
/// one behind, and nothing else would ever remove it.
void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = temporaryPrefix(file);
    std::error_code ec;
    std::filesystem::directory_iterator it(file.parent_path(), ec);
    if (ec) return;
    for (const auto& entry : it) {
        const std::string fileName = entry.path().filename().string();
        if (fileName.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(entry.path().c_str()) == 0)
                qCInfo(lcDefaults, "Removed %s, left by an interrupted write", entry.path().c_str());
        }
        ::close(fd);
    }
}

std::filesystem::path asideName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = file.string() + ".damaged-" + stamp;
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

} // namespace

struct FileDefaults::State {
    std::string name;
    std::filesystem::path file;
    bool readOnly = false;

    mutable std::mutex valuesMutex;
    PlistValue::Dictionary values;
    // Counts changes; a write records the count it saved, so a later one knows if it has work.
    std::uint64_t changes = 0;

    // Writers queue here so files land in the order of the changes; readers only wait for
    // valuesMutex, never for the disk.
    std::mutex writeMutex;
    std::uint64_t saved = 0;
    // Set when a damaged file could not be moved aside: writing would destroy it.
    bool mustNotOverwrite = false;

    std::atomic<bool> writeScheduled{false};
    std::atomic<std::uint64_t> writes{0};

    void load();
    void writePending();
    bool persist(const PlistValue::Dictionary& snapshot);
};

void FileDefaults::State::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        qCWarning(lcDefaults, "Cannot read defaults file %s; its settings are not in force", file.c_str());
        // Whatever is in there is not ours to replace blindly.
        mustNotOverwrite = true;
        return;
    }
    if (auto decoded = PlistJson::decodeDomain(text.str())) {
        values = std::move(*decoded);
        return;
    }
    if (readOnly) {
        qCWarning(lcDefaults, "Defaults file %s is damaged; reading it as empty", file.c_str());
        return;
    }
    const auto aside = asideName(file);
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        qCWarning(lcDefaults,
                  "Defaults file %s is damaged and cannot be moved aside (%s); changes stay in memory",
                  file.c_str(), ec.message().c_str());
        mustNotOverwrite = true;
        return;
    }
    qCWarning(lcDefaults, "Defaults file %s is damaged; moved it to %s and starting empty", file.c_str(),
              aside.c_str());
}

void FileDefaults::State::writePending() {
    std::lock_guard writing(writeMutex);
    PlistValue::Dictionary snapshot;
    std::uint64_t count = 0;
    {
        std::lock_guard lock(valuesMutex);
        count = changes;
        if (count == saved) return;
        snapshot = values;
    }
    // A failed write leaves the changes pending, so the next write or a flush tries again.
    if (persist(snapshot)) saved = count;
}

bool FileDefaults::State::persist(const PlistValue::Dictionary& snapshot) {
    if (mustNotOverwrite) {
        qCWarning(lcDefaults,
                  "Not writing %s, which could not be read or moved aside; the change stays in memory",
                  file.c_str());
        return false;
    }
    std::string error;
    if (!writeDefaultsAtomically(file, PlistJson::encodeDomain(snapshot), error)) {
        qCWarning(lcDefaults, "Cannot save defaults %s: %s; the change stays in memory", name.c_str(),
                  error.c_str());
        return false;
    }
    ++writes;
    return true;
}

FileDefaults::FileDefaults(std::string name, std::filesystem::path file, RunLoop& loop)
    : FileDefaults(std::move(name), std::move(file), &loop) {}

FileDefaults::FileDefaults(std::string name, std::filesystem::path file, RunLoop* loop)
    : name_(std::move(name)), file_(std::move(file)), loop_(loop), state_(std::make_shared<State>()) {
    state_->name = name_;
    state_->file = file_;
    state_->readOnly = loop_ == nullptr;
    if (loop_) {
        writer_ = &loop_->queue(writerQueueName);
        removeStaleTemporaries(file_);
    }
    state_->load();
}

std::shared_ptr<FileDefaults> FileDefaults::openReadOnly(std::string name, std::filesystem::path file) {
    return std::shared_ptr<FileDefaults>(new FileDefaults(std::move(name), std::move(file), nullptr));
}

FileDefaults::~FileDefaults() {
    // Nothing set may be lost because the domain went before its write ran.
    if (loop_) state_->writePending();
}

PlistValue FileDefaults::object(const std::string& key) const {
    std::lock_guard lock(state_->valuesMutex);
    auto it = state_->values.find(key);
    return it == state_->values.end() ? PlistValue() : it->second;
}

PlistValue::Dictionary FileDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(state_->valuesMutex);
    return state_->values;
}

std::uint64_t FileDefaults::writeCount() const {
    return state_->writes;
}

void FileDefaults::set(const std::string& key, PlistValue value) {
    if (!loop_) return;
    {
        std::lock_guard lock(state_->valuesMutex);
        auto& values = state_->values;
        auto it = values.find(key);
        if (value.isAbsent()) {
            if (it == values.end()) return;
            values.erase(it);
        } else {
            if (it != values.end() && it->second == value) return;
            values[key] = value;
        }
        ++state_->changes;
    }
    scheduleWrite();
    announceChange(key, value);
}

void FileDefaults::scheduleWrite() {
    if (state_->writeScheduled.exchange(true)) return;
    // Posted first, so that every change of this turn of the main loop is in the one write.
    std::weak_ptr<State> weak = state_;
    SerialQueue* writer = writer_;
    loop_->post([weak, writer] {
        if (weak.expired()) return;
        writer->async([weak] {
            auto state = weak.lock();
            if (!state) return;
            state->writeScheduled = false;
            state->writePending();
        });
    });
}

void FileDefaults::flush() {
    if (loop_) state_->writePending();
}

} // namespace Platform
