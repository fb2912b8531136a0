#include "Platform/X11/X11IconTheme.h"

#include <QIcon>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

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
    if (name.empty() || !AppBundles::isPlainFileName(name)) return false;
    std::error_code ec;
    for (const auto& f : folders)
        if (std::filesystem::is_regular_file(std::filesystem::path(f) / name / "index.theme", ec))
            return true;
    return false;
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

void install() {
    // A theme that Qt's platform theme chose stays; one chosen here before is chosen again.
    static QString ours;
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor") && current != ours) return;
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
}

} // namespace X11IconTheme

} // namespace Platform::X11
