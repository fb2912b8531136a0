/*
 * Turns a start's arguments and environment into decisions and terminal texts, without creating a
 * Qt application object. `read` sorts the arguments into run, help or misuse; `shownArgument`
 * makes an argument printable by decoding it with `scalarAt` and escaping what `actsOnTerminal`
 * flags. `missingDisplay` splits the platform list with `platformsTried` and gives a reason that
 * `noDisplayText` can build into a message. File and X server checks come in as callbacks, and
 * nothing is remembered between calls, so the functions need no order.
 */
#include "App/Root/CommandLine.h"

#include <QChar>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace CommandLine {

namespace {

/// The platforms Qt tries, in order: QT_QPA_PLATFORM is a list separated by ';', each name maybe
/// followed by ':' and the plugin's options.
std::vector<std::string> platformsTried(const std::string& named) {
    std::vector<std::string> out;
    size_t at = 0;
    // With `<=`, an empty text or a trailing ';' yields one last empty entry, which is dropped
    // below: "xcb:a=1;;offscreen" gives xcb and offscreen.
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

/// The scalar value of the UTF-8 sequence at `at`, and its length; none where no well-formed
/// sequence starts there (a stray byte, an overlong form, a surrogate, a value past U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> scalarAt(std::string_view text, std::size_t at) {
    // `at` must be below the text's size. The cast keeps bytes from 0x80 up positive where char is
    // signed, as the comparisons need.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length = 0;
    // `least` is the smallest value that needs the length: C0 AF decodes to 0x2F, below 0x80, so
    // it is refused as overlong.
    char32_t value = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 80 AE goes from 0x2 through 0x80 to 0x202E.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair<char32_t, std::size_t>{value, length};
}

/// Whether a terminal could take the scalar for something other than a character to show: a
/// control, an invisible format character (a direction override), a line or paragraph separator,
/// or one that names no character.
bool actsOnTerminal(char32_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    if (c < 0x80) return false;
    // Private-use characters are not listed, so they count as showable.
    switch (QChar::category(static_cast<char32_t>(c))) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// `format` must take exactly one unsigned long. The longest result used here, "\U0010ffff", is 10
// characters and fits with its terminator.
std::string escaped(const char* format, unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string shownArgument(const std::string& argument) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < argument.size();) {
        const auto scalar = scalarAt(argument, at);
        std::string piece;
        std::size_t width = 1;
        if (!scalar) {
            // Only this one byte is consumed, so a well-formed character right after it is still
            // shown.
            piece = escaped("\\x%02lx", static_cast<unsigned char>(argument[at]));
        } else if (const char32_t c = scalar->first; c == '\\' || c == '"') {
            piece = std::string("\\") + static_cast<char>(c);
        } else if (c == '\n' || c == '\t' || c == '\r') {
            piece = c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
        } else if (c < 0x80 && actsOnTerminal(c)) {
            piece = escaped("\\x%02lx", c);
        } else if (actsOnTerminal(c)) {
            piece = escaped(c > 0xFFFF ? "\\U%08lx" : "\\u%04lx", c);
        } else {
            piece = argument.substr(at, scalar->second);
        }
        // An escape counts by its length, any other character as one however many bytes it has. A
        // typed backslash is already doubled, so a leading backslash marks an escape.
        if (piece.size() > 1 && piece.front() == '\\') width = piece.size();
        // Checked before appending, so an escape is never split: after 62 characters, a
        // four-character "\x1b" would make 66 and is replaced by the ellipsis. Exactly 64 still
        // fit whole.
        if (shown + width > maxShownCharacters) return out + "…";
        out += piece;
        shown += width;
        at += scalar ? scalar->second : 1;
    }
    return out;
}

Request read(const std::vector<std::string>& arguments) {
    Request request;
    bool help = false;
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        std::optional<AppCommand> command;
        // A bare "--" has no name after it and falls through to misuse, as does an empty argument.
        if (argument.size() > 2 && argument.starts_with("--"))
            command = AppCommands::fromName(std::string_view(argument).substr(2));
        if (!command) {
            // Returning at once makes a misuse win over help, even where `--help` came first.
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
    // `read` takes command names from AppCommands, not from this text, so a new command must be
    // added here by hand.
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

std::string startCommand(const std::string& ownExecutable, const std::string& pathVariable,
                         const std::function<std::string(const std::string&)>& canonicalExecutable) {
    static const std::string name = "tavrelin";
    if (ownExecutable.empty()) return name;
    for (std::size_t at = 0; at <= pathVariable.size();) {
        std::size_t end = pathVariable.find(':', at);
        if (end == std::string::npos) end = pathVariable.size();
        const std::string folder = pathVariable.substr(at, end - at);
        // Advanced before the `continue`s below, which would otherwise repeat the same folder
        // forever.
        at = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        const std::string found =
            canonicalExecutable ? canonicalExecutable(folder + "/" + name) : std::string();
        if (found.empty()) continue;
        // The first one found is what the name starts: another copy there is not this program.
        if (found == ownExecutable) return name;
        break;
    }
    // Only characters on this list go unquoted; a space, "$" or "~", or a byte outside ASCII that
    // isalnum does not accept, brings in the quotes.
    const bool plain = std::all_of(ownExecutable.begin(), ownExecutable.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    });
    if (plain) return ownExecutable;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // reopens: it's becomes 'it'\''s'.
    for (const char c : ownExecutable)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<std::string> missingDisplay(const DisplayEnvironment& environment,
                                          const std::function<bool(const std::string&)>& xServerAnswers) {
    std::vector<std::string> tried = platformsTried(environment.qtPlatform);
    const bool named = !tried.empty();
    // Unnamed, Qt takes the session's own: X11, or Wayland where the session is one.
    if (!named) tried = {"xcb", "wayland"};
    bool x11 = false;
    // One platform that needs no check settles the matter, wherever it stands: "xcb;offscreen"
    // returns none without asking the X server. Unnamed, a set WAYLAND_DISPLAY does the same.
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
        // Without a callback, the server counts as not answering.
        if (xServerAnswers && xServerAnswers(environment.display)) return std::nullopt;
        return "no X server answers at DISPLAY=" + environment.display;
    }
    // Here the person named xcb alone, so a missing WAYLAND_DISPLAY would be no help to mention.
    if (named) return "DISPLAY is not set";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string noDisplayText(const std::string& reason) {
    // The reason ends a sentence whose full stop is added here, so it must come without one, as
    // those from `missingDisplay` do.
    return "Tavrelin needs a display to show its bars on, and found none: " + reason +
           ".\n"
           "Start it from your desktop session. To try it without one, run its demo on a simulated\n"
           "desktop (TAVRELIN_DESKTOP=sim) on a virtual display: from Tavrelin's source folder,\n"
           "TAVRELIN_DESKTOP=sim bash scripts/run.sh runs it there and saves a screenshot.\n";
}

} // namespace CommandLine
