#pragma once
#include <string>
#include <vector>

namespace Platform::X11 {

/// The icon theme the user chose for this desktop, so that icons come from it (with its inherited
/// themes, hicolor last) rather than from hicolor alone.
namespace X11IconTheme {
/// The folders icon themes are installed in, most personal first: `$XDG_DATA_HOME/icons`,
/// `~/.icons`, then each `$XDG_DATA_DIRS/icons`.
std::vector<std::string> searchFolders();
/// The theme named by the user's settings (GTK 4 and 3, KDE, GTK 2, in that order) that is
/// installed in one of `folders`; else the GTK desktops' default "Adwaita" when installed; else
/// "hicolor".
std::string userThemeName(const std::string& configHome, const std::string& home,
                          const std::vector<std::string>& folders);
/// Makes Qt's themed icons come from the user's theme, unless a platform theme of Qt's already
/// chose one. Main thread, once the application object exists.
void install();
} // namespace X11IconTheme

} // namespace Platform::X11
