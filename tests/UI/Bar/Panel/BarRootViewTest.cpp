// File drags and drops onto a bar, through its root view as Qt delivers them.
#include "BarPanelWorld.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "Platform/Sim/SimAppBundles.h"
#include "Platform/SystemLocations.h"
#include "UI/Bar/Panel/BarRootView.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarRootViewTestFile {

using namespace BarTest;

namespace {
/// Counts the folder checks a drag makes; everything else goes to the simulated file system.
class CountingFileSystem final : public Platform::FileSystem {
  public:
    explicit CountingFileSystem(Platform::FileSystem& inner) : inner_(inner) {}
    // Mutable because isDirectory() is const in the interface and still has to count.
    mutable int directoryChecks = 0;
    std::optional<std::vector<Platform::FolderEntry>> visibleEntries(const std::string& f) const override {
        return inner_.visibleEntries(f);
    }
    std::optional<std::int64_t> entryCount(const std::string& f) const override {
        return inner_.entryCount(f);
    }
    bool fileExists(const std::string& p) const override { return inner_.fileExists(p); }
    std::string displayName(const std::string& p) const override { return inner_.displayName(p); }
    std::optional<std::string> moveToTrash(const std::string& p) override { return inner_.moveToTrash(p); }
    bool isDirectory(const std::string& p) const override {
        ++directoryChecks;
        return inner_.isDirectory(p);
    }
    std::optional<std::vector<std::uint8_t>> bookmark(const std::string& p) const override {
        return inner_.bookmark(p);
    }
    std::optional<std::string> resolveBookmark(const std::vector<std::uint8_t>& b) const override {
        return inner_.resolveBookmark(b);
    }

  private:
    // Borrowed, so the wrapped file system must outlive the calls made through this one.
    Platform::FileSystem& inner_;
};

// A bar with five slots, ready for drops: pinned "a" and "b" at 0 and 1, the open app "x" at 2,
// the folder item at 3 and the Trash at 4. hover() and drop() build Qt's drag events by hand and
// send them to the root view, and what the bar makes of a drop arrives in `drops` through the
// panel's hook. The tests use these slot numbers directly, so a change to the lists in the
// constructor changes their meaning.
struct DropBar {
    World w;
    // Stands after `w`, because it takes a reference to that World's file system when it is built.
    CountingFileSystem fs{w.files};
    std::vector<BarDropAction> drops;
    DockPanel* p = nullptr;
    BarRootView* root = nullptr;

    DropBar() {
        w.files.addFolder("/home/u/Projects");
        w.files.addFile("/home/u/notes.txt");
        // The apps of this desktop, as bundles and as desktop entries.
        for (const char* app : {"/Apps/One.app", "/Apps/One.APP", "/Apps/Two.app",
                                "/usr/share/applications/xterm.desktop", "/home/u/Desktop/Editor.DESKTOP"})
            w.desk->appBundles().addBundle(app, {});
        // Desktop entries of a link and of a menu folder: files, named and read like the apps.
        for (const char* entry : {"/home/u/Desktop/Web.desktop", "/home/u/Desktop/Games.desktop"}) {
            w.files.addFile(entry);
            // Registered with isApp off, so these two carry the extension of a desktop entry
            // without being apps. They show that the name alone does not decide.
            Platform::Sim::SimAppBundles::Bundle notAnApp;
            notAnApp.info = Platform::PlistValue::Dictionary{{"CFBundleName", Platform::PlistValue("Link")}};
            notAnApp.isApp = false;
            w.desk->appBundles().addBundle(entry, notAnApp);
        }
        // The panel is built here and not with makeBar(), which would fill in the services itself
        // and leave the counting file system out.
        DockPanelServices s = w.services();
        s.fileSystem = &fs;
        w.panel = std::make_unique<DockPanel>(1, "UUID-1", Rect{100, 20, 200, 64}, s);
        p = w.panel.get();
        p->model().pinned = std::vector<PinnedBarApp>{pinnedApp("a"), pinnedApp("b")};
        p->model().apps = std::vector<BarApp>{openApp(300, "x")};
        p->model().accessories =
            std::vector<BarAccessory>{BarAccessory::folder("/data"), BarAccessory::trash()};
        p->model().accessoryIcons = std::map<BarAccessory, Platform::ImageRef>{
            {BarAccessory::folder("/data"), colourIcon(0xff808080u)},
            {BarAccessory::trash(), colourIcon(0xff808080u)}};
        // After the model is filled, as the length depends on it: 5·48 + 4·8 + 2·5 + 16 = 298.
        w.fit();
        p->orderFrontRegardless();
        w.loop.runPending();
        // The root view is found by type among the children of the panel's widget. If there is
        // none, `root` stays null, which the first test asserts against before it sends events.
        for (QObject* child : p->window().widget()->children())
            if (auto* r = dynamic_cast<BarRootView*>(child)) root = r;
        // Records the action and reports it as taken; drop() then sees the event accepted.
        p->onDrop = [this](const BarDropAction& a) {
            drops.push_back(a);
            return true;
        };
    }
    /// Qt's position in the root view of a global point.
    QPointF at(Point screen) const {
        const Rect f = p->frame();
        return {screen.x - f.x, f.height - (screen.y - f.y)};
    }
    // The caller owns the result: Qt's drag events only point to their data and do not delete it.
    // hover() and drop() keep it in a unique_ptr that outlives the events.
    static QMimeData* files(const std::vector<std::string>& paths) {
        auto* data = new QMimeData();
        QList<QUrl> urls;
        for (const auto& path : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
        return data;
    }
    // Sends an entry and one move, and returns the action the view settled on for the move, or
    // IgnoreAction if it refused. Copy, move and link are all offered, so the choice is the view's
    // own. sendEvent() delivers before it returns, so the event can be read right after.
    Qt::DropAction hover(const std::vector<std::string>& paths, Point screen) {
        std::unique_ptr<QMimeData> data(files(paths));
        // Qt sends moves and drops only to the widget that took the drag's entry.
        QDragEnterEvent enter(at(screen).toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                              data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root, &enter);
        QDragMoveEvent move(at(screen).toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                            data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root, &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    bool drop(const std::vector<std::string>& paths, Point screen) {
        // A drop is preceded by its hover, as in a real drag; that answer is not looked at here,
        // only whether the drop itself was accepted.
        hover(paths, screen);
        std::unique_ptr<QMimeData> data(files(paths));
        QDropEvent event(at(screen), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root, &event);
        return event.isAccepted();
    }
};
} // namespace

// Two kinds of place, two kinds of meaning: the Trash takes a file as a move, the empty space
// takes a folder as a copy.
TEST(BarRootView, DropOnTheTrashAndOnEmptySpaceReachTheHook) {
    DropBar b;
    ASSERT_NE(b.root, nullptr);
    const Point trash = b.w.slotCentre(4);
    EXPECT_EQ(b.hover({"/home/u/notes.txt"}, trash), Qt::MoveAction);
    EXPECT_EQ(b.p->model().dropSlot(), std::optional<int>(4)) << "the Trash lights up";
    EXPECT_TRUE(b.drop({"/home/u/notes.txt"}, trash));
    // The highlight must go out with the drop, or the Trash would stay lit.
    EXPECT_EQ(b.p->model().dropSlot(), std::nullopt);

    const Point empty{b.p->frame().x + 3, trash.y}; // the padding before the first icon
    EXPECT_EQ(b.hover({"/home/u/Projects"}, empty), Qt::CopyAction);
    EXPECT_TRUE(b.drop({"/home/u/Projects"}, empty));
    // Four hovers were sent in all, two of them inside drop(), yet only the two drops reached the
    // hook: hovering alone carries nothing out.
    ASSERT_EQ(b.drops.size(), 2u);
    EXPECT_EQ(b.drops[0], BarDropAction::trash({"/home/u/notes.txt"}));
    EXPECT_EQ(b.drops[1], BarDropAction::addFolders({"/home/u/Projects"}));
}

// The place and the kinds of the dragged items decide together. The Trash takes an app like a
// file, and an app icon opens files and folders but pins apps, at its own index. Empty space takes
// no plain files, the folder item takes nothing, and apps mixed with a file are refused even on an
// app.
TEST(BarRootView, WhatADropMeansByPlaceAndKind) {
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        int slot; // -1: the padding at the bar's start
        BarDropAction want;
    };
    const std::vector<Row> rows = {
        {"apps on a pinned app pin there",
         {"/Apps/One.APP", "/Apps/Two.app"},
         1,
         BarDropAction::pinApps({"/Apps/One.APP", "/Apps/Two.app"}, 1)},
        {"a file on a running app opens with it",
         {"/home/u/notes.txt"},
         2,
         BarDropAction::openFiles({"/home/u/notes.txt"}, 2)},
        {"a folder on an app opens with it",
         {"/home/u/Projects"},
         0,
         BarDropAction::openFiles({"/home/u/Projects"}, 0)},
        {"a file on empty space is refused", {"/home/u/notes.txt"}, -1, BarDropAction::unsupported()},
        {"anything on a folder item is refused", {"/home/u/Projects"}, 3, BarDropAction::unsupported()},
        {"an app on the Trash is trashed", {"/Apps/One.app"}, 4, BarDropAction::trash({"/Apps/One.app"})},
        {"a folder and a file on empty space",
         {"/home/u/Projects", "/home/u/notes.txt"},
         -1,
         BarDropAction::unsupported()},
        {"apps and a file on an app",
         {"/Apps/One.app", "/home/u/notes.txt"},
         0,
         BarDropAction::unsupported()},
    };
    for (const auto& row : rows) {
        // A new bar for each row, so that `drops` starts empty and the count of one below belongs
        // to this row.
        DropBar b;
        // For the padding the x comes from the frame and the y from an icon, which keeps the point
        // at mid height.
        const Point at =
            row.slot < 0 ? Point{b.p->frame().x + 3, b.w.slotCentre(0).y} : b.w.slotCentre(row.slot);
        const bool taken = b.drop(row.paths, at);
        // A refused drop must not reach the hook at all, not even as an action of kind
        // unsupported.
        if (row.want.kind == BarDropAction::Kind::unsupported) {
            EXPECT_FALSE(taken) << row.name;
            EXPECT_TRUE(b.drops.empty()) << row.name;
        } else {
            ASSERT_EQ(b.drops.size(), 1u) << row.name;
            EXPECT_EQ(b.drops[0], row.want) << row.name;
        }
    }
}

/// Puts in force, for one test, the table of a desktop whose apps are desktop entries.
struct DesktopEntryApps {
    // Initialised before the constructor's body runs, so it holds the table that was in force
    // before the change.
    Platform::SystemLocations before = Platform::SystemLocations::current();
    DesktopEntryApps() {
        // Works on a copy, so only the extension differs from the table in force.
        Platform::SystemLocations table = before;
        table.appBundleExtension = ".desktop";
        Platform::SystemLocations::install(table);
    }
    // The table is shared by the whole process. Restoring it here covers a test that leaves early
    // on a failed ASSERT too, so later tests see the old one.
    ~DesktopEntryApps() { Platform::SystemLocations::install(before); }
};

// An app must pass two tests here: the platform's extension and a bundle that says it is an app.
// "One.app" fails the first and "Web.desktop" the second, so both are treated as plain files:
// opened with an app they land on, and refused on empty space when tried there.
TEST(BarRootView, AppsAreWhatThePlatformCallsAnAppAsInTheSettingsPickers) {
    // Needs a name: an unnamed object would be destroyed at the end of this line and put the old
    // table back before the rows run.
    const DesktopEntryApps desktopEntries;
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        int slot; // -1: the padding at the bar's start
        BarDropAction want;
    };
    const std::vector<Row> rows = {
        {"desktop entries on empty space pin there",
         {"/usr/share/applications/xterm.desktop", "/home/u/Desktop/Editor.DESKTOP"},
         -1,
         BarDropAction::pinApps({"/usr/share/applications/xterm.desktop", "/home/u/Desktop/Editor.DESKTOP"},
                                0)},
        {"a desktop entry on a pinned app pins there",
         {"/usr/share/applications/xterm.desktop"},
         1,
         BarDropAction::pinApps({"/usr/share/applications/xterm.desktop"}, 1)},
        {"a desktop entry and a file on an app",
         {"/usr/share/applications/xterm.desktop", "/home/u/notes.txt"},
         0,
         BarDropAction::unsupported()},
        {"a bundle of another platform is a file here",
         {"/Apps/One.app"},
         2,
         BarDropAction::openFiles({"/Apps/One.app"}, 2)},
        {"a link's entry on empty space is refused",
         {"/home/u/Desktop/Web.desktop"},
         -1,
         BarDropAction::unsupported()},
        {"a link's entry on a pinned app is not pinned",
         {"/home/u/Desktop/Web.desktop"},
         1,
         BarDropAction::openFiles({"/home/u/Desktop/Web.desktop"}, 1)},
        {"a menu folder's entry on a running app opens with it",
         {"/home/u/Desktop/Games.desktop"},
         2,
         BarDropAction::openFiles({"/home/u/Desktop/Games.desktop"}, 2)},
        {"an app's entry with a link's entry",
         {"/usr/share/applications/xterm.desktop", "/home/u/Desktop/Web.desktop"},
         -1,
         BarDropAction::unsupported()},
    };
    for (const auto& row : rows) {
        DropBar b;
        const Point at =
            row.slot < 0 ? Point{b.p->frame().x + 3, b.w.slotCentre(0).y} : b.w.slotCentre(row.slot);
        // The action shown while hovering is compared with the outcome as well, so the pointer
        // cannot promise a drop that is then refused, or the other way round.
        const Qt::DropAction shown = b.hover(row.paths, at);
        const bool taken = b.drop(row.paths, at);
        if (row.want.kind == BarDropAction::Kind::unsupported) {
            EXPECT_EQ(shown, Qt::IgnoreAction) << row.name;
            EXPECT_FALSE(taken) << row.name;
            EXPECT_TRUE(b.drops.empty()) << row.name;
        } else {
            EXPECT_NE(shown, Qt::IgnoreAction) << row.name;
            ASSERT_EQ(b.drops.size(), 1u) << row.name;
            EXPECT_EQ(b.drops[0], row.want) << row.name;
        }
    }
}

// Asking the file system on each pointer move could be slow, so the answer is kept while the same
// paths are dragged and given up after the drop.
TEST(BarRootView, FolderChecksAreAskedOncePerDrag) {
    DropBar b;
    const Point y = b.w.slotCentre(0);
    for (int i = 0; i < 10; ++i)
        b.hover({"/home/u/Projects"}, {b.p->frame().x + 3, y.y});
    // Ten hovers send twenty events, an entry and a move each, for a single check.
    EXPECT_EQ(b.fs.directoryChecks, 1);
    b.drop({"/home/u/Projects"}, {b.p->frame().x + 3, y.y});
    // A new drag asks again: the folder may have gone in between.
    b.w.files.remove("/home/u/Projects");
    // With the old answer still in use this would be a copy, as for any folder on empty space.
    // Asked anew, the path is no longer a folder and is refused.
    EXPECT_EQ(b.hover({"/home/u/Projects"}, {b.p->frame().x + 3, y.y}), Qt::IgnoreAction);
}

// Two separate switches lead to the same refusal: the panel's hidden state and its takesInput
// flag. The drop used is one the Trash takes on an ordinary bar, so the refusal comes from the
// switch and not from the place or the file.
TEST(BarRootView, NothingIsTakenOnAHiddenOrSampleBar) {
    for (const bool sample : {false, true}) {
        DropBar b;
        if (sample)
            b.p->takesInput = false;
        else
            b.p->setHiddenState(true);
        const Point trash = b.w.slotCentre(4);
        EXPECT_EQ(b.hover({"/home/u/notes.txt"}, trash), Qt::IgnoreAction);
        EXPECT_FALSE(b.drop({"/home/u/notes.txt"}, trash));
        EXPECT_TRUE(b.drops.empty());
    }
}

} // namespace BarRootViewTestFile
