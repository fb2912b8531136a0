#include "Platform/X11/DesktopEntry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "Base/Utf8Text.h"
#include "Platform/Support/InputLimits.h"

namespace Platform::X11 {

namespace {

/// What the escape "\c" of a string value stands for; none for one the format does not know, which
/// stays as written.
std::optional<char> escapedCharacter(char c) {
    switch (c) {
    case 's':
        return ' ';
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case '\\':
        return '\\';
    default:
        return std::nullopt;
    }
}

/// `v` with its escapes undone, read no further than past `limit` bytes of the result.
std::string unescapeEntryValue(std::string_view v, std::size_t limit) {
    std::string out;
    for (size_t i = 0; i < v.size() && out.size() <= limit; ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char n = v[++i];
        if (const auto c = escapedCharacter(n)) {
            out += *c;
        } else {
            out += '\\';
            out += n;
        }
    }
    return out;
}

/// A name, cut to the bound between two characters.
std::string entryName(std::string_view raw) {
    std::string v = unescapeEntryValue(raw, DesktopEntries::maxTextBytes);
    v.resize(Utf8Text::boundaryBefore(v, DesktopEntries::maxTextBytes));
    return v;
}

/// Any other text value; empty past the bound.
std::string entryText(std::string_view raw) {
    std::string v = unescapeEntryValue(raw, DesktopEntries::maxTextBytes);
    if (v.size() > DesktopEntries::maxTextBytes) v.clear();
    return v;
}

/// The MIME types of a list value ("a;b;"), escapes undone ("\;" is a ';' inside an item), up to the
/// bounds on their number and length.
std::vector<std::string> entryMimeTypes(std::string_view raw) {
    std::vector<std::string> out;
    std::string cur;
    bool tooLong = false;
    const auto endItem = [&] {
        if (!cur.empty() && !tooLong) out.push_back(cur);
        cur.clear();
        tooLong = false;
    };
    for (size_t i = 0; i < raw.size() && out.size() < DesktopEntries::maxMimeTypes; ++i) {
        if (raw[i] == ';') {
            endItem();
            continue;
        }
        std::string piece(1, raw[i]);
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char n = raw[++i];
            const auto c = n == ';' ? std::optional<char>(';') : escapedCharacter(n);
            piece = c ? std::string(1, *c) : std::string{'\\', n};
        }
        if (tooLong) continue;
        cur += piece;
        tooLong = cur.size() > DesktopEntries::maxMimeTypeBytes;
    }
    if (out.size() < DesktopEntries::maxMimeTypes) endItem();
    return out;
}

bool isTrueEntryValue(std::string_view v) {
    return v == "true";
}

std::string_view trimmedView(std::string_view text) {
    const auto b = text.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

/// The locales of translations that stand for `locale`, best first: lang_COUNTRY@MODIFIER,
/// lang_COUNTRY, lang@MODIFIER, lang. None for no locale.
std::vector<std::string> localeFallbacks(const std::string& locale) {
    if (locale.empty()) return {};
    const auto at = locale.find('@');
    const std::string modifier = at == std::string::npos ? std::string() : locale.substr(at);
    const std::string withCountry = locale.substr(0, at);
    const auto underscore = withCountry.find('_');
    const std::string lang = withCountry.substr(0, underscore);
    std::vector<std::string> out;
    if (underscore != std::string::npos) {
        if (!modifier.empty()) out.push_back(withCountry + modifier);
        out.push_back(withCountry);
    }
    if (!modifier.empty()) out.push_back(lang + modifier);
    out.push_back(lang);
    return out;
}

} // namespace

std::vector<std::string> DesktopEntry::urlSchemes() const {
    std::vector<std::string> out;
    const std::string prefix = "x-scheme-handler/";
    for (const auto& m : mimeTypes)
        if (m.rfind(prefix, 0) == 0 && m.size() > prefix.size()) out.push_back(m.substr(prefix.size()));
    return out;
}

std::string DesktopEntry::executableName() const {
    std::string program = tryExec;
    if (program.empty()) {
        auto argv = DesktopEntries::execArguments(*this);
        if (!argv || argv->empty()) return {};
        program = argv->front();
    }
    return std::filesystem::path(program).filename().string();
}

std::string DesktopEntry::shortName() const {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    // What joins the two: blanks and dashes ("Files - GNOME"), never letters of a longer word.
    auto joiner = [](char c) { return c == ' ' || c == '\t' || c == '-' || c == ':'; };
    const std::string kind = lower(DesktopEntries::trimmed(genericName)), whole = lower(name);
    if (kind.empty() || whole.size() <= kind.size()) return name;
    std::string rest;
    if (whole.starts_with(kind) && joiner(name[kind.size()]))
        rest = name.substr(kind.size());
    else if (whole.ends_with(kind) && joiner(name[name.size() - kind.size() - 1]))
        rest = name.substr(0, name.size() - kind.size());
    size_t begin = 0, end = rest.size();
    while (begin < end && joiner(rest[begin]))
        ++begin;
    while (end > begin && joiner(rest[end - 1]))
        --end;
    return begin == end ? name : rest.substr(begin, end - begin);
}

namespace DesktopEntries {

std::optional<DesktopEntry> parse(const std::string& text, const std::string& locale) {
    DesktopEntry e;
    const auto fallbacks = localeFallbacks(locale);
    // How well the name and the generic name kept so far match the locale: the index of their
    // translation's locale among the fallbacks, the untranslated key after them all.
    const std::size_t untranslated = fallbacks.size(), none = untranslated + 1;
    std::size_t nameMatch = none, genericNameMatch = none;
    const auto translated = [&](std::string_view value, std::size_t match, std::string& field,
                                std::size_t& kept) {
        if (match > kept) return;
        field = entryName(value);
        kept = match;
    };
    bool inGroup = false, sawGroup = false;
    for (std::string_view rest = text; !rest.empty();) {
        const auto lineEnd = rest.find('\n');
        const std::string_view t = trimmedView(rest.substr(0, lineEnd));
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            inGroup = t == "[Desktop Entry]";
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const auto eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trimmedView(t.substr(0, eq));
        const std::string_view value = trimmedView(t.substr(eq + 1));
        std::size_t match = untranslated;
        if (const auto open = key.find('['); open != std::string_view::npos) {
            // A translation: only of the keys read in the user's language, and only into it.
            if (key.back() != ']') continue;
            const std::string_view keyLocale = key.substr(open + 1, key.size() - open - 2);
            match = static_cast<std::size_t>(std::find(fallbacks.begin(), fallbacks.end(), keyLocale) -
                                             fallbacks.begin());
            key = key.substr(0, open);
            // An empty translation is none: the name stays readable.
            if (match == untranslated || value.empty() || (key != "Name" && key != "GenericName")) continue;
        }
        if (key == "Type")
            e.type = entryText(value);
        else if (key == "Name")
            translated(value, match, e.name, nameMatch);
        else if (key == "GenericName")
            translated(value, match, e.genericName, genericNameMatch);
        else if (key == "Icon")
            e.icon = entryText(value);
        else if (key == "Exec")
            e.exec = entryText(value);
        else if (key == "TryExec")
            e.tryExec = entryText(value);
        else if (key == "StartupWMClass")
            e.startupWMClass = entryText(value);
        else if (key == "Path")
            e.workingFolder = entryText(value);
        else if (key == "MimeType")
            e.mimeTypes = entryMimeTypes(value);
        else if (key == "DBusActivatable")
            e.dbusActivatable = isTrueEntryValue(value);
        else if (key == "NoDisplay")
            e.noDisplay = isTrueEntryValue(value);
        else if (key == "Terminal")
            e.terminal = isTrueEntryValue(value);
        else if (key == "Hidden")
            e.hidden = isTrueEntryValue(value);
    }
    if (!sawGroup || e.name.empty()) return std::nullopt;
    return e;
}

std::string messagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string locale;
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) {
            locale = value;
            break;
        }
    // The encoding says nothing of the language: "fr_FR.UTF-8@euro" is "fr_FR@euro".
    if (const auto dot = locale.find('.'); dot != std::string::npos) {
        const auto at = locale.find('@', dot);
        locale.erase(dot, at == std::string::npos ? std::string::npos : at - dot);
    }
    if (locale == "C" || locale == "POSIX") return {};
    return locale;
}

const std::string& userLocale() {
    static const std::string locale =
        messagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return locale;
}

namespace {

/// One word of an Exec line, with whether any of it was quoted.
struct ExecWord {
    std::string text;
    bool quoted = false;
};

/// The Exec line split into words with their quoting; nothing when a quote is left open or an
/// escape inside quotes is not one the format allows.
std::optional<std::vector<ExecWord>> execWords(const std::string& s) {
    std::vector<ExecWord> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        if (i == s.size()) break;
        ExecWord w;
        bool open = false;
        while (i < s.size() && (open || (s[i] != ' ' && s[i] != '\t'))) {
            const char c = s[i];
            if (c == '"') {
                open = !open;
                w.quoted = true;
                ++i;
            } else if (open && c == '\\') {
                if (i + 1 == s.size()) return std::nullopt;
                const char n = s[i + 1];
                if (n != '"' && n != '`' && n != '$' && n != '\\') return std::nullopt;
                w.text += n;
                i += 2;
            } else {
                w.text += c;
                ++i;
            }
        }
        if (open) return std::nullopt;
        words.push_back(std::move(w));
    }
    return words;
}

/// Whether an unquoted program name holds a field code (other than an escaped percent sign).
bool programHasFieldCode(const std::vector<ExecWord>& words) {
    if (words.empty() || words.front().quoted) return false;
    const std::string& program = words.front().text;
    for (size_t k = 0; k + 1 < program.size(); ++k)
        if (program[k] == '%') {
            if (program[k + 1] != '%') return true;
            ++k;
        }
    return false;
}

/// Expands the field codes inside one unquoted word; `targetsUsed` says whether a file or URL code
/// has already taken the targets. Sets `hadCode` when the word held any code but `%%`.
std::string expandFieldCodes(const std::string& word, const DesktopEntry& entry,
                             const std::vector<std::string>& targets, bool& targetsUsed, bool& hadCode) {
    std::string out;
    for (size_t k = 0; k < word.size(); ++k) {
        if (word[k] != '%' || k + 1 == word.size()) {
            out += word[k];
            continue;
        }
        const char code = word[++k];
        hadCode = hadCode || code != '%';
        switch (code) {
        case '%':
            out += '%';
            break;
        case 'f':
        case 'u':
        case 'F':
        case 'U':
            if (!targetsUsed && !targets.empty()) out += targets.front();
            targetsUsed = true;
            break;
        case 'c':
            out += entry.name;
            break;
        case 'k':
            out += entry.path;
            break;
        default:
            break; // deprecated or unknown codes stand for nothing
        }
    }
    return out;
}

} // namespace

std::optional<std::vector<std::string>> execArguments(const DesktopEntry& entry,
                                                      const std::vector<std::string>& targets) {
    // First split into words with their quoting, then expand the field codes of unquoted words.
    const auto words = execWords(entry.exec);
    if (!words) return std::nullopt;
    // The program is named by the entry itself: a field code there would run a dropped file or URL.
    if (programHasFieldCode(*words)) return std::nullopt;

    std::vector<std::string> argv;
    bool targetsUsed = false;
    for (const ExecWord& w : *words) {
        if (w.quoted) {
            argv.push_back(w.text);
            continue;
        }
        // A lone list code stands for every target, as separate arguments (or none).
        if (w.text == "%F" || w.text == "%U") {
            if (!targetsUsed) argv.insert(argv.end(), targets.begin(), targets.end());
            targetsUsed = true;
            continue;
        }
        if (w.text == "%i") {
            if (!entry.icon.empty()) {
                argv.push_back("--icon");
                argv.push_back(entry.icon);
            }
            continue;
        }
        bool hadCode = false;
        std::string out = expandFieldCodes(w.text, entry, targets, targetsUsed, hadCode);
        // A word that was only field codes expanding to nothing is left out, not passed empty.
        if (!(hadCode && out.empty())) argv.push_back(out);
    }
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    return argv;
}

std::string pathOfURL(const std::string& url) {
    const std::string prefix = "file://";
    if (url.rfind(prefix, 0) != 0) return url;
    std::string rest = url.substr(prefix.size());
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, std::string("localhost").size());
    // Another host's file is no path here.
    if (rest.empty() || rest.front() != '/') return url;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        const int high = rest[i] == '%' && i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        if (low < 0) {
            out += rest[i]; // a stray "%" stays what it is
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An argument ends at a NUL: the program would be handed another path than the one dropped.
    if (out.find('\0') != std::string::npos) return url;
    return out;
}

std::string trimmed(const std::string& text) {
    const auto b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

std::vector<std::string> dataFolders() {
    std::vector<std::string> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome == '/')
        out.push_back(dataHome);
    else if (home && *home)
        out.push_back(std::string(home) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::stringstream ss(list);
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && dir.front() == '/') out.push_back(dir);
    return out;
}

std::vector<std::string> applicationFolders() {
    std::vector<std::string> out;
    for (const auto& folder : dataFolders())
        out.push_back(folder + "/applications");
    return out;
}

std::vector<DesktopEntry> scan(const std::vector<std::string>& folders, const std::string& locale) {
    namespace fs = std::filesystem;
    std::vector<DesktopEntry> out;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".desktop" && it->is_regular_file(ec)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string id = fs::relative(file, folder, ec).string();
            if (ec) continue;
            id = id.substr(0, id.size() - std::string(".desktop").size());
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second) continue;
            const auto read = InputLimits::readFile(file.string());
            if (read.status != InputLimits::FileContents::Status::read) continue;
            auto entry = parse(read.text, locale);
            if (!entry || !entry->isApplication()) continue;
            entry->id = id;
            entry->path = file.string();
            out.push_back(std::move(*entry));
        }
    }
    return out;
}

} // namespace DesktopEntries

} // namespace Platform::X11
