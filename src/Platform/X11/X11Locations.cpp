// The X11 desktop's table of places.
#include "Platform/X11/X11Locations.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "Platform/Posix/UserDirs.h"
#include "Platform/X11/MimeApps.h"

namespace Platform::X11 {

namespace {

/// Whether the file manager opens "trash:///": its entry names the scheme, or the file system layer
/// of the common file managers (gvfs) has its Trash backend installed.
bool showsTrash(const DesktopEntry& manager) {
    const auto& types = manager.mimeTypes;
    if (std::find(types.begin(), types.end(), "x-scheme-handler/trash") != types.end()) return true;
    std::error_code ec;
    for (const auto& data : DesktopEntries::dataFolders())
        if (std::filesystem::is_regular_file(data + "/gvfs/mounts/trash.mount", ec)) return true;
    return false;
}

} // namespace

SystemLocations X11Locations::table(const std::vector<DesktopEntry>& entries) {
    SystemLocations t = SystemLocations::fromEnvironment();
    // The user's own folders as the desktop names them (in the user's language), the English names
    // where it names none.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const auto named = Posix::UserDirs::read(
        configHome && *configHome == '/' ? std::string(configHome) : t.homeFolder + "/.config", t.homeFolder);
    for (auto [key, folder] :
         {std::pair{"DOWNLOAD", &t.downloadsFolder}, std::pair{"DOCUMENTS", &t.documentsFolder},
          std::pair{"DESKTOP", &t.desktopFolder}})
        if (const auto it = named.find(key); it != named.end()) *folder = it->second;
    t.applicationFolders = DesktopEntries::applicationFolders();
    t.appBundleExtension = ".desktop";
    // The system's folder that holds the most installed entries (the user's own folder holds a few
    // of theirs, a Flatpak export its apps only).
    t.mainApplicationFolder = "/usr/share/applications";
    size_t most = 0;
    for (size_t i = 1; i < t.applicationFolders.size(); ++i) {
        const std::string prefix = t.applicationFolders[i] + "/";
        const auto n =
            static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const DesktopEntry& e) {
                return e.path.compare(0, prefix.size(), prefix) == 0;
            }));
        if (n > most) {
            most = n;
            t.mainApplicationFolder = t.applicationFolders[i];
        }
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    t.userLibraryFolder = dataHome && *dataHome == '/' ? dataHome : t.homeFolder + "/.local/share";
    // The abstract types: any data, any text, any file, folders and apps. A concrete type such as
    // text/plain is the documents of a text editor.
    t.genericContentTypes = {
        "application/octet-stream", "text/*", "*/*", "all/all", "all/allfiles", "inode/directory",
        "application/x-desktop"};
    // The file manager is whatever opens folders here.
    if (auto manager = MimeApps::defaultApplication("inode/directory", entries)) {
        t.fileManagerBundleID = manager->id;
        t.fileManagerApp = manager->path;
        // Its Trash, where a file can be put back, when it says it opens one or the desktop's file
        // system layer (gvfs) that the common file managers share serves one.
        if (showsTrash(*manager)) t.trashURL = "trash:///";
    } else {
        t.fileManagerBundleID.clear();
        t.fileManagerApp.clear();
    }
    // The sample bars show apps installed here, by name, so their icons are real ones.
    std::vector<const DesktopEntry*> shown;
    for (const auto& e : entries)
        if (!e.noDisplay && !e.hidden && !e.icon.empty() && !e.name.empty()) shown.push_back(&e);
    std::sort(shown.begin(), shown.end(), [](const DesktopEntry* a, const DesktopEntry* b) {
        return std::tie(a->name, a->id) < std::tie(b->name, b->id);
    });
    t.sampleApps.clear();
    if (shown.size() >= 8)
        for (std::size_t i = 0; i < 8; ++i)
            t.sampleApps.push_back({shown[i]->name, shown[i]->id, shown[i]->path});
    // The calendar and clock apps of the common desktops, by desktop-entry id.
    t.calendarApps = {"org.gnome.Calendar", "org.kde.korganizer", "org.kde.merkuro.calendar",
                      "org.kde.kalendar",   "org.xfce.orage",     "xfcalendar"};
    t.clockApps = {"org.gnome.clocks", "org.kde.kclock"};
    // These desktops have no app of the user's shortcuts, nor the other system apps the built-in
    // shortcuts open: the rows that need them are left out.
    t.shortcutsApp.clear();
    t.missionControlApp.clear();
    t.launchpadApp.clear();
    t.appsApp.clear();
    t.screenshotApp.clear();
    t.systemSettingsApp.clear();
    return t;
}

} // namespace Platform::X11
