#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Platform {

/// Where this platform keeps the folders, files and apps that the bars refer to. Rules above the
/// platform layer ask here rather than spelling out a path, so a real backend changes one table.
struct SystemLocations {
    std::string homeFolder;
    /// The user's own folders: where downloads land, documents are kept and the desktop's files are.
    std::string downloadsFolder;
    std::string documentsFolder;
    std::string desktopFolder;
    /// The folder that holds the trashed items themselves (not their metadata).
    std::string trashFolder;
    /// Where the file manager shows the Trash as a place of its own, from which items can be put
    /// back ("trash:///"); empty where it has none, and the Trash folder itself is opened instead.
    std::string trashURL;
    /// A file some file managers leave in every folder; it is never a user's item.
    std::string folderMetadataFileName;
    /// This program's own app, as the Shortcuts list opens it.
    std::string ownAppPath;
    /// The user's own library of settings and caches; its files are never a user's recent documents.
    std::string userLibraryFolder;

    /// The folders whose app bundles (and those in their subfolders) the user may pin.
    std::vector<std::string> applicationFolders;
    /// The one of them where installed apps are found: where app pickers start.
    std::string mainApplicationFolder;
    /// The name ending of an app bundle.
    std::string appBundleExtension;
    /// Document type identifiers too general to describe an app's documents.
    std::set<std::string> genericContentTypes;

    /// An installed app the setup's sample bars may show.
    struct SampleApp {
        std::string name, id, path;
        bool operator==(const SampleApp&) const = default;
    };
    /// The apps of the sample bars, when this desktop has its own: three running, two pinned, three
    /// recent, in that order. Empty: the made-up set of named apps.
    std::vector<SampleApp> sampleApps;

    /// The apps whose icons are drawn live, by their ids: a calendar shows today's date, a clock the
    /// time.
    std::vector<std::string> calendarApps = {"com.apple.iCal"};
    std::vector<std::string> clockApps = {"com.apple.clock"};

    // Apps that the built-in Shortcuts entries open.
    std::string missionControlApp;
    std::string launchpadApp;
    std::string appsApp; // takes Launchpad's place on systems that renamed it
    std::string screenshotApp;
    std::string systemSettingsApp;

    /// The file manager: its bundle identifier and its app (whose icon marks "open the folder" rows).
    std::string fileManagerBundleID;
    std::string fileManagerApp;
    /// The app of the user's shortcuts, whose icon marks them in the Shortcuts list.
    std::string shortcutsApp;

    /// The command-line tool that lists and runs the user's shortcuts; empty where there is none.
    std::string shortcutsTool;
    /// Address of the privacy pane where access to files and folders is granted.
    std::string filesAndFoldersPrivacyURL;
    /// Addresses of the privacy panes where Accessibility and Screen Recording are granted.
    std::string accessibilityPrivacyURL;
    std::string screenRecordingPrivacyURL;

    bool operator==(const SystemLocations&) const = default;

    /// The table for a user whose home is `home`; an empty `dataHome` means "$home/.local/share".
    static SystemLocations forHome(const std::string& home, const std::string& dataHome,
                                   const std::string& ownAppPath);
    /// The table of this process, from HOME, XDG_DATA_HOME and the running executable.
    static SystemLocations fromEnvironment();

    /// The table in force: the installed one, else `fromEnvironment()`. Safe from any thread.
    static SystemLocations current();
    /// Installs a table for the whole process (the composition root, a simulated world); none restores
    /// the environment's table.
    static void install(std::optional<SystemLocations> table);
};

} // namespace Platform
