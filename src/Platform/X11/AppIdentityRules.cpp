/*
 * Finds the installed desktop entry behind a window's client, or makes an id from its window class
 * where no entry fits. `sandboxID` turns the text of a process's control groups and Flatpak
 * instance file into an id of the kind `ClientFacts` carries. `matchEntry` hands the facts to one
 * helper after another and stops at the first hit; `identity` builds on it and falls back to
 * `classID`. Nothing is kept between calls, and a returned index holds only for the list passed
 * in.
 */
#include "Platform/X11/AppIdentityRules.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Platform::X11::AppIdentityRules {

namespace {

std::string lowerAscii(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // Two empty strings do not count as equal, so a blank field in an entry matches no client.
    return !a.empty() && a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::string withoutDesktopSuffix(std::string id) {
    // The length test keeps a bare ".desktop" as it is instead of cutting it to nothing.
    if (id.size() > 8 && id.ends_with(".desktop")) id.resize(id.size() - 8);
    return id;
}

/// The entry whose id is `id`, exactly, else ignoring case.
std::optional<size_t> byID(const std::string& id, const std::vector<DesktopEntry>& entries) {
    if (id.empty()) return std::nullopt;
    const std::string want = withoutDesktopSuffix(id);
    // The exact pass covers the whole list first, so a later exact id beats an earlier one that
    // differs only in case.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == want) return i;
    for (size_t i = 0; i < entries.size(); ++i)
        if (equalIgnoringCase(entries[i].id, want)) return i;
    return std::nullopt;
}

std::optional<size_t> byStartupClass(const std::string& name, const std::vector<DesktopEntry>& entries,
                                     bool exact) {
    if (name.empty()) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& wanted = entries[i].startupWMClass;
        if (exact ? wanted == name : equalIgnoringCase(wanted, name)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> byIDLikeClass(const std::string& name, const std::vector<DesktopEntry>& entries) {
    if (name.empty()) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& id = entries[i].id;
        const auto dot = id.rfind('.');
        // For "org.gnome.Calculator" this is "Calculator", which a class of "calculator" matches;
        // an id ending in a dot leaves an empty part, which matches nothing.
        const std::string last = dot == std::string::npos ? id : id.substr(dot + 1);
        if (equalIgnoringCase(id, name) || equalIgnoringCase(last, name)) return i;
    }
    return std::nullopt;
}

/// Whether the entry's command is its program alone (field codes aside): the app itself rather
/// than one of its tools ("mousepad %U" rather than "mousepad --preferences").
bool startsPlainly(const DesktopEntry& entry) {
    const auto argv = DesktopEntries::execArguments(entry);
    return argv && argv->size() == 1;
}

std::optional<size_t> byExecutable(const std::vector<std::string>& programs,
                                   const std::vector<DesktopEntry>& entries) {
    // The order of programs outranks plainness: a match for an earlier program, even one with
    // extra arguments, wins over a plain match for a later one.
    for (const auto& program : programs) {
        if (program.empty()) continue;
        std::optional<size_t> found;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entries kept out of menus are helpers and interpreters, never the app a window is of.
            if (entries[i].noDisplay || entries[i].executableName() != program) continue;
            if (startsPlainly(entries[i])) return i;
            // Keeps the first match that is not plain, returned only once the rest of the list has
            // shown no plain one.
            if (!found) found = i;
        }
        if (found) return found;
    }
    return std::nullopt;
}

/// "org.gnome.Calculator" from "app-flatpak-org.gnome.Calculator-12345.scope".
std::string flatpakFromScope(const std::string& unit) {
    const std::string prefix = "app-flatpak-";
    if (!unit.starts_with(prefix) || !unit.ends_with(".scope")) return {};
    std::string rest = unit.substr(prefix.size(), unit.size() - prefix.size() - 6);
    const auto dash = rest.rfind('-');
    // Only an all-digit tail is dropped, so "org.example.my-app" keeps its dash. The size test is
    // needed because all_of is true for an empty tail.
    if (dash != std::string::npos && dash + 1 < rest.size() &&
        std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(dash) + 1, rest.end(),
                    [](unsigned char c) { return std::isdigit(c); }))
        rest.resize(dash);
    return rest;
}

bool isUUID(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

/// "firefox_firefox" from "snap.firefox.firefox-<uuid>.scope" or "snap.firefox.firefox.<uuid>.scope".
std::string snapFromScope(const std::string& unit) {
    if (!unit.starts_with("snap.") || !unit.ends_with(".scope")) return {};
    std::vector<std::string> parts;
    std::stringstream in(unit.substr(5, unit.size() - 11));
    for (std::string part; std::getline(in, part, '.');)
        parts.push_back(part);
    // A unit must name both a snap and an app; a hook's unit names no app.
    if (parts.size() < 2 || parts[0].empty() || parts[1] == "hook") return {};
    std::string app = parts[1];
    // 37 is a dash plus the 36 characters of a UUID: "firefox" with such a tail has 44 and is cut
    // back to 7. In the dotted form the UUID is a part of its own and is ignored.
    if (app.size() > 37 && app[app.size() - 37] == '-' && isUUID(app.substr(app.size() - 36)))
        app.resize(app.size() - 37);
    if (app.empty()) return {};
    return parts[0] + "_" + app;
}

} // namespace

std::optional<size_t> matchEntry(const ClientFacts& client, const std::vector<DesktopEntry>& entries) {
    if (auto i = byID(client.sandboxID, entries)) return i;
    if (auto i = byID(client.appID, entries)) return i;
    // Exactness is the outer loop, so an exact match on the instance beats a case-blind one on the
    // class: with class "Code" and instance "code", an entry naming "code" wins over one naming
    // "CODE".
    for (bool exact : {true, false})
        for (const std::string* name : {&client.wmClass, &client.wmInstance})
            if (auto i = byStartupClass(*name, entries, exact)) return i;
    for (const std::string* name : {&client.wmClass, &client.wmInstance})
        if (auto i = byIDLikeClass(*name, entries)) return i;
    return byExecutable(client.executables, entries);
}

std::string classID(const ClientFacts& client) {
    for (const std::string* name : {&client.wmClass, &client.wmInstance})
        if (!name->empty()) return classIDPrefix + *name;
    for (const auto& program : client.executables)
        if (!program.empty()) return classIDPrefix + program;
    return std::string(classIDPrefix) + "unknown";
}

std::string identity(const ClientFacts& client, const std::vector<DesktopEntry>& entries) {
    // Returns the entry's own spelling of the id, so clients that announce it in different case
    // still share one identity.
    if (auto i = matchEntry(client, entries)) return entries[*i].id;
    return classID(client);
}

std::string sandboxID(const std::string& cgroups, const std::string& flatpakInfo) {
    // The instance file names the app outright.
    bool inApplication = false;
    std::stringstream info(flatpakInfo);
    for (std::string line; std::getline(info, line);) {
        line = DesktopEntries::trimmed(line);
        if (!line.empty() && line.front() == '[') {
            inApplication = line == "[Application]";
            continue;
        }
        // The key counts only inside [Application]; an empty name is passed over and the control
        // groups can still answer.
        if (inApplication && line.starts_with("name=")) {
            const std::string name = DesktopEntries::trimmed(line.substr(5));
            if (!name.empty()) return name;
        }
    }
    std::stringstream lines(cgroups);
    for (std::string line; std::getline(lines, line);) {
        // "hierarchy:controllers:/path/of/units"; the app's own unit is a component of the path.
        const auto colon = line.find(':', line.find(':') + 1);
        // In "0::/a/b" the second colon is at 2, so the path is "/a/b". A line with fewer than two
        // colons gives an empty path and no units.
        std::stringstream path(colon == std::string::npos ? std::string() : line.substr(colon + 1));
        for (std::string unit; std::getline(path, unit, '/');) {
            if (auto id = flatpakFromScope(unit); !id.empty()) return id;
            if (auto id = snapFromScope(unit); !id.empty()) return id;
        }
    }
    return {};
}

} // namespace Platform::X11::AppIdentityRules
