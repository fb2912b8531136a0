/*
 * Starts the program at login by keeping a desktop entry in the user's autostart folder. The file
 * itself is the only record: `status` reads it, `setEnabled` writes or removes it, and
 * `followThisProgram` rewrites an active entry whose text no longer matches this executable. Each
 * write goes through `entryText` for the content and `writeAutostartAtomically` for the
 * replacement. Functions that return an optional string give an error message, or none on success,
 * except `entryText`, where none means the path cannot be written.
 */
#include "Platform/Posix/XdgAutostartLoginItems.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Posix/PosixIO.h"
#include "Platform/Support/InputLimits.h"

namespace Platform::Posix {

namespace {

// Reading, writing and removing all go by this name. After a change of name, an entry written
// earlier would no longer be found or removed.
constexpr const char* autostartEntryName = "tavrelin.desktop";

std::string autostartErrnoText(int code) {
    return std::strerror(code);
}

/// Temporary file beside the entry, flushed, then renamed over it, so a session that starts
/// meanwhile reads the old entry or the new one, never half of one.
std::optional<std::string> writeAutostartAtomically(const std::filesystem::path& file,
                                                    const std::string& text) {
    std::error_code ec;
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) return "Cannot create " + folder.string() + ": " + ec.message();
    // The same folder means the same file system, which `rename` needs to replace the entry in one
    // step. `mkstemp` fills in the six X characters in place.
    std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return "Cannot create a file in " + folder.string() + ": " + autostartErrnoText(errno);
    ::fchmod(fd, 0644);
    // The flush comes before the rename, so that a crash cannot leave the new name on unwritten
    // data.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        // Saved first, because `close` and `unlink` may overwrite `errno`.
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return "Cannot write " + file.string() + ": " + autostartErrnoText(code);
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return "Cannot replace " + file.string() + ": " + autostartErrnoText(code);
    }
    // Flushing the folder makes the rename itself last through a crash. The entry is already in
    // place, so a failure here is not reported.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return std::nullopt;
}

/// Whether the entry exists and is not switched off by its own keys.
bool autostartEntryActive(const std::filesystem::path& file) {
    const auto read = InputLimits::readFile(file.string());
    if (read.status != InputLimits::FileContents::Status::read) return false;
    std::istringstream in(read.text);
    std::string line;
    while (std::getline(in, line)) {
        // Either line is enough to switch the entry off; a file with neither counts as active.
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
    }
    return true;
}

} // namespace

XdgAutostartLoginItems::XdgAutostartLoginItems(std::filesystem::path configHome, std::string executable)
    : configHome_(std::move(configHome)), executable_(std::move(executable)) {}

std::filesystem::path XdgAutostartLoginItems::defaultConfigHome() {
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the path is
    // empty, which `status` and `setEnabled` check for.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
    return {};
}

std::string XdgAutostartLoginItems::runningExecutable() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : nextProgram(path.string());
}

// Linux adds " (deleted)" to the link of a running program whose file was removed, as an update
// does. "/opt/x (deleted)" becomes "/opt/x" once an executable stands there again.
std::string XdgAutostartLoginItems::nextProgram(const std::string& linked) {
    static const std::string deleted = " (deleted)";
    if (linked.empty() || linked.front() != '/') return {};
    std::string path = linked;
    // A program whose real name ends that way is still executable under it and keeps its full
    // name.
    if (path.ends_with(deleted) && ::access(path.c_str(), X_OK) != 0) {
        const std::string replaced = path.substr(0, path.size() - deleted.size());
        if (::access(replaced.c_str(), X_OK) == 0) path = replaced;
    }
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

std::filesystem::path XdgAutostartLoginItems::entryFile() const {
    return configHome_ / "autostart" / autostartEntryName;
}

// Escapes in two passes, since the value is unescaped twice when read. A path /a$b becomes "/a\$b"
// in the first and "/a\\$b" in the second; one backslash ends up as four, and a percent sign is
// doubled once.
std::string XdgAutostartLoginItems::execArgument(const std::string& argument) {
    // Inside double quotes the Exec key reserves `"`, `` ` ``, `$` and `\`; a `%` is a field code
    // everywhere. Then the whole value is a string value, whose own escape is the backslash.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::optional<std::string> XdgAutostartLoginItems::entryText(const std::string& executable) {
    // A line break would end the Exec line early and turn the rest of the path into a line of its
    // own.
    if (executable.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    std::ostringstream out;
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Tavrelin\n"
        << "Exec=" << execArgument(executable) << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    return out.str();
}

LoginItemStatus XdgAutostartLoginItems::status() const {
    if (configHome_.empty()) return LoginItemStatus::notFound;
    // Tested before the entry, so a missing program gives `notFound` even while an active entry
    // exists.
    if (executable_.empty() || ::access(executable_.c_str(), X_OK) != 0) return LoginItemStatus::notFound;
    return autostartEntryActive(entryFile()) ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> XdgAutostartLoginItems::setEnabled(bool enabled) {
    if (configHome_.empty()) return std::string("No configuration folder is known (HOME is not set).");
    const auto file = entryFile();
    if (!enabled) {
        std::error_code ec;
        // Removing a file that is not there sets no error, so switching off twice succeeds.
        std::filesystem::remove(file, ec);
        if (ec) return "Cannot remove " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (executable_.empty() || ::access(executable_.c_str(), X_OK) != 0)
        return "The program " + (executable_.empty() ? std::string("file") : executable_) +
               " cannot be found.";
    const auto text = entryText(executable_);
    if (!text) return std::string("The program's path contains a line break and cannot be started at login.");
    return writeAutostartAtomically(file, *text);
}

std::optional<std::string> XdgAutostartLoginItems::followThisProgram() {
    // An entry that is missing or switched off is left as it is, so this call never turns the
    // login start back on.
    if (status() != LoginItemStatus::enabled) return std::nullopt;
    const auto text = entryText(executable_);
    if (!text) return std::nullopt;
    const auto file = entryFile();
    const auto read = InputLimits::readFile(file.string());
    // Equal text means no write. Any difference replaces the whole file, including keys added by
    // hand.
    if (read.status == InputLimits::FileContents::Status::read && read.text == *text) return std::nullopt;
    return writeAutostartAtomically(file, *text);
}

} // namespace Platform::Posix
