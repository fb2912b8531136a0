#include "Platform/X11/X11IconTheme.h"

#include <QIcon>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "Platform/AppBundles.h"
#include "Platform/X11/DesktopEntry.h"

namespace Platform::X11 {

namespace {
std::string iconThemeTrim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\"'");
    const auto last = s.find_last_not_of(" \t\r\"'");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

/// The value of `key` in `section` ("" for a file without sections) of a small key-value file.
std::optional<std::string> iconThemeSetting(const std::string& path, const std::string& section,
                                            const std::string& key) {
    std::error_code ec;
    // Settings files are small; anything larger or not a plain file is not one.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > 256 * 1024)
        return std::nullopt;
    std::ifstream in(path);
    std::string line, current;
    while (std::getline(in, line)) {
        const std::string t = iconThemeTrim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[' && t.back() == ']') {
            current = t.substr(1, t.size() - 2);
            continue;
        }
        if (!section.empty() && current != section) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos || iconThemeTrim(t.substr(0, eq)) != key) continue;
        return iconThemeTrim(t.substr(eq + 1));
    }
    return std::nullopt;
}

bool iconThemeInstalled(const std::string& name, const std::vector<std::string>& folders) {
    if (!X11IconTheme::canNameAFile(name)) return false;
    std::error_code ec;
    for (const auto& f : folders)
        if (std::filesystem::is_regular_file(std::filesystem::path(f) / name / "index.theme", ec))
            return true;
    return false;
}
} // namespace

namespace {

/// One folder of a theme, as its index describes it: its pictures' size in pixels.
struct ThemeFolder {
    std::string path; // the folder itself, inside one of the search folders
    enum class Type { fixed, scalable, threshold } type = Type::threshold;
    int size = 0, minSize = 0, maxSize = 0, threshold = 2;
};

struct ThemeIndex {
    std::vector<std::string> inherits;
    /// It inherits more themes than a chain holds: the rest are left out.
    bool inheritsCut = false;
    std::vector<ThemeFolder> folders; // only those that exist
};

/// A theme, the themes it inherits and hicolor, in the order icons are looked for in them.
struct ThemeChain {
    std::vector<std::shared_ptr<const ThemeIndex>> themes;
    /// Some theme it inherits was left out by the bounds.
    bool cut = false;
};

// Bounds on what a theme's index makes us read, far beyond any real theme: real themes inherit one
// to three others, and the largest (hicolor) lists some hundreds of folders.
constexpr std::size_t maxChainThemes = 32;
constexpr std::size_t maxChainDepth = 16;
constexpr std::size_t maxThemeFolders = 4096;

std::mutex themeMutex;
/// The theme `install` chose; empty before it ran.
std::string chosenTheme;
/// Themes read so far, by search folders and name: an index is read once, not per icon.
std::map<std::string, std::shared_ptr<const ThemeIndex>> themeIndexes;
/// The chains of the themes icons were looked up in, by search folders and name: a chain is followed
/// once per theme chosen, not per icon.
std::map<std::string, std::shared_ptr<const ThemeChain>> themeChains;

std::string themeKey(const std::string& name, const std::vector<std::string>& folders) {
    std::string key = name;
    for (const auto& f : folders)
        key += "\n" + f;
    return key;
}

using IniSections = std::map<std::string, std::map<std::string, std::string>>;

IniSections readIni(const std::string& path) {
    IniSections out;
    std::error_code ec;
    // An index of the largest themes is some tens of kilobytes.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > 1024 * 1024)
        return out;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        const std::string t = DesktopEntries::trimmed(line);
        if (t.empty() || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            continue;
        }
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        out[section].emplace(DesktopEntries::trimmed(t.substr(0, eq)),
                             DesktopEntries::trimmed(t.substr(eq + 1)));
    }
    return out;
}

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, ',');)
        if (auto t = DesktopEntries::trimmed(item); !t.empty()) out.push_back(std::move(t));
    return out;
}

int number(const std::map<std::string, std::string>& keys, const char* key, int otherwise) {
    const auto it = keys.find(key);
    if (it == keys.end()) return otherwise;
    try {
        return std::stoi(it->second);
    } catch (...) {
        return otherwise;
    }
}

std::shared_ptr<const ThemeIndex> readTheme(const std::string& name,
                                            const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    auto theme = std::make_shared<ThemeIndex>();
    IniSections index;
    for (const auto& f : folders) // the first index found describes the theme in every folder
        if (index = readIni(f + "/" + name + "/index.theme"); !index.empty()) break;
    const auto head = index.find("Icon Theme");
    if (head == index.end()) return theme;
    const auto& keys = head->second;
    if (const auto it = keys.find("Inherits"); it != keys.end()) {
        theme->inherits = commaList(it->second);
        theme->inheritsCut = theme->inherits.size() > maxChainThemes;
        if (theme->inheritsCut) theme->inherits.resize(maxChainThemes);
    }
    std::vector<std::string> listed;
    std::unordered_set<std::string> seen;
    for (const char* key : {"Directories", "ScaledDirectories"})
        if (const auto it = keys.find(key); it != keys.end())
            for (auto& d : commaList(it->second))
                if (listed.size() < maxThemeFolders && seen.insert(d).second) listed.push_back(std::move(d));
    std::error_code ec;
    for (const auto& dir : listed) {
        const auto section = index.find(dir);
        if (section == index.end() || dir.find("..") != std::string::npos) continue;
        const auto& k = section->second;
        ThemeFolder folder;
        // Pictures of a folder scaled for dense screens are that many times larger.
        const int scale = std::max(1, number(k, "Scale", 1));
        folder.size = number(k, "Size", 0) * scale;
        if (folder.size <= 0) continue;
        folder.minSize = number(k, "MinSize", folder.size / scale) * scale;
        folder.maxSize = number(k, "MaxSize", folder.size / scale) * scale;
        folder.threshold = number(k, "Threshold", 2) * scale;
        const std::string type = k.count("Type") ? k.at("Type") : "Threshold";
        folder.type = type == "Fixed"      ? ThemeFolder::Type::fixed
                      : type == "Scalable" ? ThemeFolder::Type::scalable
                                           : ThemeFolder::Type::threshold;
        for (const auto& f : folders) {
            folder.path = f + "/" + name + "/" + dir;
            if (fs::is_directory(folder.path, ec)) theme->folders.push_back(folder);
        }
    }
    return theme;
}

std::shared_ptr<const ThemeIndex> theme(const std::string& name, const std::vector<std::string>& folders) {
    const std::string key = themeKey(name, folders);
    {
        std::lock_guard lock(themeMutex);
        if (const auto it = themeIndexes.find(key); it != themeIndexes.end()) return it->second;
    }
    auto read = readTheme(name, folders);
    std::lock_guard lock(themeMutex);
    return themeIndexes.emplace(key, std::move(read)).first->second;
}

bool matchesSize(const ThemeFolder& f, int pixels) {
    switch (f.type) {
    case ThemeFolder::Type::fixed:
        return f.size == pixels;
    case ThemeFolder::Type::scalable:
        return f.minSize <= pixels && pixels <= f.maxSize;
    case ThemeFolder::Type::threshold:
        return f.size - f.threshold <= pixels && pixels <= f.size + f.threshold;
    }
    return false;
}

/// How far a folder's pictures are from `pixels`: any larger one before any smaller, so a picture is
/// drawn down rather than blown up.
int sizeDistance(const ThemeFolder& f, int pixels) {
    int nearest = f.size;
    if (f.type == ThemeFolder::Type::scalable) nearest = pixels < f.minSize ? f.minSize : f.maxSize;
    if (f.type == ThemeFolder::Type::threshold)
        nearest = pixels < f.size - f.threshold ? f.size - f.threshold : f.size + f.threshold;
    return nearest >= pixels ? nearest - pixels : (1 << 20) + pixels - nearest;
}

const char* const pictureExtensions[] = {".png", ".svg", ".xpm"};

std::string lookupInTheme(const ThemeIndex& theme, const std::string& name, int pixels) {
    std::error_code ec;
    std::string nearest;
    int nearestDistance = 0;
    for (const auto& f : theme.folders)
        for (const char* ext : pictureExtensions) {
            std::string file = f.path + "/" + name + ext;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            if (matchesSize(f, pixels)) return file;
            const int d = sizeDistance(f, pixels);
            if (nearest.empty() || d < nearestDistance) {
                nearest = std::move(file);
                nearestDistance = d;
            }
        }
    return nearest;
}

/// The theme and the themes it inherits, depth first, each once, within the bounds; hicolor last.
ThemeChain makeThemeChain(const std::string& name, const std::vector<std::string>& folders) {
    ThemeChain chain;
    std::unordered_set<std::string> seen{"hicolor"}; // hicolor comes last, whoever inherits it
    const auto unseen = [&](const std::string& theme) {
        return X11IconTheme::canNameAFile(theme) && !seen.count(theme);
    };
    // The themes still to look at, the next on top, each with how deep it is inherited.
    std::vector<std::pair<std::string, std::size_t>> pending{{name, 0}};
    while (!pending.empty() && chain.themes.size() < maxChainThemes) {
        const auto [next, depth] = std::move(pending.back());
        pending.pop_back();
        if (!unseen(next)) continue;
        seen.insert(next);
        auto index = theme(next, folders);
        chain.themes.push_back(index);
        chain.cut = chain.cut || index->inheritsCut;
        if (depth + 1 < maxChainDepth)
            for (auto parent = index->inherits.rbegin(); parent != index->inherits.rend(); ++parent)
                pending.emplace_back(*parent, depth + 1);
        else
            chain.cut = chain.cut || std::any_of(index->inherits.begin(), index->inherits.end(), unseen);
    }
    chain.cut = chain.cut ||
                std::any_of(pending.begin(), pending.end(), [&](const auto& p) { return unseen(p.first); });
    chain.themes.push_back(theme("hicolor", folders));
    return chain;
}

std::shared_ptr<const ThemeChain> themeChain(const std::string& name,
                                             const std::vector<std::string>& folders) {
    const std::string key = themeKey(name, folders);
    {
        std::lock_guard lock(themeMutex);
        if (const auto it = themeChains.find(key); it != themeChains.end()) return it->second;
    }
    auto chain = std::make_shared<const ThemeChain>(makeThemeChain(name, folders));
    std::lock_guard lock(themeMutex);
    return themeChains.emplace(key, std::move(chain)).first->second;
}

std::string userTheme() {
    {
        std::lock_guard lock(themeMutex);
        if (!chosenTheme.empty()) return chosenTheme;
    }
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string homeDir = home ? home : "";
    return X11IconTheme::userThemeName(config && *config == '/' ? config : homeDir + "/.config", homeDir,
                                       X11IconTheme::searchFolders());
}

bool hasPictureExtension(const std::string& name) {
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".xpm" || ext == ".svg";
}

} // namespace

namespace X11IconTheme {

std::vector<std::string> searchFolders() {
    // The icon theme rules put ~/.icons right after the user's data folder.
    std::vector<std::string> out;
    const char* home = std::getenv("HOME");
    const auto data = DesktopEntries::dataFolders();
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.push_back(data[i] + "/icons");
        if (i == 0 && home && *home) out.push_back(std::string(home) + "/.icons");
    }
    return out;
}

std::string userThemeName(const std::string& configHome, const std::string& home,
                          const std::vector<std::string>& folders) {
    const std::optional<std::string> chosen[] = {
        iconThemeSetting(configHome + "/gtk-4.0/settings.ini", "Settings", "gtk-icon-theme-name"),
        iconThemeSetting(configHome + "/gtk-3.0/settings.ini", "Settings", "gtk-icon-theme-name"),
        iconThemeSetting(configHome + "/kdeglobals", "Icons", "Theme"),
        iconThemeSetting(home + "/.gtkrc-2.0", "", "gtk-icon-theme-name"),
    };
    for (const auto& name : chosen)
        if (name && iconThemeInstalled(*name, folders)) return *name;
    if (iconThemeInstalled("Adwaita", folders)) return "Adwaita";
    return "hicolor";
}

namespace {
/// The theme icons are looked up in from now on; the themes read before are read again.
void remember(const std::string& name) {
    std::lock_guard lock(themeMutex);
    chosenTheme = name;
    themeIndexes.clear();
    themeChains.clear();
}

/// Whether the theme inherits past the bounds. Qt's own loader follows the inheritance to its end, a
/// frame of its stack per theme, so such a theme is kept from Qt. The themes read here are read
/// again (`remember`) when icons are first looked up, so their folders are those there then.
bool inheritsPastTheBounds(const std::string& name) {
    return themeChain(name, searchFolders())->cut;
}
} // namespace

void install() {
    // A theme that Qt's platform theme chose stays; one chosen here before is chosen again.
    static QString ours;
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor") && current != ours) {
        if (inheritsPastTheBounds(current.toStdString())) QIcon::setThemeName(QStringLiteral("hicolor"));
        return remember(current.toStdString());
    }
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string homeDir = home ? home : "";
    const std::string configHome = config && *config == '/' ? config : homeDir + "/.config";
    const auto folders = searchFolders();
    QStringList paths;
    for (const auto& f : folders)
        paths << QString::fromStdString(f);
    paths << QStringLiteral("/usr/share/pixmaps");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    ours = QString::fromStdString(userThemeName(configHome, homeDir, folders));
    QIcon::setThemeName(ours);
    if (inheritsPastTheBounds(ours.toStdString())) QIcon::setThemeName(QStringLiteral("hicolor"));
    remember(ours.toStdString());
}

std::vector<std::string> pixmapFolders() {
    std::vector<std::string> out;
    for (const auto& data : DesktopEntries::dataFolders())
        out.push_back(data + "/pixmaps");
    return out;
}

bool canNameAFile(const std::string& name) {
    return name.size() <= maxIconNameBytes && AppBundles::isPlainFileName(name);
}

std::string findIcon(const std::string& name, int pixels) {
    namespace fs = std::filesystem;
    // The longest path the system opens.
    constexpr std::size_t maxPathBytes = 4096;
    std::error_code ec;
    if (name.empty()) return {};
    if (name.front() == '/')
        return name.size() < maxPathBytes && fs::is_regular_file(name, ec) ? name : std::string();
    // A name is looked up inside the icon folders; "../x" or "a/b" would reach out of them.
    if (!canNameAFile(name)) return {};
    const auto folders = searchFolders();
    const auto pixmaps = pixmapFolders();
    std::string base = name;
    if (hasPictureExtension(name)) {
        // A file name, as older entries give it ("urxvt_48x48.xpm"): a loose picture of that name,
        // else the theme's picture of the name without its extension.
        for (const auto& f : pixmaps)
            if (fs::is_regular_file(f + "/" + name, ec)) return f + "/" + name;
        base = name.substr(0, name.size() - 4);
    }
    for (const auto& index : themeChain(userTheme(), folders)->themes)
        if (auto file = lookupInTheme(*index, base, pixels); !file.empty()) return file;
    std::vector<std::string> loose = folders;
    loose.insert(loose.end(), pixmaps.begin(), pixmaps.end());
    for (const auto& f : loose)
        for (const char* ext : pictureExtensions)
            if (fs::is_regular_file(f + "/" + base + ext, ec)) return f + "/" + base + ext;
    return {};
}

} // namespace X11IconTheme

} // namespace Platform::X11
