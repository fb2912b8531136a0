#include "Platform/Posix/FileDefaults.h"

#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Posix/PosixIO.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/Support/PlistJson.h"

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
    // A rewrite keeps the file's mode, so a file someone made readable to others stays so; a new
    // file keeps the private mode it was made with.
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    if (!Posix::writeAll(fd, text) || ::fsync(fd) != 0) {
        // Named by the file it stands for: the temporary name differs at every try, and a problem
        // that stays is told once.
        error = "cannot write a new copy of " + file.string() + ": " + defaultsErrnoText(errno);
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

/// The file a chain of links ends at, whether or not it exists yet: writing there (and renaming
/// there) keeps the links, so a settings file linked from elsewhere keeps receiving changes.
std::filesystem::path resolvedTarget(const std::filesystem::path& file) {
    std::filesystem::path at = file;
    std::error_code ec;
    // As many hops as the system allows itself; a loop ends at the link where it was given up.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(at, ec); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) break;
        at = (next.is_absolute() ? next : at.parent_path() / next).lexically_normal();
    }
    return at;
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

PlistJson::SharedValues shared(PlistValue::Dictionary&& values) {
    PlistJson::SharedValues result;
    for (auto& [key, value] : values)
        result.emplace_hint(result.end(), key, std::make_shared<const PlistValue>(std::move(value)));
    return result;
}

std::string wallTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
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

/// Keeps a damaged file under an aside name while it stays at its own: a hard link, or a copy where
/// the file system has none. A start before this one that kept the same file already named it.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& target, std::string& error) {
    struct stat damaged {};
    if (::stat(target.c_str(), &damaged) != 0) {
        error = defaultsErrnoText(errno);
        return std::nullopt;
    }
    const std::string prefix = target.filename().string() + ".damaged-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        struct stat kept {};
        if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
            ::lstat(entry.path().c_str(), &kept) == 0 && kept.st_dev == damaged.st_dev &&
            kept.st_ino == damaged.st_ino)
            return entry.path();
    }
    const auto aside = asideName(target);
    if (::link(target.c_str(), aside.c_str()) == 0) return aside;
    std::filesystem::copy_file(target, aside, ec);
    if (!ec) return aside;
    error = ec.message();
    std::filesystem::remove(aside, ec);
    return std::nullopt;
}

} // namespace

const std::size_t FileDefaults::defaultMaxBytes = InputLimits::maxFileBytes;

struct FileDefaults::State {
    std::string name;
    std::filesystem::path file;
    bool readOnly = false;
    std::size_t maxBytes = InputLimits::maxFileBytes;

    mutable std::mutex valuesMutex;
    // Shared with the saves in flight and the readers of large values: a save holds the values of
    // its moment without copying them, as a change replaces a value and never edits one.
    PlistJson::SharedValues values;
    // Counts changes; a write records the count it saved, so a later one knows if it has work.
    std::uint64_t changes = 0;

    // Writers queue here so files land in the order of the changes; readers only wait for
    // valuesMutex, never for the disk.
    std::mutex writeMutex;
    std::uint64_t saved = 0;
    // Set when the file could not be read, or a damaged one could not be moved aside: writing
    // would destroy it.
    bool mustNotOverwrite = false;
    // The text of the file as it was read, to be kept as the last good generation before the
    // first save (guarded by writeMutex).
    std::optional<std::string> pendingGeneration;
    std::optional<DefaultsRecovery> recovery;
    bool toldNotWriting = false; // guarded by writeMutex
    // The changes whose values were found too large to save: the same values are not encoded again
    // only to be refused again, as every flush of a stop would (guarded by writeMutex).
    std::optional<std::uint64_t> tooLargeAt;
    // The problems the log was told last, by what they are (a size that grows with each change is
    // the same problem): a failing disk is told once, and again when its problem changes. Guarded
    // by writeMutex; empty while there is none.
    std::string toldSaveProblem;
    std::string toldGenerationProblem;
    // Why changes are not saved now, for the person (guarded by valuesMutex).
    std::optional<std::string> savingProblem;

    std::atomic<bool> writeScheduled{false};
    std::atomic<std::uint64_t> writes{0};

    /// The domain's name in a log line.
    std::string label() const { return name.empty() ? file.stem().string() : name; }
    void setSavingProblem(std::optional<std::string> problem);
    void load();
    void unreadable(const std::filesystem::path& target, const std::string& problem);
    void missing(const std::filesystem::path& target);
    void damaged(const std::filesystem::path& target, DefaultsRecovery found);
    std::optional<PlistValue::Dictionary> readGeneration(std::string* describe) const;
    void writePending();
    /// `writePending` with writeMutex held.
    void writePendingLocked();
    void writeGeneration();
    bool persist(const PlistJson::SharedValues& snapshot, std::uint64_t count);
    /// Whether changes made so far are not in the file (writeMutex held).
    bool hasUnsavedChanges() const;
};

std::filesystem::path FileDefaults::generationFile(const std::filesystem::path& file) {
    return file.string() + ".last-good";
}

void FileDefaults::State::setSavingProblem(std::optional<std::string> problem) {
    std::lock_guard lock(valuesMutex);
    savingProblem = std::move(problem);
}

void FileDefaults::State::load() {
    const auto target = resolvedTarget(file);
    const auto read = InputLimits::readFile(target.string(), maxBytes);
    using Status = InputLimits::FileContents::Status;
    switch (read.status) {
    case Status::missing:
        missing(target);
        return;
    case Status::notRegular:
    case Status::failed:
    // Larger than is read is no damage either: the file may hold every setting, only too many.
    case Status::tooLarge:
        unreadable(target, read.problem);
        return;
    case Status::read:
        break;
    }
    PlistJson::Damage damage;
    auto decoded = PlistJson::decodeDomainReport(read.text, &damage);
    if (!decoded) {
        damaged(target, DefaultsRecovery{file.string(), {}, damage.line, damage.column, damage.what, {}});
        return;
    }
    values = shared(std::move(decoded->values));
    if (decoded->droppedTooDeep > 0)
        qCWarning(lcDefaults, "Defaults file %s: dropped %zu damaged values nested deeper than %d levels",
                  target.c_str(), decoded->droppedTooDeep, InputLimits::maxDepth);
    if (!readOnly) pendingGeneration = read.text;
}

void FileDefaults::State::unreadable(const std::filesystem::path& target, const std::string& problem) {
    // Whatever is in there is not ours to replace blindly; the last good settings serve meanwhile.
    mustNotOverwrite = true;
    std::string generation;
    if (!readOnly)
        if (auto last = readGeneration(&generation)) values = shared(std::move(*last));
    qCWarning(lcDefaults,
              "Cannot read defaults file %s: it %s; it is left as it is, %s, and changes stay in memory",
              target.c_str(), problem.c_str(),
              generation.empty() ? "its settings are not in force"
                                 : ("the last good generation " + generation + " is in force").c_str());
    if (readOnly) return;
    savingProblem = "The settings file " + target.string() + " " + problem +
                    ", so Tavrelin leaves it as it is and does not save changes to it. " +
                    (generation.empty()
                         ? std::string("Tavrelin started with its default settings.")
                         : "The settings last read without trouble are in force, from " + generation + ".");
}

void FileDefaults::State::missing(const std::filesystem::path& target) {
    if (readOnly) return;
    // A restore that never reached the disk leaves the last good generation alone beside the file:
    // it is still the person's settings.
    std::string generation;
    auto last = readGeneration(&generation);
    if (!last) return;
    values = shared(std::move(*last));
    ++changes;
    qCWarning(lcDefaults, "Defaults file %s is missing; loaded the last good generation %s", target.c_str(),
              generation.c_str());
}

void FileDefaults::State::damaged(const std::filesystem::path& target, DefaultsRecovery found) {
    std::string where = found.line > 0 ? " at line " + std::to_string(found.line) + ", column " +
                                             std::to_string(found.column) + " (" + found.damage + ")"
                                       : " (" + found.damage + ")";
    if (readOnly) {
        qCWarning(lcDefaults, "Defaults file %s is damaged%s; reading it as empty", target.c_str(),
                  where.c_str());
        return;
    }
    auto last = readGeneration(&found.generation);
    if (!last) {
        // Nothing to restore: the link's target is set aside, so that the link stays and receives
        // the settings again.
        const auto aside = asideName(target);
        std::error_code ec;
        std::filesystem::rename(target, aside, ec);
        if (ec) {
            qCWarning(lcDefaults,
                      "Defaults file %s is damaged%s and cannot be moved aside (%s); changes stay in memory",
                      target.c_str(), where.c_str(), ec.message().c_str());
            mustNotOverwrite = true;
            savingProblem = "The settings file " + target.string() +
                            " is damaged and cannot be moved aside, so Tavrelin leaves it as it is and does "
                            "not save changes to it.";
            return;
        }
        found.setAside = aside.string();
        qCWarning(lcDefaults,
                  "Defaults file %s is damaged%s; moved it to %s and starting empty (no good generation)",
                  target.c_str(), where.c_str(), aside.c_str());
        recovery = std::move(found);
        return;
    }
    // The damaged file leaves its name only when the restored settings take it (the save renames
    // them over it): a restore that cannot be written leaves it there, and the next start restores
    // again from the generation, which nothing has replaced.
    values = shared(std::move(*last));
    std::string error;
    const auto aside = keepAside(target, error);
    if (!aside) {
        qCWarning(lcDefaults,
                  "Defaults file %s is damaged%s and cannot be kept aside (%s); the last good generation %s "
                  "is in force and changes stay in memory",
                  target.c_str(), where.c_str(), error.c_str(), found.generation.c_str());
        mustNotOverwrite = true;
        savingProblem =
            "The settings file " + target.string() +
            " is damaged and cannot be kept aside, so Tavrelin leaves it as it is and does not save "
            "changes to it. The settings last read without damage are in force, from " +
            found.generation + ".";
        return;
    }
    found.setAside = aside->string();
    // Written out again, so that the next start finds them in the file itself.
    ++changes;
    qCWarning(lcDefaults,
              "Defaults file %s is damaged%s; kept it as %s and loaded the last good generation %s",
              target.c_str(), where.c_str(), aside->c_str(), found.generation.c_str());
    recovery = std::move(found);
}

std::optional<PlistValue::Dictionary> FileDefaults::State::readGeneration(std::string* describe) const {
    const auto generation = generationFile(file);
    const auto read = InputLimits::readFile(generation.string(), maxBytes);
    if (read.status != InputLimits::FileContents::Status::read) return std::nullopt;
    auto decoded = PlistJson::decodeDomain(read.text);
    if (!decoded) return std::nullopt;
    struct stat st {};
    const std::string when =
        ::stat(generation.c_str(), &st) == 0 ? " (saved " + wallTime(st.st_mtime) + ")" : "";
    if (describe) *describe = generation.string() + when;
    return decoded;
}

void FileDefaults::State::writeGeneration() {
    if (!pendingGeneration) return;
    const auto generation = generationFile(file);
    const auto existing = InputLimits::readFile(generation.string(), maxBytes);
    std::string error;
    if ((existing.status == InputLimits::FileContents::Status::read && existing.text == *pendingGeneration) ||
        writeDefaultsAtomically(generation, *pendingGeneration, error)) {
        pendingGeneration.reset();
        toldGenerationProblem.clear();
        return;
    }
    if (error == toldGenerationProblem) return;
    toldGenerationProblem = error;
    qCWarning(lcDefaults, "Cannot keep the last good generation of %s: %s", file.c_str(), error.c_str());
}

void FileDefaults::State::writePending() {
    std::lock_guard writing(writeMutex);
    writePendingLocked();
}

void FileDefaults::State::writePendingLocked() {
    // The generation goes first: the save below replaces the file it was read from.
    writeGeneration();
    PlistJson::SharedValues snapshot;
    std::uint64_t count = 0;
    {
        std::lock_guard lock(valuesMutex);
        count = changes;
        if (count == saved || count == tooLargeAt) return;
        snapshot = values;
    }
    // A failed write leaves the changes pending, so the next write or a flush tries again.
    if (persist(snapshot, count)) saved = count;
}

bool FileDefaults::State::persist(const PlistJson::SharedValues& snapshot, std::uint64_t count) {
    if (mustNotOverwrite) {
        if (!toldNotWriting)
            qCWarning(lcDefaults, "Not writing %s, which is left as it was found; changes stay in memory",
                      file.c_str());
        toldNotWriting = true;
        return false;
    }
    const auto target = resolvedTarget(file);
    // Indented for a person where that fits the reader's limit; past it, the compact text of the
    // same values, so that a file that was read (compact, as another program may write it) can be
    // written back. Each is measured before one is made, which is made once at its size: a large
    // text made twice, or grown by doubling, leaves the app holding that much long after the save.
    PlistJson::Layout layout = PlistJson::Layout::indented;
    std::size_t size = PlistJson::encodedSize(snapshot, layout);
    if (size > maxBytes) {
        layout = PlistJson::Layout::compact;
        size = PlistJson::encodedSize(snapshot, layout);
    }
    // The reader's limit holds for the writer too: a file written is a file read back.
    if (size > maxBytes) {
        if (toldSaveProblem != "too large")
            qCWarning(lcDefaults,
                      "Not saving defaults domain %s: its file would take %zu bytes, more than the %zu read "
                      "back; %s stays as it was and the change stays in memory",
                      label().c_str(), size, maxBytes, target.c_str());
        tooLargeAt = count;
        toldSaveProblem = "too large";
        setSavingProblem("Changes to the settings are not saved: with them the settings file " +
                         target.string() + " would be larger than " + InputLimits::sizeText(maxBytes) +
                         ", more than Tavrelin reads back. The file stays as it was.");
        return false;
    }
    const std::string text = PlistJson::encodeDomain(snapshot, layout, size);
    std::string error;
    if (!writeDefaultsAtomically(target, text, error)) {
        if (toldSaveProblem != error)
            qCWarning(lcDefaults,
                      "Cannot save defaults domain %s: %s; changes stay in memory until it can be",
                      label().c_str(), error.c_str());
        toldSaveProblem = error;
        setSavingProblem("Changes to the settings cannot be saved: " + error + ".");
        return false;
    }
    if (!toldSaveProblem.empty())
        qCInfo(lcDefaults, "Saved defaults domain %s again, with every change kept in memory meanwhile",
               label().c_str());
    toldSaveProblem.clear();
    setSavingProblem(std::nullopt);
    ++writes;
    return true;
}

FileDefaults::FileDefaults(std::string name, std::filesystem::path file, RunLoop& loop, std::size_t maxBytes)
    : FileDefaults(std::move(name), std::move(file), &loop, maxBytes) {}

FileDefaults::FileDefaults(std::string name, std::filesystem::path file, RunLoop* loop, std::size_t maxBytes)
    : name_(std::move(name)), file_(std::move(file)), loop_(loop), state_(std::make_shared<State>()) {
    state_->name = name_;
    state_->file = file_;
    state_->readOnly = loop_ == nullptr;
    state_->maxBytes = maxBytes;
    if (loop_) {
        writer_ = &loop_->queue(writerQueueName);
        removeStaleTemporaries(file_);
        if (const auto target = resolvedTarget(file_); target != file_) removeStaleTemporaries(target);
        removeStaleTemporaries(generationFile(file_));
    }
    state_->load();
    if (!loop_) return;
    // Restored values and the generation reach the disk off the main thread, before any save.
    if (state_->changes != state_->saved) {
        scheduleWrite();
    } else if (state_->pendingGeneration) {
        std::weak_ptr<State> weak = state_;
        writer_->async([weak] {
            if (auto state = weak.lock()) {
                std::lock_guard writing(state->writeMutex);
                state->writeGeneration();
            }
        });
    }
}

std::shared_ptr<FileDefaults> FileDefaults::openReadOnly(std::string name, std::filesystem::path file,
                                                         std::size_t maxBytes) {
    return std::shared_ptr<FileDefaults>(
        new FileDefaults(std::move(name), std::move(file), nullptr, maxBytes));
}

FileDefaults::~FileDefaults() {
    // Nothing set may be lost because the domain went before its write ran.
    if (loop_) state_->writePending();
}

PlistValue FileDefaults::object(const std::string& key) const {
    std::lock_guard lock(state_->valuesMutex);
    auto it = state_->values.find(key);
    return it == state_->values.end() ? PlistValue() : *it->second;
}

std::shared_ptr<const PlistValue> FileDefaults::sharedObject(const std::string& key) const {
    {
        std::lock_guard lock(state_->valuesMutex);
        auto it = state_->values.find(key);
        if (it != state_->values.end()) return it->second;
    }
    return std::make_shared<const PlistValue>();
}

PlistValue::Dictionary FileDefaults::dictionaryRepresentation() const {
    PlistValue::Dictionary copy;
    std::lock_guard lock(state_->valuesMutex);
    for (const auto& [key, value] : state_->values)
        copy.emplace_hint(copy.end(), key, *value);
    return copy;
}

std::optional<DefaultsRecovery> FileDefaults::recovery() const {
    return state_->recovery;
}

std::optional<std::string> FileDefaults::savingProblem() const {
    std::lock_guard lock(state_->valuesMutex);
    return state_->savingProblem;
}

std::uint64_t FileDefaults::writeCount() const {
    return state_->writes;
}

void FileDefaults::set(const std::string& key, PlistValue value) {
    if (!loop_) return;
    auto stored = std::make_shared<const PlistValue>(std::move(value));
    {
        std::lock_guard lock(state_->valuesMutex);
        auto& values = state_->values;
        auto it = values.find(key);
        if (stored->isAbsent()) {
            if (it == values.end()) return;
            values.erase(it);
        } else {
            if (it != values.end() && *it->second == *stored) return;
            values[key] = stored;
        }
        ++state_->changes;
    }
    scheduleWrite();
    announceChange(key, *stored);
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

bool FileDefaults::State::hasUnsavedChanges() const {
    std::lock_guard lock(valuesMutex);
    return changes != saved;
}

std::optional<std::string> FileDefaults::flush() {
    if (!loop_) return std::nullopt;
    std::lock_guard writing(state_->writeMutex);
    state_->writePendingLocked();
    if (!state_->hasUnsavedChanges()) return std::nullopt;
    return savingProblem().value_or("Changes to the settings of " + state_->label() + " could not be saved.");
}

} // namespace Platform
