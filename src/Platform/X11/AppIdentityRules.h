#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Platform/X11/DesktopEntry.h"

/// Which app a window belongs to: the desktop entry it was started from where one can be told, and
/// otherwise an id made from its window class. Pure functions over what the window and its process
/// tell; the desktop reads those and the installed entries and hands them in.
namespace Platform::X11::AppIdentityRules {

/// What is known of a window's client.
struct ClientFacts {
    /// The entry id the toolkit announced (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE).
    std::string appID;
    /// WM_CLASS: the instance name, then the class name.
    std::string wmInstance, wmClass;
    /// File names of the process's program (its executable, its argv[0]), most telling first.
    std::vector<std::string> executables;
    /// The id of the sandboxed app the process belongs to: a Flatpak app id, or "<snap>_<app>".
    std::string sandboxID;
    bool operator==(const ClientFacts&) const = default;
};

/// The prefix of ids made from a window class, never one of a desktop entry.
inline constexpr const char* classIDPrefix = "wmclass:";

/// The index in `entries` (most important first, as a scan lists them) of the entry the client was
/// started from; none when no entry tells. In this order: the sandbox's app id; the toolkit's app id;
/// StartupWMClass against the class, then the instance; the entry id (or its last dotted part)
/// against the class, then the instance; the program's file name against the entry's, among entries
/// shown in menus, those that start the program without arguments of their own first.
std::optional<size_t> matchEntry(const ClientFacts& client, const std::vector<DesktopEntry>& entries);

/// The id of a client no entry tells: "wmclass:" and its class, else its instance, else its
/// program's file name, else "unknown". Never empty.
std::string classID(const ClientFacts& client);

/// The app's id: its entry's id when one matches, else `classID`.
std::string identity(const ClientFacts& client, const std::vector<DesktopEntry>& entries);

/// The sandboxed app a process runs in, from its control-group list (/proc/<pid>/cgroup) and, for
/// Flatpak, its instance file (/.flatpak-info inside its root): a Flatpak app id or "<snap>_<app>"
/// (the id of a Snap's desktop entries); empty for a process outside a sandbox.
std::string sandboxID(const std::string& cgroups, const std::string& flatpakInfo);

} // namespace Platform::X11::AppIdentityRules
