/*
 * Drives the lists that open from the bar's folder and group items, against a simulated desktop
 * and file system, and checks which rows appear, what a pick opens and how much the disk is read.
 * FolderWorld stores one folder and wraps the main panel's list provider, so what that provider
 * last gave the panel can be compared by title. A typical test changes files, advances time so the
 * watched change is read, shows the list, settles, and then picks by row number. Picks are judged
 * by the desk's opened URLs or by its running apps. The folder and group tests built on a plain
 * World add installed apps before the world is constructed.
 */
#include <gtest/gtest.h>

#include "Settings/FolderListStore.h"
#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FolderListsTestFile {

using namespace IconActionsWorld;

namespace {

const std::string downloads = "/home/u/Downloads";

/// A bar world whose bars show one folder item, with a spy on what the main bar's list shows.
struct FolderWorld : World {
    // Empty until the wrapped provider has run and returned content, which is why a test asserts
    // on it before reading the title.
    std::optional<ListContent> shown;
    int shows = 0;

    // The folder exists on disk before the start, and the list is stored after it, so the bar
    // takes the folder up while it is already running. The settle has to come before the spy goes
    // in, so that the panel's own provider is there to be wrapped.
    explicit FolderWorld(const std::string& folder = downloads) {
        files.addFolder(folder);
        start();
        folderStore->set({BarFolder{folder, std::nullopt}}, FolderScope::shared());
        settle();
        DockPanel& p = panel(mainDisplay);
        // Copied out before the member is overwritten: a spy that called p.listProvider would call
        // itself without end. The lambda also holds `this`, so the world must stay at the address
        // where it was built.
        auto inner = p.listProvider;
        p.listProvider = [this, inner](DockPanel& panel, const BarListKind& kind) {
            auto content = inner(panel, kind);
            shown = content;
            ++shows;
            return content;
        };
    }
    // Gives an empty vector both when nothing was shown and when the content has no items.
    // Comparing with a full list of titles therefore fails in either case.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        if (shown)
            for (const auto& item : shown->items)
                out.push_back(item.title);
        return out;
    }
    // Calls the pick handler directly, with no click on the panel. The settle lets the opening
    // take place before the caller looks at opened().
    void pick(const std::string& folder, int row) {
        folders->listPicked(BarListKind::folder(folder), row, panel(mainDisplay));
        settle();
    }
    // Writes a URL opened with a named app as "url with app" and one left to the default handler
    // as the bare URL. An expected bare path thus also states that no app was named.
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (const auto& [url, app] : desk->openedURLs())
            out.push_back(url + (app.empty() ? "" : " with " + app));
        return out;
    }
};

} // namespace

TEST(FolderLists, AFolderListShowsLoadingUntilTheReadCompletesThenItsEntries) {
    FolderWorld w("/home/u/Projects");
    w.files.addFile("/home/u/Projects/a.txt", 100);
    w.files.addFile("/home/u/Projects/b.txt", 200);
    // The folder was already on the bar while the world settled, so its entries may be cached.
    // With the cache left in place the list could open on file names instead of the loading row.
    FolderListsProbe::folderReads(*w.folders).clear(); // as if never read before
    // Held before the list is shown, so the read it asks for stays queued and the loading row can
    // be observed.
    w.loop.holdBackground(true);
    w.panel(mainDisplay).showList(BarListKind::folder("/home/u/Projects"));
    ASSERT_TRUE(w.shown);
    EXPECT_EQ(w.shown->title, std::optional<std::string>("Projects"));
    EXPECT_EQ(w.titles(), std::vector<std::string>{"Loading…"});
    // Runs the held read; the settle after it lets the result reach the open panel, which asks the
    // provider again and so updates `shown`.
    w.loop.runBackground();
    w.settle();
    // Newest first: b.txt is stamped 200 and a.txt 100. The row that opens the folder itself comes
    // after the entries.
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"b.txt", "a.txt", "Open in Finder"}));
}

TEST(FolderLists, EntriesAreListedByTheirFileNamesNotNamesTheyGiveThemselves) {
    FolderWorld w;
    // A downloaded desktop entry whose Name= is that of a document.
    w.files.addFile(downloads + "/invoice.pdf.desktop", 1000);
    w.files.setDisplayName(downloads + "/invoice.pdf.desktop", "invoice.pdf");
    // Stamped 900 against 1000 for the desktop entry, so the expected order follows from the times
    // and not from the names.
    w.files.addFile(downloads + "/report.txt", 900);
    // Time for the watched change to be read, so the list opens on the files just added.
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"invoice.pdf.desktop", "report.txt", "Open in Finder"}));
}

TEST(FolderLists, ShowsTheTwentyNewestAndPicksByRow) {
    FolderWorld w;
    // Stamps run from 1000 to 1024, so file24 is the newest. The twenty newest are file24 down to
    // file5, and file4 to file0 drop off.
    for (int i = 0; i < 25; ++i)
        w.files.addFile(downloads + "/file" + std::to_string(i) + ".txt", 1000 + i);
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    const auto titles = w.titles();
    // Twenty entries and the closing row that opens the folder.
    ASSERT_EQ(titles.size(), 21u);
    EXPECT_EQ(titles.front(), "file24.txt");
    EXPECT_EQ(titles[19], "file5.txt");
    EXPECT_EQ(titles.back(), "Open in Finder");
    // Row 0 is the newest file and row 20 the closing row, which opens the folder. Row 21 lies one
    // past the end and must open nothing, hence two URLs from three picks.
    w.pick(downloads, 0);
    w.pick(downloads, 20);
    w.pick(downloads, 21);
    EXPECT_EQ(w.opened(), (std::vector<std::string>{downloads + "/file24.txt", downloads}));
}

TEST(FolderLists, AnUnreadableFolderSaysSoAndItsRowOpensTheFolder) {
    FolderWorld w;
    w.files.setAccessDenied(downloads, true);
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    // The failed read gives a single row in place of both the entries and the usual closing row,
    // so row 0 is the one that opens the folder.
    EXPECT_EQ(w.titles(), std::vector<std::string>{"Tavrelin can't read Downloads. Open in Finder"});
    w.pick(downloads, 0);
    EXPECT_EQ(w.opened(), std::vector<std::string>{downloads});
}

TEST(FolderLists, ADownloadLandingWhileTheListIsOpenShowsAndThePickOpensThePickedFile) {
    FolderWorld w;
    w.files.addFile(downloads + "/report.pdf", 100);
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    ASSERT_EQ(w.titles(), (std::vector<std::string>{"report.pdf", "Open in Finder"}));
    // A download lands while the list is open: the watcher's read refreshes the open list.
    w.advance(2.0);
    // Stamp 500 beats 100, so the new file takes row 0 and pushes report.pdf down to row 1.
    w.files.addFile(downloads + "/new.zip", 500);
    w.advance(1.0);
    EXPECT_EQ(w.titles(), (std::vector<std::string>{"new.zip", "report.pdf", "Open in Finder"}));
    // Row 1 was the closing row before the refresh and is report.pdf after it. The pick has to
    // follow the refreshed rows.
    w.pick(downloads, 1);
    EXPECT_EQ(w.opened(), std::vector<std::string>{downloads + "/report.pdf"});
}

TEST(FolderLists, APickResolvesAgainstTheRowsThePanelShows) {
    FolderWorld w;
    w.files.addFile(downloads + "/report.pdf", 100);
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    ASSERT_EQ(w.titles(), (std::vector<std::string>{"report.pdf", "Open in Finder"}));
    // The cached read moves on without this panel's list being shown again.
    auto& record = FolderListsProbe::folderReads(*w.folders)[downloads];
    // Put at the front of the cache, new.zip would be row 0 for a pick that looked there. The
    // panel still shows report.pdf in that row, and what the user sees decides.
    record.entries.insert(record.entries.begin(), DownloadsFolder::Entry{downloads + "/new.zip", 500, 500});
    w.pick(downloads, 0);
    EXPECT_EQ(w.opened(), std::vector<std::string>{downloads + "/report.pdf"});
}

TEST(FolderLists, EntriesAreOpenedAsDocumentsNeverRun) {
    FolderWorld w;
    w.files.addFile(downloads + "/install.sh", 100);
    w.files.addFile(downloads + "/tool.desktop", 200);
    // A folder with an app's ending but no bundle information added for it. In this list it is
    // opened like the other entries.
    w.files.addFolder(downloads + "/Helper.app");
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    // Taken before the picks, so an app started by one of them would show up as a larger count
    // afterwards.
    const auto appsBefore = w.desk->world().apps.size();
    // Rows 0 to 2 are the three entries; the closing row 3 is left alone, since it would add the
    // folder to the opened URLs.
    for (int row = 0; row < 3; ++row)
        w.pick(downloads, row);
    // Each went to the default handler as a document; nothing was launched.
    EXPECT_EQ(w.opened(), (std::vector<std::string>{downloads + "/Helper.app", downloads + "/tool.desktop",
                                                    downloads + "/install.sh"}));
    EXPECT_EQ(w.desk->world().apps.size(), appsBefore);
}

TEST(FolderLists, AFolderNoLongerShownLosesItsWatcher) {
    FolderWorld w;
    // The one watch comes from the folder stored by the constructor.
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 1u);
    w.folderStore->set({}, FolderScope::shared());
    w.settle();
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 0u);
    // The desk counts the system's watches, the probe those that the lists keep for themselves.
    // Both must reach zero, or one side would hold on to a folder the other has let go.
    EXPECT_EQ(FolderListsProbe::folderWatchCount(*w.folders), 0u);
}

TEST(FolderLists, AChangeIsReadByTheNamesItsWatchGaveNeverByListingTheFolderAgain) {
    FolderWorld w;
    // Stamps 1000 to 1499, far more entries than the list shows, so a second listing of the folder
    // would be real work.
    for (int i = 0; i < 500; ++i)
        w.files.addFile(downloads + "/old" + std::to_string(i) + ".txt", 1000 + i);
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(downloads));
    w.settle();
    ASSERT_EQ(w.titles().size(), 21u);
    ASSERT_EQ(w.titles().front(), "old499.txt");
    // Noted after the first read, so the differences below cover just the three changes that
    // follow.
    const int listings = w.files.listingCount(), looks = w.files.entryLookCount();
    w.advance(2.0);
    // Stamps 5000 and 5001 lie above the highest old one, 1499, so both new files belong at the
    // top. Removing old499.txt takes away the former first row as well.
    w.files.addFile(downloads + "/new-a.zip", 5000);
    w.files.addFile(downloads + "/new-b.zip", 5001);
    w.files.remove(downloads + "/old499.txt");
    w.advance(1.0);
    const auto titles = w.titles();
    ASSERT_EQ(titles.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 4),
              (std::vector<std::string>{"new-b.zip", "new-a.zip", "old498.txt", "old497.txt"}));
    // With the two new files in rows 0 and 1, and old499 gone, row n holds old(500 - n): row 2 is
    // old498 and row 19 is old481.
    EXPECT_EQ(titles[19], "old481.txt");
    EXPECT_EQ(w.files.listingCount(), listings) << "no change lists the 500 entries again";
    // Two added files and one removed: the removed name costs a look too, as that is how its
    // absence is found.
    EXPECT_EQ(w.files.entryLookCount() - looks, 3) << "the three entries named are looked at, once each";
}

TEST(FolderLists, AFolderWrittenWithoutPauseIsReadOncePerShortWhile) {
    FolderWorld w;
    const std::string big = downloads + "/big.iso";
    w.files.addFile(big, 100);
    w.advance(1.5);
    auto& reads = FolderListsProbe::folderReads(*w.folders);
    // Adds listings and single looks together, so a read counts whichever way it is made. With one
    // changing file a read by name costs one.
    const auto calls = [&] { return w.files.listingCount() + w.files.entryLookCount(); };
    // A read that takes its time: the download grows on while it runs.
    w.loop.holdBackground(true);
    // This first write starts a read, which stays queued because the background is held; the
    // assertion below confirms that it is in flight.
    w.files.growFile(big);
    w.settle();
    ASSERT_TRUE(reads[downloads].reading);
    // Five more writes while the read is pending. They may not queue five more reads, but they may
    // not be forgotten either.
    for (int i = 0; i < 5; ++i) {
        w.files.growFile(big);
        w.settle();
    }
    // The held read has not touched the disk yet, so it is not in this count and appears as the
    // first added call.
    const int before = calls();
    w.loop.runBackground();
    EXPECT_EQ(calls(), before + 1) << "the read in flight, and no other right after it";
    // 0.4 s is still inside the half second between reads; the further 0.2 s makes 0.6 s and
    // passes it.
    w.advance(0.4);
    w.loop.runBackground();
    EXPECT_EQ(calls(), before + 1) << "nor within half a second";
    w.advance(0.2);
    w.loop.runBackground();
    EXPECT_EQ(calls(), before + 2) << "then one read takes in every write that came meanwhile";
    w.loop.holdBackground(false);
}

TEST(FolderLists, AFolderOfAppsShowsEachAsItsAppAndAPickStartsIt) {
    auto sim = world();
    // Installed but not running, so a start is visible as a new app in the simulated world. It has
    // to be added before the World is built from `sim`.
    Platform::Sim::SimInstalledApp calc;
    calc.app = app(0, "com.example.calc", "Calc");
    sim.installed.push_back(calc);
    World w(sim);
    const std::string apps = "/Applications";
    w.files.addFolder(apps);
    w.files.addFolder(apps + "/Calc.app");
    // The bundle calls itself Calculator while the folder and the installed app say Calc, so the
    // expected title can come from nowhere but the bundle's own information.
    w.desk->appBundles().addBundle(
        apps + "/Calc.app", {Platform::PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.calc"},
                                                              {"CFBundleName", "Calculator"}},
                             {}});
    // A bundle that does not read as an app, an index file the system keeps there, a folder of apps.
    w.files.addFolder(apps + "/Broken.app");
    w.files.addFile(apps + "/apps.index", 500);
    w.files.addFolder(apps + "/Utilities");
    w.start();
    w.folderStore->set({BarFolder{apps, std::nullopt}}, FolderScope::shared());
    w.settle();
    const auto kind = BarListKind::folder(apps);
    // This first call sets the read going and its result is dropped. After the settle the second
    // call finds the entries.
    w.folders->listContent(kind, w.panel(mainDisplay));
    w.settle();
    const auto content = w.folders->listContent(kind, w.panel(mainDisplay));
    ASSERT_TRUE(content);
    std::vector<std::string> titles;
    for (const auto& item : content->items)
        titles.push_back(item.title);
    // Broken.app and apps.index are left out, while the plain folder Utilities stays as an entry.
    EXPECT_EQ(titles, (std::vector<std::string>{"Calculator", "Utilities", "Open in Finder"}));

    w.folders->listPicked(kind, 0, w.panel(mainDisplay));
    w.settle();
    bool calcRuns = false;
    for (const auto& a : w.desk->world().apps)
        calcRuns |= a.bundleID == std::string("com.example.calc");
    EXPECT_TRUE(calcRuns) << "the app starts";
    EXPECT_TRUE(w.desk->openedURLs().empty()) << "not opened as a document";
    // Utilities is no app, so it is opened as a folder with no app named, unlike the row before
    // it.
    w.folders->listPicked(kind, 1, w.panel(mainDisplay));
    w.settle();
    EXPECT_EQ(w.desk->openedURLs(),
              (std::vector<std::pair<std::string, std::string>>{{apps + "/Utilities", ""}}));
}

TEST(FolderLists, GroupListShowsItsMembersAndAPickActsAsAClick) {
    auto sim = world();
    Platform::Sim::SimInstalledApp calc;
    calc.app = app(0, "com.example.calc", "Calc");
    sim.installed.push_back(calc);
    World w(sim);
    const BarKey key{mainUUID, "first"};
    w.files.addFolder("/Applications/Calc.app");
    w.pinned.pin(std::string("com.example.notes"), "/Applications/Notes.app", key);
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
    // Both apps must already be pinned under this key. Calc is named first here, yet Notes, pinned
    // first, heads the list below.
    ASSERT_TRUE(w.pinned.group("com.example.calc", "com.example.notes", key));
    w.start();
    // The group takes the place of its two members as the first pinned item. Its bundleID
    // identifies the group, and the list kind is made from it.
    const PinnedBarApp group = w.panel(mainDisplay).model().pinned().at(0);
    ASSERT_TRUE(group.isGroup());
    const auto kind = BarListKind::group(group.bundleID);
    const auto content = w.folders->listContent(kind, w.panel(mainDisplay));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->items.size(), 2u);
    EXPECT_EQ(content->items[0].title, "Notes");
    // The dot marks a running app: Notes runs from the start, Calc not until it is picked further
    // down.
    EXPECT_TRUE(content->items[0].showsDot);
    EXPECT_FALSE(content->items[1].showsDot);
    EXPECT_TRUE(content->items[0].canDrag && content->items[1].canDrag);
    // An unknown group gives no content at all, which differs from a list without items.
    EXPECT_FALSE(w.folders->listContent(BarListKind::group("group:none"), w.panel(mainDisplay)));

    w.folders->listPicked(kind, 1, w.panel(mainDisplay));
    w.settle();
    bool calcRuns = false;
    for (const auto& a : w.desk->world().apps)
        calcRuns |= a.bundleID == std::string("com.example.calc");
    EXPECT_TRUE(calcRuns);

    // Hidden first so that the pick has something to undo: like a click on the icon, it must
    // unhide Notes and bring it to the front.
    w.desk->hideApp(notesPID);
    w.advance(1.0);
    w.folders->listPicked(kind, 0, w.panel(mainDisplay));
    w.advance(1.0);
    EXPECT_FALSE(w.desk->app(notesPID)->hidden);
    EXPECT_EQ(w.desk->world().frontmost, notesPID);
}

} // namespace FolderListsTestFile

namespace BarControllerOpeningTestFile {

using namespace IconActionsWorld;

// A row that nothing can open says so; an item that opens says nothing.
TEST(FolderLists, AnItemNothingCanOpenGetsAnAlertNeverSilence) {
    const std::string folder = "/home/u/Downloads";
    World w;
    w.files.addFolder(folder);
    w.files.addFile(folder + "/notes.txt", 200);
    w.files.addFile(folder + "/drawing.xyz", 100);
    // Set before the pick, so that opening a file with this ending fails while notes.txt still
    // opens.
    w.desk->setUnopenableEndings({".xyz"});
    w.start();
    w.folderStore->set({BarFolder{folder, std::nullopt}}, FolderScope::shared());
    w.settle();
    w.advance(1.5);
    w.panel(mainDisplay).showList(BarListKind::folder(folder));
    w.settle();
    w.folders->listPicked(BarListKind::folder(folder), 0,
                          w.panel(mainDisplay)); // notes.txt, the newest
    w.settle();
    // Checked between the two picks, so the single alert counted later must belong to drawing.xyz.
    EXPECT_TRUE(w.alerts.shown().empty());
    w.folders->listPicked(BarListKind::folder(folder), 1, w.panel(mainDisplay)); // drawing.xyz
    w.settle();
    ASSERT_EQ(w.alerts.shown().size(), 1u);
    EXPECT_EQ(w.alerts.shown()[0].message, "\u201Cdrawing.xyz\u201D could not be opened.");
    EXPECT_NE(w.alerts.shown()[0].informativeText.find("drawing.xyz"), std::string::npos);
}

} // namespace BarControllerOpeningTestFile
