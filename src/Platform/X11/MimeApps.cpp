/*
 * Finds which installed application opens a MIME type. `listFiles` gives the paths in order of
 * weight, the shorter `defaultApplication` reads those it can, and the longer one parses every
 * text before it chooses. Position is the only mark of priority, in the lists as in `installed`,
 * so each step has to keep the order it was given. No result is kept between calls: the shorter
 * overload reads the files again each time.
 */
#include "Platform/X11/MimeApps.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "Platform/Posix/XdgAutostartLoginItems.h"
#include "Platform/Support/InputLimits.h"

namespace Platform::X11 {

namespace {

// Blank items vanish, so the closing separator these lists often carry adds nothing: "a.desktop;
// ;b.desktop;" gives two items.
std::vector<std::string> mimeAppsSplit(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, separator))
        if (!(item = DesktopEntries::trimmed(item)).empty()) out.push_back(item);
    return out;
}

std::string mimeAppsEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

/// The desktop-file ids a group of one list names for `mimeType`, in order.
struct MimeAppsGroups {
    std::vector<std::string> defaults, added, removed;
};

MimeAppsGroups mimeAppsRead(const std::string& text, const std::string& mimeType) {
    MimeAppsGroups g;
    std::vector<std::string>* group = nullptr;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = DesktopEntries::trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // An unknown header resets the pointer to null; otherwise its keys would land in the
            // group before it.
            group = line == "[Default Applications]"   ? &g.defaults
                    : line == "[Added Associations]"   ? &g.added
                    : line == "[Removed Associations]" ? &g.removed
                                                       : nullptr;
            continue;
        }
        const auto eq = line.find('=');
        if (!group || eq == std::string::npos || DesktopEntries::trimmed(line.substr(0, eq)) != mimeType)
            continue;
        for (auto& id : mimeAppsSplit(line.substr(eq + 1), ';'))
            group->push_back(id);
    }
    return g;
}

// The result points into `installed`, so it lasts only while that vector is unchanged; the callers
// copy the entry at once.
const DesktopEntry* mimeAppsInstalled(const std::string& fileID, const std::vector<DesktopEntry>& installed) {
    std::string id = fileID;
    // Entry ids carry no suffix, while lists write "xterm.desktop": 13 characters less 8 leave
    // "xterm". A bare ".desktop" is kept, as it would leave an empty id.
    if (id.size() > 8 && id.ends_with(".desktop")) id.resize(id.size() - 8);
    for (const auto& e : installed)
        if (e.id == id) return &e;
    return nullptr;
}

} // namespace

namespace MimeApps {

std::vector<std::string> listFiles() {
    const std::string configHome = Posix::XdgAutostartLoginItems::defaultConfigHome().string();
    std::string configDirs = mimeAppsEnv("XDG_CONFIG_DIRS");
    if (configDirs.empty()) configDirs = "/etc/xdg";
    // "GNOME:Unity" asks for "gnome-mimeapps.list" then "unity-mimeapps.list".
    std::vector<std::string> desktops;
    for (auto d : mimeAppsSplit(mimeAppsEnv("XDG_CURRENT_DESKTOP"), ':')) {
        // The parameter is unsigned char because `std::tolower` is undefined for negative values
        // other than EOF, which a plain char may hold.
        std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        desktops.push_back(d);
    }
    std::vector<std::string> out;
    auto addFolder = [&](const std::string& folder) {
        // A relative folder would depend on the process's current directory.
        if (folder.empty() || folder.front() != '/') return;
        for (const auto& d : desktops)
            out.push_back(folder + "/" + d + "-mimeapps.list");
        out.push_back(folder + "/mimeapps.list");
    };
    addFolder(configHome);
    for (const auto& dir : mimeAppsSplit(configDirs, ':'))
        addFolder(dir);
    for (const auto& folder : DesktopEntries::applicationFolders())
        addFolder(folder);
    return out;
}

std::optional<DesktopEntry> defaultApplication(const std::string& mimeType,
                                               const std::vector<std::string>& lists,
                                               const std::vector<DesktopEntry>& installed) {
    std::vector<MimeAppsGroups> groups;
    for (const auto& text : lists)
        groups.push_back(mimeAppsRead(text, mimeType));
    // Defaults of all the lists are tried before any association, so a default in the last list
    // beats an added association in the first. An id that is not installed just passes the turn to
    // the next.
    for (const auto& g : groups)
        for (const auto& id : g.defaults)
            if (const DesktopEntry* e = mimeAppsInstalled(id, installed)) return *e;
    // No default that is installed: the most preferred association, where a list removes what the
    // lists below it (and the entries themselves) add.
    std::set<std::string> removed;
    auto key = [](std::string id) {
        if (id.size() > 8 && id.ends_with(".desktop")) id.resize(id.size() - 8);
        return id;
    };
    // Removals are noted after the same list's additions, so they bind only the lists below. If
    // the first list removes a.desktop and the second adds "a.desktop;b.desktop", b is chosen.
    for (const auto& g : groups) {
        for (const auto& id : g.added)
            if (!removed.count(key(id)))
                if (const DesktopEntry* e = mimeAppsInstalled(id, installed)) return *e;
        for (const auto& id : g.removed)
            removed.insert(key(id));
    }
    // By now the removals of every list are gathered, and they all outweigh what an entry says of
    // itself.
    for (const auto& e : installed)
        if (!removed.count(e.id) &&
            std::find(e.mimeTypes.begin(), e.mimeTypes.end(), mimeType) != e.mimeTypes.end())
            return e;
    return std::nullopt;
}

std::optional<DesktopEntry> defaultApplication(const std::string& mimeType,
                                               const std::vector<DesktopEntry>& installed) {
    std::vector<std::string> lists;
    for (const auto& path : listFiles()) {
        // A file that can't be read is skipped; the others keep their relative order.
        auto read = InputLimits::readFile(path);
        if (read.status == InputLimits::FileContents::Status::read) lists.push_back(std::move(read.text));
    }
    return defaultApplication(mimeType, lists, installed);
}

} // namespace MimeApps

} // namespace Platform::X11
