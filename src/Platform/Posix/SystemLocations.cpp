/*
 * Builds the table of folders, applications and settings addresses that other code looks up.
 * `current` hands out a copy of the installed table if there is one, and otherwise derives a fresh
 * one from the environment on each call. `forHome` does the building from its arguments alone and
 * does not look at the disk, so a path in the table need not exist.
 */
#include "Platform/SystemLocations.h"

#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// Guards `installed`, which `current` reads and `install` replaces.
std::mutex installedMutex;
std::optional<SystemLocations> installed;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFromPasswordDatabase() {
    // `sysconf` may answer -1 for "no fixed limit"; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error for `getpwuid_r`: it returns 0 and leaves `found` null,
    // so both are checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string runningExecutable() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // `readlink` adds no terminating zero and cuts a long path silently. A result that fills the
    // buffer may be such a cut, so it is dropped.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string withoutTrailingSlashes(std::string path) {
    // Stops at one character, so "/" stays the root instead of becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

SystemLocations SystemLocations::forHome(const std::string& home, const std::string& dataHome,
                                         const std::string& ownAppPath) {
    const std::string h = withoutTrailingSlashes(home);
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    const std::string data =
        dataHome.empty() || dataHome.front() != '/' ? h + "/.local/share" : withoutTrailingSlashes(dataHome);
    SystemLocations t;
    t.homeFolder = h;
    // A home of "/" adds nothing in front, which gives "/Downloads" and not "//Downloads"; the
    // other folders directly in the home do the same.
    t.downloadsFolder = (h == "/" ? "" : h) + "/Downloads";
    t.documentsFolder = (h == "/" ? "" : h) + "/Documents";
    t.desktopFolder = (h == "/" ? "" : h) + "/Desktop";
    // Follows the data folder, not the home: "/data/" as `dataHome` gives "/data/Trash/files".
    t.trashFolder = data + "/Trash/files";
    t.folderMetadataFileName = ".DS_Store";
    t.ownAppPath = ownAppPath;
    t.userLibraryFolder = (h == "/" ? "" : h) + "/Library";
    t.applicationFolders = {
        "/Applications",
        "/System/Applications",
        (h == "/" ? "" : h) + "/Applications",
        "/System/Cryptexes/App/System/Applications",
        "/System/Volumes/Preboot/Cryptexes/App/System/Applications",
    };
    t.mainApplicationFolder = "/Applications";
    t.appBundleExtension = ".app";
    t.genericContentTypes = {
        "public.item",           "public.data",       "public.content",   "public.composite-content",
        "public.folder",         "public.directory",  "public.text",      "com.apple.application-bundle",
        "com.apple.application", "com.apple.package", "com.apple.bundle",
    };
    t.missionControlApp = "/System/Applications/Mission Control.app";
    t.launchpadApp = "/System/Applications/Launchpad.app";
    t.appsApp = "/System/Applications/Apps.app";
    t.screenshotApp = "/System/Applications/Utilities/Screenshot.app";
    t.systemSettingsApp = "/System/Applications/System Settings.app";
    t.fileManagerBundleID = "com.apple.finder";
    t.fileManagerApp = "/System/Library/CoreServices/Finder.app";
    t.shortcutsApp = "/System/Applications/Shortcuts.app";
    t.filesAndFoldersPrivacyURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders";
    t.accessibilityPrivacyURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    t.screenRecordingPrivacyURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    return t;
}

SystemLocations SystemLocations::fromEnvironment() {
    // An empty HOME is treated like an unset one, and the password database is asked.
    std::string home = environment("HOME");
    if (home.empty()) home = homeFromPasswordDatabase();
    return forHome(home, environment("XDG_DATA_HOME"), runningExecutable());
}

SystemLocations SystemLocations::current() {
    {
        // The lock covers only the look and the copy; it is released before the environment and
        // the password database are read.
        std::lock_guard lock(installedMutex);
        if (installed) return *installed;
    }
    return fromEnvironment();
}

void SystemLocations::install(std::optional<SystemLocations> table) {
    // Passing none removes the installed table, so `current` goes back to the environment.
    std::lock_guard lock(installedMutex);
    installed = std::move(table);
}

} // namespace Platform
