#pragma once
#include <cstddef>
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
/// chose one, and `findIcon` look in the same theme. Main thread, once the application object exists.
void install();

/// The folders of loose pictures outside any theme, most personal first: each data folder with
/// "/pixmaps" ($XDG_DATA_HOME, then each of $XDG_DATA_DIRS).
std::vector<std::string> pixmapFolders();

/// The longest name a file may have; an icon's file name, its extension included, is one.
inline constexpr std::size_t maxIconNameBytes = 255;
/// Whether `name` can name an icon's file inside a folder: not empty, no path separator, no "..",
/// and no longer than a file's name. Any other name is found nowhere, at once.
bool canNameAFile(const std::string& name);

/// The file of the icon `name` (a desktop entry's Icon=, a window's icon name) for a picture of about
/// `pixels` pixels, as the icon theme rules find it: an absolute path as it is; a name with an image
/// extension (".png", ".xpm", ".svg") in the pixmaps folders as written, and in the themes without
/// it; a name in the theme `install` chose (else the user's), the themes it inherits and hicolor, the
/// size that matches first, else the nearest larger one, else the largest; then loose in the icon
/// and pixmaps folders. Empty when none is found, and for a name that `canNameAFile` refuses. The
/// themes inherited are followed a few dozen deep at most, and found once per theme chosen. Any
/// thread.
std::string findIcon(const std::string& name, int pixels);
} // namespace X11IconTheme

} // namespace Platform::X11
