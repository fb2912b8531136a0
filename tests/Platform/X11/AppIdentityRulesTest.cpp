// Which app a window is of: real desktop entries of this machine with the window classes and
// programs their clients show (as xprop and /proc report them), and Flatpak, Snap and user entries
// written as those systems write them.
#include "Platform/X11/AppIdentityRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace AppIdentityRulesTestFile {

using namespace Platform::X11;
using AppIdentityRules::ClientFacts;

namespace {

const std::string systemFolder = "/usr/share/applications";

/// The folders a user with one Flatpak and one Snap app has, most important first, beside the
/// system's own: the user's entries (one of their own, one that overrides an installed app), the
/// Flatpak exports and Snap's folder.
struct Folders {
    // Declared before the three paths, because members are initialised in the order of their
    // declaration and the paths are built from it.
    TestSupport::TempDir dir;
    std::string user = (dir / "home/.local/share/applications").string();
    std::string flatpak = (dir / "var/lib/flatpak/exports/share/applications").string();
    std::string snap = (dir / "var/lib/snapd/desktop/applications").string();

    Folders() {
        write(user + "/my-notes.desktop",
              "[Desktop Entry]\nType=Application\nName=My Notes\nExec=python3 /opt/notes/notes.py\n"
              "StartupWMClass=notes.py\n");
        // The file has the name of the system's own l3afpad entry and so the same id. The user's
        // folder comes first in the scan, so this entry is the one kept and the system's is
        // dropped.
        write(user + "/l3afpad.desktop",
              "[Desktop Entry]\nType=Application\nName=Scratch Pad\nExec=l3afpad %f\n");
        write(flatpak + "/org.gnome.Calculator.desktop",
              "[Desktop Entry]\nType=Application\nName=Calculator\n"
              "Exec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=gnome-calculator "
              "org.gnome.Calculator\nIcon=org.gnome.Calculator\nX-Flatpak=org.gnome.Calculator\n");
        // The program stands behind env and a variable assignment here, as in a real Snap entry.
        // The file name without its ending, firefox_firefox, is the id that a Snap sandbox has to
        // lead to.
        write(snap + "/firefox_firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox Web Browser\n"
              "Exec=env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop "
              "/snap/bin/firefox %u\nIcon=/snap/firefox/current/default256.png\n");
    }
    static void write(const std::string& path, const std::string& text) {
        // An ofstream creates no folders, and without this the write would fail with no message.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    // The order of the folders decides which entry wins when an id occurs twice. The empty locale
    // asks for untranslated names, so the result does not change with the language of the machine.
    std::vector<DesktopEntry> scan() const {
        return DesktopEntries::scan({user, flatpak, snap, systemFolder}, "");
    }
};

// The last two arguments are different evidence: appID is what the client announces of itself,
// sandbox is the form that sandboxID makes of its process's cgroup or Flatpak file. Both are empty
// for an ordinary program that announces nothing.
ClientFacts client(std::string instance, std::string cls, std::vector<std::string> programs,
                   std::string appID = {}, std::string sandbox = {}) {
    ClientFacts c;
    c.wmInstance = std::move(instance);
    c.wmClass = std::move(cls);
    c.executables = std::move(programs);
    c.appID = std::move(appID);
    c.sandboxID = std::move(sandbox);
    return c;
}

} // namespace

TEST(AppIdentityRules, RealEntriesAndTheClientsTheyStart) {
    const Folders folders;
    const auto entries = folders.scan();
    struct Row {
        const char* name;
        ClientFacts client;
        std::string id;
        /// The folder of the entry that matches; empty when none does.
        std::string folder;
    };
    // The rows go from clear evidence to none. In the gucharmap row the announced
    // org.gnome.Charmap names no entry, so the class is tried next and finds gucharmap. In the
    // Flatpak sandbox row the class gnome-calculator is no entry's id, and the sandbox alone leads
    // to org.gnome.Calculator. Where no entry matches, the identity is "wmclass:" with the class,
    // else the instance, else the program, else "unknown": instance "tool" without a class gives
    // "wmclass:tool".
    const std::vector<Row> rows{
        {"xterm: StartupWMClass names its class", client("xterm", "XTerm", {"xterm"}), "debian-xterm",
         systemFolder},
        {"uxterm runs xterm with a class of its own", client("xterm", "UXTerm", {"xterm"}), "debian-uxterm",
         systemFolder},
        {"an xterm given another class is still xterm", client("xterm", "TavrelinOther", {"xterm"}),
         "debian-xterm", systemFolder},
        {"mousepad: the entry id's last part, not its settings tool",
         client("mousepad", "Mousepad", {"mousepad"}), "org.xfce.mousepad", systemFolder},
        {"mousepad announcing its application id",
         client("mousepad", "Mousepad", {"mousepad"}, "org.xfce.mousepad"), "org.xfce.mousepad",
         systemFolder},
        {"featherpad: id and class alike", client("featherpad", "FeatherPad", {"featherpad"}), "featherpad",
         systemFolder},
        {"galculator", client("galculator", "Galculator", {"galculator"}), "galculator", systemFolder},
        {"gpicview", client("gpicview", "Gpicview", {"gpicview"}), "gpicview", systemFolder},
        {"gucharmap: an application id that names no entry falls through to the class",
         client("gucharmap", "Gucharmap", {"gucharmap"}, "org.gnome.Charmap"), "gucharmap", systemFolder},
        {"lxterminal", client("lxterminal", "Lxterminal", {"lxterminal"}), "lxterminal", systemFolder},
        {"mtpaint", client("mtpaint", "Mtpaint", {"mtpaint"}), "mtpaint", systemFolder},
        {"xarchiver", client("xarchiver", "Xarchiver", {"xarchiver"}), "xarchiver", systemFolder},
        {"the user's own copy of l3afpad hides the system's", client("l3afpad", "L3afpad", {"l3afpad"}),
         "l3afpad", folders.user},
        {"a program found by its name only", client("", "", {"galculator"}), "galculator", systemFolder},
        {"a user's entry for a script, by StartupWMClass",
         client("notes.py", "Notes.py", {"python3.11", "python3"}), "my-notes", folders.user},
        {"a Flatpak app by its sandbox, whatever its class",
         client("gnome-calculator", "Gnome-calculator", {"gnome-calculator"}, "", "org.gnome.Calculator"),
         "org.gnome.Calculator", folders.flatpak},
        {"a Flatpak app by its application id",
         client("gnome-calculator", "Gnome-calculator", {"gnome-calculator"}, "org.gnome.Calculator"),
         "org.gnome.Calculator", folders.flatpak},
        {"a Snap by its sandbox", client("Navigator", "firefox", {"firefox"}, "", "firefox_firefox"),
         "firefox_firefox", folders.snap},
        {"xclock has no entry: its class", client("xclock", "XClock", {"xclock"}), "wmclass:XClock", ""},
        {"no class: the instance", client("tool", "", {"tool"}), "wmclass:tool", ""},
        {"no class at all: the program", client("", "", {"some-tool"}), "wmclass:some-tool", ""},
        {"nothing known is still someone", client("", "", {}), "wmclass:unknown", ""},
    };
    // A set, because several rows lead to the same entry: debian-xterm and org.xfce.mousepad both
    // come up twice and must count once.
    std::set<std::string> realEntries;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The two functions answer differently when nothing matches: identity still gives a text,
        // matchEntry an empty optional. Both are asked, so that they cannot drift apart unnoticed.
        EXPECT_EQ(AppIdentityRules::identity(r.client, entries), r.id);
        const auto i = AppIdentityRules::matchEntry(r.client, entries);
        if (r.folder.empty()) {
            EXPECT_FALSE(i);
            continue;
        }
        // Must end the test here: the lines below dereference the index, which is empty on a
        // machine where the app is not installed.
        ASSERT_TRUE(i) << "no entry " << r.id << " in " << r.folder
                       << " (scripts/setup.sh installs the apps)";
        // The id alone cannot tell the user's l3afpad from the system's, as both have the same
        // one. Only the folder shows which of them was kept.
        EXPECT_EQ(std::filesystem::path(entries[*i].path).parent_path().string(), r.folder);
        if (r.folder == systemFolder) realEntries.insert(entries[*i].id);
    }
    // The rows name exactly ten different system entries, from debian-xterm to xarchiver; l3afpad
    // is found in the user's folder and does not count. Taking out the only row of one of them
    // brings the count to nine and fails here.
    EXPECT_GE(realEntries.size(), 10u) << "the table stands on at least ten entries installed here";
}

TEST(AppIdentityRules, ProgramsMatchOnlyEntriesShownInMenus) {
    // Builds an entry in memory, so this test needs no files and no installed apps. The class
    // fields stay empty, which leaves the id and the program as the ways to match.
    auto entry = [](std::string id, std::string exec, bool noDisplay) {
        DesktopEntry e;
        e.id = std::move(id);
        e.name = e.id;
        e.exec = std::move(exec);
        e.noDisplay = noDisplay;
        return e;
    };
    // An interpreter's own entry is kept out of menus: a script's window is not the interpreter.
    const std::vector<DesktopEntry> entries{entry("python3.11", "/usr/bin/python3.11", true),
                                            entry("editor-prefs", "editor --preferences", false),
                                            entry("editor", "editor %U", false)};
    // The only entry that runs python3.11 has noDisplay set, so the program matches nothing and
    // the class gives the identity.
    EXPECT_EQ(AppIdentityRules::identity(client("tool", "Tool", {"python3.11"}), entries), "wmclass:Tool");
    // The class Ed fits no entry, so the program has to decide. editor-prefs runs the same program
    // and stands earlier in the list, yet editor is the answer: the first entry with a fitting
    // program is not simply taken.
    EXPECT_EQ(AppIdentityRules::identity(client("ed", "Ed", {"editor"}), entries), "editor");
    // With only the tool's entry left, the program still finds it.
    EXPECT_EQ(AppIdentityRules::identity(client("ed", "Ed", {"editor"}), {entries[1]}), "editor-prefs");
}

// sandboxID works on the text of the two files alone, so processes of Flatpak and Snap can be
// tried without either being installed.
TEST(AppIdentityRules, SandboxOfAProcess) {
    struct Row {
        const char* name;
        std::string cgroups, flatpakInfo, id;
    };
    // A scope's name carries the app and then an id of its own, which has to come off. For
    // Flatpak, "app-flatpak-org.gnome.Calculator-41873.scope" loses its prefix and the number. For
    // Snap the id has dashes itself, and so may the app: cutting at the last dash would leave part
    // of the id, cutting at the first would turn gnome-system-monitor into gnome. The two names
    // left are joined by an underscore, which is how the files in Snap's desktop folder are named.
    const std::vector<Row> rows{
        {"a plain process", "0::/user.slice/user-1000.slice/session-2.scope\n", "", ""},
        {"Flatpak, from its instance file", "0::/user.slice/user-1000.slice/session-2.scope\n",
         "[Application]\nname=org.gnome.Calculator\nruntime=runtime/org.gnome.Platform/x86_64/45\n",
         "org.gnome.Calculator"},
        {"Flatpak, from its scope",
         "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-flatpak-org.gnome.Calculator-41873.scope\n",
         "", "org.gnome.Calculator"},
        {"Snap, scope with a dashed unique id",
         "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "snap.firefox.firefox-2bd4b6f7-5c5e-4b8f-9d3a-0a1b2c3d4e5f.scope\n",
         "", "firefox_firefox"},
        {"Snap, older scope and cgroup v1 lines",
         "12:pids:/user.slice/user-1000.slice/user@1000.service/"
         "snap.code.code.2bd4b6f7-5c5e-4b8f-9d3a-0a1b2c3d4e5f.scope\n1:name=systemd:/\n",
         "", "code_code"},
        {"an app name with a dash",
         "0::/app.slice/"
         "snap.gnome-system-monitor.gnome-system-monitor-2bd4b6f7-5c5e-4b8f-9d3a-0a1b2c3d4e5f.scope\n",
         "", "gnome-system-monitor_gnome-system-monitor"},
        {"a Snap's hook is no app",
         "0::/snap.firefox.hook.configure-2bd4b6f7-5c5e-4b8f-9d3a-0a1b2c3d4e5f.scope\n", "", ""},
        {"an instance file without an app", "0::/\n", "[Runtime]\nname=org.gnome.Platform\n", ""},
    };
    // An empty id means that the process is in no known sandbox, and the client is then matched by
    // its other facts.
    for (const auto& r : rows)
        EXPECT_EQ(AppIdentityRules::sandboxID(r.cgroups, r.flatpakInfo), r.id) << r.name;
}

} // namespace AppIdentityRulesTestFile
