#include "Platform/Posix/FileDefaults.h"

#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Platform/PlistJson.h"
#include "Platform/Posix/PosixIO.h"

Q_LOGGING_CATEGORY(lcDefaults, "tavrelin.defaults")

namespace Platform {

namespace {

std::string errnoText(int error) {
    return std::strerror(error);
}

/// Temporary file beside the target, flushed to disk, then renamed over it: a reader sees the old
/// file or the new one, never half of one.
bool writeAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = Posix::writeAll(fd, text) && ::fsync(fd) == 0;
    const int writeError = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        error = "cannot write " + temp + ": " + errnoText(writeError);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace " + file.string() + ": " + errnoText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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

FileDefaults::FileDefaults(std::string name, std::filesystem::path file, bool readOnly)
    : name_(std::move(name)), file_(std::move(file)), readOnly_(readOnly) {
    load();
}

void FileDefaults::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        qCWarning(lcDefaults, "Cannot read defaults file %s; its settings are not in force", file_.c_str());
        // Whatever is in there is not ours to replace blindly.
        mustNotOverwrite_ = true;
        return;
    }
    if (auto values = PlistJson::decodeDomain(text.str())) {
        values_ = std::move(*values);
        return;
    }
    if (readOnly_) {
        qCWarning(lcDefaults, "Defaults file %s is damaged; reading it as empty", file_.c_str());
        return;
    }
    const auto aside = asideName(file_);
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        qCWarning(lcDefaults,
                  "Defaults file %s is damaged and cannot be moved aside (%s); changes stay in memory",
                  file_.c_str(), ec.message().c_str());
        mustNotOverwrite_ = true;
        return;
    }
    qCWarning(lcDefaults, "Defaults file %s is damaged; moved it to %s and starting empty", file_.c_str(),
              aside.c_str());
}

PlistValue FileDefaults::object(const std::string& key) const {
    std::lock_guard lock(valuesMutex_);
    auto it = values_.find(key);
    return it == values_.end() ? PlistValue() : it->second;
}

PlistValue::Dictionary FileDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(valuesMutex_);
    return values_;
}

void FileDefaults::set(const std::string& key, PlistValue value) {
    if (readOnly_) return;
    {
        std::lock_guard writing(writeMutex_);
        PlistValue::Dictionary snapshot;
        {
            std::lock_guard lock(valuesMutex_);
            auto it = values_.find(key);
            if (value.isAbsent()) {
                if (it == values_.end()) return;
                values_.erase(it);
            } else {
                if (it != values_.end() && it->second == value) return;
                values_[key] = value;
            }
            snapshot = values_;
        }
        persist(snapshot);
    }
    announceChange(key, value);
}

void FileDefaults::persist(const PlistValue::Dictionary& values) {
    if (mustNotOverwrite_) {
        qCWarning(lcDefaults,
                  "Not writing %s, which could not be read or moved aside; the change stays in memory",
                  file_.c_str());
        return;
    }
    std::string error;
    if (!writeAtomically(file_, PlistJson::encodeDomain(values), error))
        qCWarning(lcDefaults, "Cannot save defaults %s: %s; the change stays in memory", name_.c_str(),
                  error.c_str());
}

} // namespace Platform
