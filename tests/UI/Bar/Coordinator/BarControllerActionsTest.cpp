#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "Platform/PanelHost.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Settings/FolderListStore.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Coordinator/BarControllerWorld.h"
#include "UI/Bar/Panel/BarRootView.h"

// What the icons' actions set off in the rest of the bars, through the whole coordinator. The actions
// alone are tested on their own world (tests/UI/Bar/Actions/IconActionsWorld.h).
// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerActionsTestFile {

using namespace BarControllerWorld;

namespace {

constexpr uint32_t mailHere = 2002;
const BarKey mainKey{mainUUID, "first"};
const std::string downloads = "/home/u/Downloads";

int32_t frontmost(World& w) {
    return w.desk->world().frontmost;
}

uint32_t frontWindow(World& w) {
    for (uint32_t id : w.desk->onScreenWindowIDs()) {
        const auto win = w.desk->window(id);
        if (win && win->pid != ownPID) return id;
    }
    return 0;
}

/// An app bundle on disk whose information list names its bundle identifier.
void addAppBundle(World& w, const std::string& path, const std::string& bundleID) {
    w.files.addFolder(path);
    w.desk->appBundles().addBundle(
        path, {Platform::PlistValue::Dictionary{{"CFBundleIdentifier", Platform::PlistValue(bundleID)}}, {}});
}

std::vector<std::string> pinnedIDs(World& w, const BarKey& key) {
    std::vector<std::string> ids;
    for (const auto& e : w.pinned.entries(key))
        ids.push_back(e.bundleID);
    return ids;
}

bool drop(World& w, const BarDropAction& action, uint32_t display = mainDisplay) {
    const bool taken = w.controller->actions().handleDrop(action, w.panel(display));
    w.settle();
    return taken;
}

/// Files dragged from elsewhere and dropped on the bar's empty start, as Qt delivers the drag to the
/// bar's window; true when the bar took them.
bool dropOnBar(DockPanel& bar, const std::vector<std::string>& paths) {
    BarRootView* root = nullptr;
    for (QObject* child : bar.window().widget()->children())
        if (auto* r = dynamic_cast<BarRootView*>(child)) root = r;
    if (!root) return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPoint at(3, int(bar.frame().height / 2));
    const auto actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root, &enter);
    QDropEvent dropped(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root, &dropped);
    return dropped.isAccepted();
}

/// Bars that show one folder item.
struct FolderWorld : World {
    explicit FolderWorld(const std::string& folder = downloads) {
        files.addFolder(folder);
        start();
        controller->folderStore().set({BarFolder{folder, std::nullopt}}, FolderScope::shared());
        settle();
    }
};

} // namespace

TEST(BarController, HiddenAppClickedIsUnhiddenForgottenAndItsWindowHereRaised) {
    auto sim = world();
    sim.windows.push_back(
        window(mailHere, mailPID, Rect{300, 200, 500, 400}, mainDesk1, std::string("Inbox")));
    sim.zOrder = {1001, mailHere, 2001};
    World w(sim);
    w.start();
    w.desk->hideApp(mailPID);
    w.advance(1.0);
    const int slot = w.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0); // a hidden app keeps its icon on the bar where it was
    w.controller->actions().handleIconClick(w.panel(mainDisplay), slot);
    EXPECT_FALSE(w.desk->app(mailPID)->hidden);
    EXPECT_EQ(BarControllerProbe::hiddenMemory(*w.controller).kept.count(mailPID), 0u);
    w.advance(1.0);
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_EQ(frontWindow(w), mailHere);
}

// The bars follow the pinned list's announcement, which the coordinator observes.
TEST(BarController, AppsDroppedBetweenPinnedAppsKeepTheirOrder) {
    World w;
    for (const char* id : {"a", "b", "c", "first", "second"})
        addAppBundle(w, std::string("/Applications/") + id + ".app", std::string("com.example.") + id);
    for (const char* id : {"a", "b", "c"})
        w.pinned.pin(std::string("com.example.") + id, std::string("/Applications/") + id + ".app", mainKey);
    w.start();
    EXPECT_TRUE(drop(w, BarDropAction::pinApps({"/Applications/first.app", "/Applications/second.app"}, 1)));
    const std::vector<std::string> want{"com.example.a", "com.example.first", "com.example.second",
                                        "com.example.b", "com.example.c"};
    EXPECT_EQ(pinnedIDs(w, mainKey), want);
    // The bars follow the store's announcement.
    EXPECT_EQ(w.panel(mainDisplay).model().pinned().size(), 5u);
}

TEST(BarController, ADropPinsWhatTheDesktopCallsAnAppAndNothingMerelyNamedLikeOne) {
    World w;
    addAppBundle(w, "/Applications/first.app", "com.example.first");
    // Named like an app and read like one, but a link.
    w.files.addFile("/Applications/Web Link.app");
    Platform::Sim::SimAppBundles::Bundle link{
        Platform::PlistValue::Dictionary{{"CFBundleIdentifier", Platform::PlistValue("web-link")}}, {}};
    link.isApp = false;
    w.desk->appBundles().addBundle("/Applications/Web Link.app", link);
    w.start();
    DockPanel& bar = w.panel(mainDisplay);
    EXPECT_FALSE(dropOnBar(bar, {"/Applications/Web Link.app"}));
    w.settle();
    EXPECT_TRUE(pinnedIDs(w, mainKey).empty());
    EXPECT_TRUE(dropOnBar(bar, {"/Applications/first.app"}));
    w.settle();
    EXPECT_EQ(pinnedIDs(w, mainKey), std::vector<std::string>{"com.example.first"});
}

// The coordinator stops and starts the folder lists with the bars.
TEST(BarController, StoppedBarsWatchNoFolderAndFollowTheListAgainOnceStarted) {
    FolderWorld w;
    ASSERT_EQ(w.desk->folderWatcher().watchCount(), 1u);
    w.controller->stop();
    w.settle();
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 0u) << "no watch outlives the bars";
    w.controller->start();
    w.settle();
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 1u);
    w.files.addFolder("/home/u/Projects");
    w.controller->folderStore().add("/home/u/Projects", FolderScope::shared());
    w.settle();
    EXPECT_EQ(w.desk->folderWatcher().watchCount(), 2u) << "an edit of the list is followed again";
}

// The change monitor gives memory back once the folder reads are quiet too.
TEST(BarController, ABurstOfFolderReadsIsFollowedByGivingMemoryBack) {
    FolderWorld w;
    int quiet = 0;
    w.controller->monitor().onQuiet = [&] { ++quiet; };
    w.advance(120.0);
    ASSERT_EQ(quiet, 1) << "the quiet after the start";
    for (int i = 0; i < 50; ++i) {
        w.files.addFile(downloads + "/part" + std::to_string(i), 1000 + i);
        w.advance(0.1);
    }
    EXPECT_EQ(quiet, 1);
    w.advance(40.0);
    EXPECT_EQ(quiet, 2) << "the reads' leftovers are given back once the folder is quiet too";
}

} // namespace BarControllerActionsTestFile
