#include "App/Root/CommandLine.h"

#include <string_view>

namespace CommandLine {

namespace {

/// The platforms Qt tries, in order: QT_QPA_PLATFORM is a list separated by ';', each name maybe
/// followed by ':' and the plugin's options.
std::vector<std::string> platformsTried(const std::string& named) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= named.size()) {
        size_t end = named.find(';', at);
        if (end == std::string::npos) end = named.size();
        const std::string entry = named.substr(at, end - at);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty()) out.push_back(name);
        at = end + 1;
    }
    return out;
}

} // namespace

Request read(const std::vector<std::string>& arguments) {
    Request request;
    bool help = false;
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        std::optional<AppCommand> command;
        if (argument.size() > 2 && argument.starts_with("--"))
            command = AppCommands::fromName(std::string_view(argument).substr(2));
        if (!command) {
            request.kind = Request::Kind::misuse;
            request.unknown = argument;
            return request;
        }
        request.command = command;
    }
    if (help) request.kind = Request::Kind::help;
    return request;
}

std::string usage() {
    return "Usage: tavrelin [--settings | --permissions | --about | --quit | --help]\n"
           "\n"
           "Puts a bar of apps on every display and desktop. One Tavrelin runs per session: a later\n"
           "start hands its option to the running one and ends.\n"
           "\n"
           "  --settings     open Settings\n"
           "  --permissions  open the Permissions window\n"
           "  --about        open About Tavrelin\n"
           "  --quit         quit Tavrelin\n"
           "  -h, --help     print this help and end\n"
           "\n"
           "TAVRELIN_DESKTOP=sim starts a demo on a simulated desktop with invented apps and windows.\n";
}

std::optional<std::string> missingDisplay(const DisplayEnvironment& environment,
                                          const std::function<bool(const std::string&)>& xServerAnswers) {
    std::vector<std::string> tried = platformsTried(environment.qtPlatform);
    const bool named = !tried.empty();
    // Unnamed, Qt takes the session's own: X11, or Wayland where the session is one.
    if (!named) tried = {"xcb", "wayland"};
    bool x11 = false;
    for (const auto& platform : tried) {
        if (platform == "xcb") {
            x11 = true;
        } else if (!platform.starts_with("wayland")) {
            // Drawn offscreen, into a frame buffer or for a remote viewer: Qt needs no display of ours.
            return std::nullopt;
        } else if (named || !environment.waylandDisplay.empty()) {
            // A Wayland compositor is Qt's to find: it may answer without WAYLAND_DISPLAY.
            return std::nullopt;
        }
    }
    if (x11 && !environment.display.empty()) {
        if (xServerAnswers && xServerAnswers(environment.display)) return std::nullopt;
        return "no X server answers at DISPLAY=" + environment.display;
    }
    if (named) return "DISPLAY is not set";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string noDisplayText(const std::string& reason) {
    return "Tavrelin needs a display to show its bars on, and found none: " + reason +
           ".\n"
           "Start it from your desktop session. To try it without one, run its demo on a simulated\n"
           "desktop (TAVRELIN_DESKTOP=sim) on a virtual display: from Tavrelin's source folder,\n"
           "TAVRELIN_DESKTOP=sim bash scripts/run.sh runs it there and saves a screenshot.\n";
}

} // namespace CommandLine
