#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Platform::X11 {

/// One application's desktop entry: what the menu shows and how the app is started.
struct DesktopEntry {
    /// The desktop-file id, without ".desktop" ("org-example-Editor" for
    /// ".../applications/org/example/Editor.desktop").
    std::string id;
    std::string path;
    std::string type;
    std::string name;
    /// What kind of app it is ("File Manager"), when the entry says.
    std::string genericName;
    std::string icon;
    std::string exec;
    std::string tryExec;
    std::string startupWMClass;
    /// The folder the program runs in (Path=); empty for none.
    std::string workingFolder;
    std::vector<std::string> mimeTypes;
    bool dbusActivatable = false;
    bool noDisplay = false;
    bool hidden = false;
    /// The program runs in a terminal (Terminal=true): started alone it would have no window.
    bool terminal = false;
    bool operator==(const DesktopEntry&) const = default;

    /// An application's entry that is not hidden (deleted), as opposed to a link or a menu folder.
    bool isApplication() const { return type == "Application" && !hidden; }
    /// The URL schemes among the MIME types ("mailto" for "x-scheme-handler/mailto").
    std::vector<std::string> urlSchemes() const;
    /// The file name of the program the entry starts ("xterm"), from TryExec or the Exec line.
    std::string executableName() const;
    /// The app's own name, for a sentence that already says what kind of app it is: the name
    /// without its generic name at either end ("PCManFM" of "File Manager PCManFM", "Thunar" of
    /// "Thunar File Manager"); the whole name when nothing else would be left.
    std::string shortName() const;
};

namespace DesktopEntries {

// Bounds on what an entry holds, far beyond any real one: a file of another program's may hold a
// value of megabytes, which would size our memory and every list that shows it.
/// The longest text value: a name past it is cut (between characters); any other value past it is
/// left out, since a part of it would name another icon, program or folder.
inline constexpr std::size_t maxTextBytes = 4096;
/// The most MIME types an entry lists; those after them are left out.
inline constexpr std::size_t maxMimeTypes = 1024;
/// The longest MIME type (a type and a subtype of 127 bytes each); a longer item is left out.
inline constexpr std::size_t maxMimeTypeBytes = 255;

/// Reads the "[Desktop Entry]" group of a desktop file; none when there is no such group or it
/// has no name. The name and the generic name are read in the language `locale` names ("fr_FR",
/// "sr_RS@latin"), falling back as the desktop entry rules say (lang_COUNTRY@MODIFIER,
/// lang_COUNTRY, lang@MODIFIER, lang, then the untranslated key); an empty locale reads the
/// untranslated keys. String values have their escapes undone and are bounded as above.
std::optional<DesktopEntry> parse(const std::string& text, const std::string& locale = {});

/// The language entries are read in: the first of `lcAll`, `lcMessages` and `lang` (the values of
/// LC_ALL, LC_MESSAGES and LANG) that is set, without its encoding ("fr_FR@euro" of
/// "fr_FR.UTF-8@euro"); empty for the C locale, which has no language.
std::string messagesLocale(const char* lcAll, const char* lcMessages, const char* lang);
/// `messagesLocale` of this process's environment, read once.
const std::string& userLocale();

/// `text` without the blanks (space, tab, carriage return) at either end, as keys and values of
/// these files are read.
std::string trimmed(const std::string& text);

/// The argument vector an Exec line stands for, with `targets` (paths or URLs) put in place of the
/// field codes that take them. Quoting follows the desktop entry rules; nothing is ever handed to a
/// shell. None when the line is malformed (an open quote, a bad escape, an empty program).
std::optional<std::vector<std::string>> execArguments(const DesktopEntry& entry,
                                                      const std::vector<std::string>& targets = {});

/// What a program that takes paths (%f, %F) is handed for `url`: the local path of a "file://" URL
/// on this machine, its escapes undone; any other text, or a URL whose path would hold a NUL, as given.
std::string pathOfURL(const std::string& url);

/// The data folders, most important first: $XDG_DATA_HOME (else ~/.local/share) then each of
/// $XDG_DATA_DIRS (else /usr/local/share and /usr/share); a relative folder in either is left out, as
/// the base directory rules ask.
std::vector<std::string> dataFolders();
/// The folders holding desktop entries: each data folder with "/applications".
std::vector<std::string> applicationFolders();

/// Every entry of type Application in `folders`, read in the language `locale` names; an id found in
/// an earlier folder hides later ones.
std::vector<DesktopEntry> scan(const std::vector<std::string>& folders, const std::string& locale);

} // namespace DesktopEntries

} // namespace Platform::X11
