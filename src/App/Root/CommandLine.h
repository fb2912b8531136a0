#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/AppCommand.h"

/// What a start's arguments and environment ask for, read before anything of the window system is
/// touched: help and mistakes are answered at once, and a start with no display to draw on says so
/// instead of failing inside Qt.
namespace CommandLine {

/// The status for a command line that is not understood, as shells and their tools use it.
inline constexpr int misuseStatus = 2;

struct Request {
    enum class Kind {
        run,    ///< start, or hand `command` to the running instance
        help,   ///< print the usage and end
        misuse, ///< `unknown` is no option of ours
    };
    Kind kind = Kind::run;
    /// The status menu's command asked for (the last one named wins); none for a plain start.
    std::optional<AppCommand> command;
    /// The first argument that is no option of ours.
    std::string unknown;
    bool operator==(const Request&) const = default;
};

/// Reads the arguments after the program's name: `--settings`, `--permissions`, `--about`,
/// `--quit`, and `--help` (or `-h`), which wins over the commands; any other argument is a misuse.
Request read(const std::vector<std::string>& arguments);

/// The usage: one line naming the options, then a line on each.
std::string usage();

/// The most characters of an argument `shownArgument` shows.
inline constexpr std::size_t maxShownCharacters = 64;

/// An argument as the terminal is shown it, between double quotes: what could act on the terminal
/// (controls, escape sequences, invisible format characters) and bytes that are not UTF-8 written
/// as escapes ("\n", "\x1b", "\u202e"), a quote or backslash escaped, and what runs past
/// `maxShownCharacters` cut off with "…".
std::string shownArgument(const std::string& argument);

/// The command that starts this program, as a person types it at a terminal: "tavrelin" where the
/// first "tavrelin" the `pathVariable` (PATH) leads to is `ownExecutable` (its canonical path),
/// else `ownExecutable` itself, quoted for the shell where it needs to be (the README's install into
/// the home folder is not on the PATH until the next login). Folders of the PATH that are not
/// absolute are passed over: they depend on where the terminal is. `canonicalExecutable` gives the
/// canonical path of an executable file, or "" where there is none; "tavrelin" when
/// `ownExecutable` is unknown ("").
std::string startCommand(const std::string& ownExecutable, const std::string& pathVariable,
                         const std::function<std::string(const std::string& file)>& canonicalExecutable);

/// What the process environment says of the display Qt is to draw on.
struct DisplayEnvironment {
    std::string qtPlatform;     ///< QT_QPA_PLATFORM
    std::string display;        ///< DISPLAY
    std::string waylandDisplay; ///< WAYLAND_DISPLAY
};

/// Why Qt would find no display to draw on, in words for the person; none when it will find one,
/// or draws without one (as on its "offscreen" platform). Where Qt may draw on X11, an X server
/// must answer at DISPLAY: `xServerAnswers` asks it.
std::optional<std::string>
missingDisplay(const DisplayEnvironment& environment,
               const std::function<bool(const std::string& display)>& xServerAnswers);

/// What a person at the terminal reads when there is no display: the reason, and how to try the
/// demo on a virtual display instead.
std::string noDisplayText(const std::string& reason);

} // namespace CommandLine
