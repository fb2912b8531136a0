/*
 * Turns a built-in identifier into a title and an app path taken from the system locations, if
 * that app passes an existence test. The file-system overload only wraps `fileExists` as such a
 * test and leaves the choice to the other.
 */
#include "Engine/Rules/ShortcutsMenu.h"

#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"

namespace ShortcutsMenu {

std::optional<Entry> builtin(const std::string& id, const ExistsTest& exists) {
    const Platform::SystemLocations where = Platform::SystemLocations::current();
    auto ifPresent = [&](const char* title, const std::string& path) -> std::optional<Entry> {
        // With an empty `exists` function, a tested app counts as missing.
        if (exists && exists(path)) return Entry{title, path};
        return std::nullopt;
    };
    if (id == "missionControl") return ifPresent("Mission Control", where.missionControlApp);
    if (id == "launchpad") {
        // The Apps app stands in only where Launchpad is missing; with both present, Launchpad
        // wins.
        if (auto launchpad = ifPresent("Launchpad", where.launchpadApp)) return launchpad;
        return ifPresent("Apps", where.appsApp);
    }
    if (id == "screenshot") return ifPresent("Screenshot", where.screenshotApp);
    if (id == "systemSettings") return ifPresent("System Settings", where.systemSettingsApp);
    if (id == "tavrelinSettings") return Entry{"Tavrelin Settings", where.ownAppPath};
    return std::nullopt;
}

std::optional<Entry> builtin(const std::string& id, const Platform::FileSystem& fileSystem) {
    return builtin(id, [&fileSystem](const std::string& path) { return fileSystem.fileExists(path); });
}

} // namespace ShortcutsMenu
