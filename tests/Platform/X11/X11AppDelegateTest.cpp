// The whole app in this process on the X11 desktop of the private server, beside real clients: the
// world is the X server's, the bars are drawn offscreen and driven with Qt's own mouse events.
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Platform/Clock.h"
#include "Platform/Pointer.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/SystemLocations.h"
#include "Platform/X11/X11Desktop.h"
#include "Settings/BarPositionStore.h"
#include "Settings/FolderListStore.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "TestSupport.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/BarRootView.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/PopUps/ItemListPanel.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Settings/SettingsPane.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"
#include "X11Ask.h"
#include "X11DesktopFixture.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11AppDelegateTestFile {

using namespace Platform;
using X11Test::Session;
using X11Test::waitUntil;

const std::string entries = "/usr/share/applications/";

class X11AppDelegate : public X11Test::DesktopFixture {
  protected:
    void TearDown() override {
        stopApp();
        // Ended as the fixture's own clients are, which waits for their windows to go.
        clients_.insert(clients_.end(), ours_.begin(), ours_.end());
        DesktopFixture::TearDown();
    }

    /// The app as the process starts it, over settings in this test's own folder (kept across
    /// restarts), Setup done.
    void startApp(const std::map<std::string, PlistValue>& settings = {}) {
        auto desktop = std::make_unique<X11::X11Desktop>(*loop_);
        ASSERT_TRUE(desktop->isUsable());
        appDesktop_ = desktop.get();
        SystemLocations::install(X11::X11Desktop::locations(desktop->entries()));
        auto defaults = std::make_unique<FileDefaultsProvider>(*loop_, "com.tavrelin.app", config_.path());
        defaults->standard()->set(Preferences::Keys::setupCompleted, PlistValue(true));
        defaults->standard()->set(Preferences::Keys::onboardingCompleted, PlistValue(true));
        for (const auto& [key, value] : settings)
            defaults->standard()->set(key, value);
        app_ = std::make_unique<AppDelegate>(std::make_unique<CompositionRoot>(
            CompositionRoot::Parts{*loop_, SystemClock::shared(), std::move(desktop), std::move(defaults)}));
        app_->applicationDidFinishLaunching();
    }
    void stopApp() {
        if (!app_) return;
        app_->root().defaults().flush();
        app_.reset();
        appDesktop_ = nullptr;
        SystemLocations::install(std::nullopt);
    }

    /// The bar of the left (0) or right (1) monitor.
    Bar* bar(int monitor) {
        if (!app_) return nullptr;
        for (auto& [id, list] : app_->barController().bars().byDisplay())
            for (auto& b : list)
                if ((b->panel->frame().midX() >= Session::monitorWidth) == (monitor == 1)) return b.get();
        return nullptr;
    }
    const BarModel* model(int monitor) {
        Bar* b = bar(monitor);
        return b ? &b->panel->model() : nullptr;
    }
    std::vector<std::optional<std::string>> openIDs(int monitor) {
        std::vector<std::optional<std::string>> ids;
        if (const BarModel* m = model(monitor))
            for (const auto& a : m->apps())
                ids.push_back(a.bundleID);
        return ids;
    }

    /// Whether the bar of a monitor shows the folder at `path` among its tail items.
    bool showsFolder(int monitor, const std::string& path) {
        const BarModel* m = model(monitor);
        if (!m) return false;
        const auto& tail = m->accessories();
        return std::any_of(tail.begin(), tail.end(), [&](const BarAccessory& a) {
            return a.kind == BarAccessory::Kind::folder && a.path == path;
        });
    }
    /// The titles of the rows of a bar's open list.
    static std::vector<std::string> listTitles(DockPanel& panel) {
        std::vector<std::string> out;
        for (const auto& item : panel.listPanel().items())
            out.push_back(item.title);
        return out;
    }

    /// The apps of a bar as text, for a failure's message.
    std::string openIDsText(int monitor) {
        std::string shown;
        for (const auto& id : openIDs(monitor))
            shown += id.value_or("(none)") + " ";
        return shown;
    }

    pid_t client(std::vector<std::string> argv) {
        const pid_t pid = Session::get().spawn(argv);
        clients_.push_back(pid);
        return pid;
    }
    /// An xterm of its own process, as a person starts one; all of them are one app.
    pid_t xterm(const std::string& title, int left) {
        return client({"xterm", "-title", title, "-geometry", "40x10+" + std::to_string(left) + "+100"});
    }
    /// Ends a client the way a person closing its last window does, and waits until it is gone.
    void end(pid_t pid) {
        Session::get().kill(pid);
        std::erase(clients_, pid);
    }

    /// The slot of the open app `id` on a bar; -1 when it shows none.
    int openSlot(int monitor, const std::string& id) {
        const BarModel* m = model(monitor);
        if (!m) return -1;
        for (size_t i = 0; i < m->apps().size(); ++i)
            if (m->apps()[i].bundleID == id) return m->pinnedSlotCount() + static_cast<int>(i);
        return -1;
    }
    const BarApp* openApp(int monitor, const std::string& id) {
        const BarModel* m = model(monitor);
        if (!m) return nullptr;
        for (const auto& a : m->apps())
            if (a.bundleID == id) return &a;
        return nullptr;
    }
    /// Picks `title` in the menu of the open app `id` on the left bar.
    void pickFromMenu(const std::string& id, const std::string& title) {
        auto& menus = static_cast<Sim::ScriptedMenuPresenter&>(app_->root().menuPresenter());
        const int slot = openSlot(0, id);
        ASSERT_GE(slot, 0) << id << " is not on the bar";
        DockPanel& panel = *bar(0)->panel;
        menus.chooseNext(title);
        panel.onContextMenu(panel, slot, panel.slotCenterOnScreen(slot));
        ASSERT_TRUE(menus.misses().empty()) << "the menu offered no \"" << title << "\"";
    }
    /// Whether the window titled `title` shows on the screen; false when there is none.
    bool shows(const std::string& title) {
        for (const auto& [id, c] : desk_->state().clients)
            if (c.title == title) return c.viewable && !hasState(id, X11::Atom::netWMStateHidden);
        return false;
    }
    /// The app's workspace: the app knows apps by the keys its own desktop gave them.
    Workspace& appWorkspace() { return app_->root().desktop().workspace(); }

    /// A left-button gesture on the bar's own view, as the window system delivers it.
    void mouse(DockPanel& panel, QEvent::Type type, Point screen, Qt::MouseButtons held) {
        // The bar reads where the pointer is from the X server, as it does for a person's hand.
        const int x = static_cast<int>(std::lround(screen.x));
        const int y = Session::monitorHeight - static_cast<int>(std::lround(screen.y));
        auto& pointer = app_->root().desktop().pointer();
        ASSERT_TRUE(X11Test::askUntil({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}, [&] {
            const Point at = pointer.location();
            return std::lround(at.x) == x && Session::monitorHeight - std::lround(at.y) == y;
        }));
        auto* view = panel.window().widget()->findChild<BarRootView*>();
        ASSERT_TRUE(view);
        const Rect f = panel.frame();
        const QPointF local(screen.x - f.x, f.maxY() - screen.y);
        const QPointF global = view->mapToGlobal(local);
        QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    }
    void drag(DockPanel& panel, Point from, Point to) {
        mouse(panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 8; ++i)
            mouse(panel, QEvent::MouseMove,
                  {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}, Qt::LeftButton);
        mouse(panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    TestSupport::TempDir config_;
    std::unique_ptr<AppDelegate> app_;
    /// The X11 desktop under the app's own facade while the app runs.
    X11::X11Desktop* appDesktop_ = nullptr;
    /// Processes the app started for a test.
    std::vector<pid_t> ours_;
};

namespace {

/// The mean colour of the opaque pixels of a picture.
QColor meanColour(const QImage& image) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            r += c.red(), g += c.green(), b += c.blue(), ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

QImage qimage(const Image& image) {
    QImage out(image.pixelWidth, image.pixelHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.pixelHeight; ++y)
        for (int x = 0; x < image.pixelWidth; ++x)
            out.setPixel(x, y, image.argb[static_cast<size_t>(y * image.pixelWidth + x)]);
    return out;
}

} // namespace

TEST_F(X11AppDelegate, AQuitEntryAppIsARecentAppWithItsNameAndIconAndAClickStartsItAgain) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bar(0) != nullptr; }));
    const pid_t editor = client({"mousepad"});
    ASSERT_TRUE(waitUntil([&] {
        const auto ids = openIDs(0);
        return std::find(ids.begin(), ids.end(), "org.xfce.mousepad") != ids.end();
    }));
    Session::get().kill(editor);
    std::erase(clients_, editor);
    const RecentApp* recent = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const BarModel* m = model(0);
        recent = m && !m->recents().empty() ? &m->recents().front() : nullptr;
        return recent != nullptr;
    }));
    const RecentApp shown = *recent;
    EXPECT_EQ(shown.bundleID, "org.xfce.mousepad");
    EXPECT_EQ(shown.url, "file://" + entries + "org.xfce.mousepad.desktop");
    EXPECT_EQ(shown.name, "Mousepad");
    // Its themed icon, not a stand-in: the colours of the theme's own picture.
    ASSERT_TRUE(shown.icon);
    const QColor want = meanColour(QImage("/usr/share/icons/hicolor/48x48/apps/org.xfce.mousepad.png"));
    const QColor got = meanColour(qimage(*shown.icon));
    EXPECT_NEAR(got.red(), want.red(), 24);
    EXPECT_NEAR(got.green(), want.green(), 24);
    EXPECT_NEAR(got.blue(), want.blue(), 24);
    EXPECT_TRUE(model(0)->stackIcon());

    // A click on it in the recent-apps grid starts it from its entry.
    bar(0)->panel->onRecentAppPicked(shown);
    std::optional<RunningApp> again;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& a : desk_->workspace().runningApplications())
            if (a.bundleID == "org.xfce.mousepad") again = a;
        return again.has_value();
    }));
    // Its processes, to stop at the end (the workspace names the app by its key).
    for (const auto& a : desk_->apps())
        if (a.pid == again->pid) ours_.insert(ours_.end(), a.processes.begin(), a.processes.end());
    EXPECT_EQ(again->bundlePath, entries + "org.xfce.mousepad.desktop");
}

TEST_F(X11AppDelegate, AnEntryAppAndAnAppWithoutOneKeepTheOrderTheyWereDraggedIntoAcrossARestart) {
    client({"xterm", "-title", "tav-order-term", "-geometry", "40x10+100+100"});
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& a : desk_->workspace().runningApplications())
            if (a.bundleID == "debian-xterm") return true;
        return false;
    }));
    client({"xclock", "-geometry", "120x120+600+100"});
    startApp();
    const std::vector<std::optional<std::string>> launched{"debian-xterm", "wmclass:XClock"};
    ASSERT_TRUE(waitUntil([&] { return openIDs(0) == launched; })) << "the left bar holds " << openIDsText(0);

    // xterm dragged past xclock, as a person drags it.
    DockPanel& panel = *bar(0)->panel;
    const int first = panel.model().pinnedSlotCount();
    const Point from = panel.slotCenterOnScreen(first);
    // While an open app is dragged on a bar with nothing pinned, an empty pinned spot opens at its
    // start and moves the others one place on: past xclock is two places on.
    const double pitch = panel.model().iconSize() + 8;
    drag(panel, from, {from.x + 2 * pitch + 10, from.y});
    const std::vector<std::optional<std::string>> dragged{"wmclass:XClock", "debian-xterm"};
    ASSERT_TRUE(waitUntil([&] { return openIDs(0) == dragged; })) << [&] {
        std::string shown = openIDsText(0);
        for (const auto& id : app_->barController().openOrderStore().order(bar(0)->panel->barKey))
            shown += "stored:" + id + " ";
        return shown + "from " + std::to_string(from.x) + "," + std::to_string(from.y) + " frame " +
               std::to_string(panel.frame().x) + "," + std::to_string(panel.frame().y) + " " +
               std::to_string(panel.frame().width);
    }();
    const auto key = bar(0)->panel->barKey;
    ASSERT_TRUE(key);
    EXPECT_EQ(app_->barController().openOrderStore().order(key),
              (std::vector<std::string>{"wmclass:XClock", "debian-xterm"}));

    stopApp();
    startApp();
    EXPECT_TRUE(waitUntil([&] { return openIDs(0) == dragged; }))
        << "after the restart the left bar holds " << openIDs(0).size() << " apps";
}

TEST_F(X11AppDelegate, APinnedXtermShowsItsRunningDotWhereItsWindowIsAlsoInItsGroup) {
    // One xterm on each monitor, the one on the right started first: one app, known by that process.
    const pid_t right = client({"xterm", "-title", "tav-dot-right", "-geometry", "40x10+1500+100"});
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& a : desk_->workspace().runningApplications())
            if (a.bundleID == "debian-xterm") return true;
        return false;
    }));
    client({"xterm", "-title", "tav-dot-left", "-geometry", "40x10+100+100"});
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bar(0) && bar(0)->panel->barKey; }));
    const auto key = bar(0)->panel->barKey;
    auto& pinned = app_->barController().pinnedStore();
    ASSERT_TRUE(pinned.pin(std::string("debian-xterm"), entries + "debian-xterm.desktop", key));
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = model(0)->pinned();
        return p.size() == 1 && p[0].showsDot;
    })) << "the pinned xterm has no running dot";
    // The left bar's dot is the app's, whose window on this display is the left xterm's.
    EXPECT_EQ(model(0)->pinned()[0].pid, app_->root().desktop().workspace().runningApplication(right)->pid);
    EXPECT_EQ(model(0)->pinned()[0].name, "XTerm");

    // In a group with another app, the member and its row in the group's list keep the dot.
    ASSERT_TRUE(pinned.pin(std::string("l3afpad"), entries + "l3afpad.desktop", key));
    ASSERT_TRUE(pinned.group("l3afpad", "debian-xterm", key));
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = model(0)->pinned();
        return p.size() == 1 && p[0].groupID.has_value();
    }));
    const PinnedBarApp tile = model(0)->pinned()[0];
    EXPECT_TRUE(tile.showsDot);
    ASSERT_EQ(tile.members.size(), 2u);
    EXPECT_TRUE(tile.members[0].showsDot);
    EXPECT_FALSE(tile.members[1].showsDot);
    DockPanel& panel = *bar(0)->panel;
    const auto list = panel.listProvider(panel, BarListKind::group(tile.bundleID));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->items[0].title, "XTerm");
    EXPECT_TRUE(list->items[0].showsDot);
    EXPECT_FALSE(list->items[1].showsDot);
}

TEST_F(X11AppDelegate, ABarDraggedToANewPlaceShowsThereInTheSettingsPositionRows) {
    client({"xterm", "-title", "tav-pos-term", "-geometry", "40x10+100+100"});
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bar(0) && !model(0)->apps().empty(); }));
    app_->openSettings();
    SettingsModel* settings = app_->settingsModel();
    ASSERT_TRUE(settings);
    Bar& moved = *bar(0);
    const uint32_t display = moved.panel->displayID();
    auto row = [&]() -> std::optional<SettingsModel::DisplayRow> {
        for (const auto& r : settings->displays())
            if (r.id == display) return r;
        return std::nullopt;
    };
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->position.edge, BarEdge::bottom);
    // The person takes the bar by its empty end and drags it to the top right of its monitor, the
    // button held down all the while.
    const Rect f = moved.panel->frame();
    const Point grip{f.maxX() - 3, f.midY()};
    ASSERT_EQ(
        Session::get().run({"xdotool", "mousemove", std::to_string(std::lround(grip.x)),
                            std::to_string(Session::monitorHeight - std::lround(grip.y)), "mousedown", "1"}),
        0);
    drag(*moved.panel, grip, {Session::monitorWidth - f.width / 2 - 40, Session::monitorHeight - 60.0});
    ASSERT_EQ(Session::get().run({"xdotool", "mouseup", "1"}), 0);
    const SnapPosition topEnd{BarEdge::top, BarSpot::end};
    EXPECT_TRUE(waitUntil([&] { return row() && row()->position == topEnd; }))
        << "the Position row still says " << (row() ? row()->position.storageText() : "nothing");
    EXPECT_TRUE(row()->canReset);
    EXPECT_EQ(app_->positionStore().snap(moved.panel->displayUUID()), topEnd);
}

TEST_F(X11AppDelegate, AppsToIncludeLeavesOutAppsNoTaskbarListsUntilAllAreAskedButNotThoseMenusHide) {
    // Three xterms, each an app of its own: one as any, one whose entry keeps it out of the menus
    // (a taskbar still lists its window: a normal app), and one whose window asks taskbars to leave
    // it out.
    const auto xterm = [&](const std::string& name, int left) {
        std::vector<std::string> argv = Session::xtermOfItsOwn(name);
        argv.insert(argv.end(), {"-title", name, "-geometry", "30x8+" + std::to_string(left) + "+100"});
        client(argv);
        uint32_t id = 0;
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& [wid, c] : desk_->state().clients)
                if (c.title == name && c.viewable) id = wid;
            return id != 0;
        }));
        return id;
    };
    const uint32_t plain = xterm("tav-scope-plain", 60);
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
    const std::filesystem::path hiddenEntry = folder / "tavtavscopehidden.desktop";
    xterm("tav-scope-hidden", 360);
    std::ofstream(hiddenEntry, std::ios::app) << "NoDisplay=true\n";
    const uint32_t skipped = xterm("tav-scope-skipped", 660);
    ASSERT_TRUE(X11Test::askUntil({"wmctrl", "-i", "-r", std::to_string(skipped), "-b", "add,skip_taskbar"},
                                  [&] { return hasState(skipped, X11::Atom::netWMStateSkipTaskbar); },
                                  {"_NET_CLIENT_LIST"}));
    startApp();
    using Ids = std::vector<std::optional<std::string>>;
    const auto holds = [&](std::vector<std::string> want) {
        Ids ids = openIDs(0);
        std::sort(ids.begin(), ids.end());
        std::sort(want.begin(), want.end());
        return ids == Ids(want.begin(), want.end());
    };
    EXPECT_TRUE(waitUntil([&] {
        return holds({"tavtavscopeplain", "tavtavscopehidden"});
    })) << openIDsText(0);

    app_->openSettings();
    SettingsModel* settings = app_->settingsModel();
    ASSERT_TRUE(settings);
    settings->appScope = SettingsModel::AppScope::allWithWindows;
    EXPECT_TRUE(waitUntil([&] {
        return holds({"tavtavscopeplain", "tavtavscopehidden", "tavtavscopeskipped"});
    })) << openIDsText(0);

    // The icon of the app no taskbar lists brings its window forward like any other.
    activate(plain);
    DockPanel& panel = *bar(0)->panel;
    const auto& apps = panel.model().apps();
    const auto at = std::find_if(apps.begin(), apps.end(),
                                 [](const BarApp& a) { return a.bundleID == "tavtavscopeskipped"; });
    ASSERT_NE(at, apps.end());
    const Point icon = panel.slotCenterOnScreen(panel.model().pinnedSlotCount() + int(at - apps.begin()));
    mouse(panel, QEvent::MouseButtonPress, icon, Qt::LeftButton);
    mouse(panel, QEvent::MouseButtonRelease, icon, Qt::NoButton);
    EXPECT_TRUE(waitUntil([&] { return desk_->state().activeWindow == skipped; }));

    settings->appScope = SettingsModel::AppScope::normalOnly;
    EXPECT_TRUE(waitUntil([&] {
        return holds({"tavtavscopeplain", "tavtavscopehidden"});
    })) << openIDsText(0);
    std::filesystem::remove(hiddenEntry);
}

namespace {

/// Answers the next file dialog as a person would: notes where it starts and what it offers, then
/// chooses `path` and accepts. Runs from inside the dialog's own modal loop.
struct DialogAnswer {
    std::string startedIn;
    QStringList filters;
    void answerNext(const QString& path) {
        QTimer::singleShot(0, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                answerNext(path); // not open yet: look again on the next turn
                return;
            }
            startedIn = dialog->directory().absolutePath().toStdString();
            filters = dialog->nameFilters();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
};

} // namespace

TEST_F(X11AppDelegate, AHiddenAppKeepsItsIconWhenTheProcessItBeganWithEnds) {
    // Two xterms, one app of two processes, the first started first.
    const pid_t first = xterm("tav-hidden-first", 100);
    ASSERT_TRUE(waitUntil([&] { return shows("tav-hidden-first"); }));
    xterm("tav-hidden-second", 500);
    startApp();
    ASSERT_TRUE(waitUntil([&] {
        const auto a = appWorkspace().runningApplication(first);
        return a && openSlot(0, "debian-xterm") >= 0 && shows("tav-hidden-first") &&
               shows("tav-hidden-second");
    })) << "the left bar holds "
        << openIDsText(0);

    // Hidden from its icon's menu: both windows go, the icon stays, marked hidden.
    pickFromMenu("debian-xterm", "Hide");
    ASSERT_TRUE(waitUntil([&] {
        const BarApp* xt = openApp(0, "debian-xterm");
        return xt && xt->isHidden && !shows("tav-hidden-first") && !shows("tav-hidden-second");
    }));

    // The process it began with ends. Once a later look has put another app on the bar, the hidden
    // app's icon is still there, still hidden.
    end(first);
    ASSERT_TRUE(waitUntil([&] { return !appWorkspace().runningApplication(first); }));
    client({"xclock", "-geometry", "120x120+900+100"});
    ASSERT_TRUE(waitUntil([&] { return openSlot(0, "wmclass:XClock") >= 0; }))
        << "the left bar holds " << openIDsText(0);
    const BarApp* xt = openApp(0, "debian-xterm");
    ASSERT_TRUE(xt) << "the left bar holds " << openIDsText(0);
    EXPECT_TRUE(xt->isHidden);
    EXPECT_FALSE(shows("tav-hidden-second"));

    // "Show" from that icon brings the window left back.
    pickFromMenu("debian-xterm", "Show");
    EXPECT_TRUE(waitUntil([&] { return shows("tav-hidden-second"); }));
}

TEST_F(X11AppDelegate, TheProcessAnAppBeganWithEndingIsNoLaunchOfARecentApp) {
    // Two xterms open before the app starts, the first started first, and nothing launched since.
    const pid_t first = xterm("tav-recent-first", 100);
    ASSERT_TRUE(waitUntil([&] { return shows("tav-recent-first"); }));
    xterm("tav-recent-second", 500);
    ASSERT_TRUE(waitUntil([&] { return shows("tav-recent-first") && shows("tav-recent-second"); }));
    startApp();
    ASSERT_TRUE(waitUntil([&] { return openSlot(0, "debian-xterm") >= 0; }));
    const auto stored = [&] { return RecentAppsStore::load(*app_->root().defaults().standard()); };
    ASSERT_TRUE(stored().empty());

    // The first xterm ends; a look later (xclock, which has no entry, is no recent app), nothing was
    // recorded: XTerm runs on and launched nothing.
    end(first);
    ASSERT_TRUE(waitUntil([&] { return !appWorkspace().runningApplication(first); }));
    client({"xclock", "-geometry", "120x120+900+100"});
    ASSERT_TRUE(waitUntil([&] { return openSlot(0, "wmclass:XClock") >= 0; }));
    EXPECT_TRUE(stored().empty()) << stored().front().bundleID << " was recorded as launched";
    EXPECT_GE(openSlot(0, "debian-xterm"), 0);
}

TEST_F(X11AppDelegate, QuitFromTheIconsMenuEndsEveryProcessThoughTheFirstEndedMeanwhile) {
    // Four xterms, one app, started one after another.
    std::vector<pid_t> xterms;
    for (int i = 0; i < 4; ++i) {
        xterms.push_back(xterm("tav-quit-" + std::to_string(i), 60 + 240 * i));
        ASSERT_TRUE(waitUntil([&] { return shows("tav-quit-" + std::to_string(i)); }));
    }
    startApp();
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (!shows("tav-quit-" + std::to_string(i))) return false;
        return openSlot(0, "debian-xterm") >= 0;
    }));

    // While its menu is open, the first one ends (a menu runs the loop, as the real one does); then
    // "Quit" is picked.
    auto& menus = static_cast<Sim::ScriptedMenuPresenter&>(app_->root().menuPresenter());
    std::optional<bool> ended;
    menus.onShow = [&](const MenuSpec&) {
        if (ended) return;
        end(xterms[0]);
        ended = waitUntil([&] { return !appWorkspace().runningApplication(xterms[0]); });
    };
    pickFromMenu("debian-xterm", "Quit");
    ASSERT_EQ(ended, true);
    std::vector<pid_t> running(xterms.begin() + 1, xterms.end());
    const auto gone = [](pid_t p) {
        // Reaped now, or reaped before (a process ended by a signal has no exit status to give).
        return Session::get().waitForExit(p, std::chrono::milliseconds(0)) >= 0 || ::kill(p, 0) != 0;
    };
    EXPECT_TRUE(waitUntil([&] {
        std::erase_if(running, gone);
        return running.empty();
    })) << running.size()
        << " of the three xterms left run on";
    // Those still running are stopped when the test ends.
    for (pid_t p : xterms)
        if (std::find(running.begin(), running.end(), p) == running.end()) std::erase(clients_, p);
}

TEST_F(X11AppDelegate, SettingsPinsADesktopEntryPickedOrDroppedAndRefusesOneFromElsewhere) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return bar(0) && bar(0)->panel->barKey; }));
    app_->openSettings();
    SettingsModel& settings = *app_->settingsModel();
    settings.selectedBarKey = bar(0)->panel->barKey;
    ASSERT_EQ(settings.selectedBarKey(), bar(0)->panel->barKey);

    // "Add App…": the picker starts among the installed apps and offers desktop entries.
    DialogAnswer dialog;
    dialog.answerNext(QString::fromStdString(entries + "debian-xterm.desktop"));
    settings.addPinnedApps();
    EXPECT_EQ(dialog.startedIn, "/usr/share/applications");
    EXPECT_EQ(dialog.filters, QStringList{"Applications (*.desktop)"});
    ASSERT_EQ(settings.pinnedRows().size(), 1u);
    EXPECT_EQ(settings.pinnedRows()[0].bundleID, "debian-xterm");
    EXPECT_EQ(settings.pinnedRows()[0].name, "XTerm");
    EXPECT_TRUE(settings.pinnedRows()[0].found);
    ASSERT_TRUE(waitUntil([&] { return model(0)->pinned().size() == 1; }));
    EXPECT_EQ(model(0)->pinned()[0].name, "XTerm");

    // Dropped on the Bar pane: an entry of the applications folder is pinned too.
    auto* window = app_->settingsWindowController();
    ASSERT_TRUE(window);
    window->show(::SettingsPane::bar);
    SettingsView* pane = window->hosting();
    ASSERT_TRUE(pane);
    auto drop = [&](const std::string& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &dropped);
        return true;
    };
    ASSERT_TRUE(drop(entries + "org.xfce.mousepad.desktop"));
    ASSERT_EQ(settings.pinnedRows().size(), 2u);
    EXPECT_EQ(settings.pinnedRows()[1].name, "Mousepad");
    EXPECT_FALSE(drop("/usr/bin/xterm")) << "only desktop entries are taken";

    // An entry from anywhere else is refused, and the person is told why.
    const TestSupport::TempDir elsewhere;
    const std::string stray = (elsewhere / "stray.desktop").string();
    std::ofstream(stray) << "[Desktop Entry]\nType=Application\nName=Stray\nExec=xterm\n";
    auto& alerts = static_cast<Sim::ScriptedAlertPresenter&>(app_->root().alertPresenter());
    const size_t before = alerts.shown().size();
    ASSERT_TRUE(drop(stray));
    EXPECT_EQ(settings.pinnedRows().size(), 2u);
    ASSERT_EQ(alerts.shown().size(), before + 1);
    // Worded for this desktop, whose app folders are not named "Applications".
    EXPECT_EQ(alerts.shown().back().message, "Please choose an app from an applications folder.");

    // The Shortcuts editor's "Add App…" picks the same way and names the row as its entry does.
    settings.bars().shortcutStore().set({});
    dialog.answerNext(QString::fromStdString(entries + "galculator.desktop"));
    settings.pickShortcutApp();
    EXPECT_EQ(dialog.startedIn, "/usr/share/applications");
    EXPECT_EQ(dialog.filters, QStringList{"Applications (*.desktop)"});
    ASSERT_EQ(settings.shortcutRows().size(), 1u);
    EXPECT_EQ(settings.shortcutRows()[0].title, "Galculator");
    // The quick folder "Applications" is where the installed apps are.
    const auto quick = settings.quickFolders();
    ASSERT_EQ(quick.size(), 4u);
    EXPECT_EQ(quick[3].title, "Applications");
    EXPECT_EQ(quick[3].path, "/usr/share/applications");
}

TEST_F(X11AppDelegate, AFrenchDesktopsDownloadsItemListsItsFolderAndTheQuickButtonsAddItsFolders) {
    namespace fs = std::filesystem;
    const TestSupport::TempDir dir;
    TestSupport::ScopedEnv home("HOME", (dir / "home").c_str());
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    const fs::path downloads = dir / "home/Téléchargements", desktop = dir / "home/Bureau";
    fs::create_directories(dir / "config");
    fs::create_directories(downloads);
    fs::create_directories(desktop);
    std::ofstream(downloads / "facture.pdf") << "%PDF-1.4\n";
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                                    "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
    startApp({{std::string(Preferences::Keys::showDownloads), PlistValue(true)}});

    // The Downloads item is the folder the desktop names, and its list shows what is in it.
    ASSERT_TRUE(waitUntil([&] { return showsFolder(0, downloads.string()); }));
    DockPanel& panel = *bar(0)->panel;
    const auto kind = BarListKind::folder(downloads.string());
    panel.showList(kind);
    const auto titles = [&] { return listTitles(panel); };
    ASSERT_TRUE(waitUntil([&] {
        panel.showList(kind);
        return !titles().empty() && titles().front() == "facture.pdf";
    })) << (titles().empty() ? "no rows" : titles().front());

    // Settings' quick buttons add the same folders, found where they are.
    app_->openSettings();
    SettingsModel& settings = *app_->settingsModel();
    const auto quick = settings.quickFolders();
    ASSERT_EQ(quick.size(), 4u);
    EXPECT_EQ(quick[0].path, downloads.string());
    EXPECT_EQ(quick[2].path, desktop.string());
    auto* window = app_->settingsWindowController();
    ASSERT_TRUE(window);
    window->show(::SettingsPane::bar);
    QPushButton* button = nullptr;
    for (auto* b : window->hosting()->findChildren<QPushButton*>("quickFolder"))
        if (b->text() == "Desktop") button = b;
    ASSERT_TRUE(button);
    button->click();
    const auto rows = settings.folderRows();
    const auto added = std::find_if(rows.begin(), rows.end(), [&](const SettingsModel::FolderRow& r) {
        return r.path == desktop.string();
    });
    ASSERT_NE(added, rows.end());
    EXPECT_TRUE(added->exists) << "not the \"Not found\" row of a missing ~/Desktop";
    EXPECT_EQ(added->name, "Bureau");
}

} // namespace X11AppDelegateTestFile

namespace X11AppDelegateTestFile {

TEST_F(X11AppDelegate, AnAppWhoseEntryNamesNoIconFoundShowsItsWindowsOwnIcon) {
    // An xterm with an entry of its own that names no icon, whose window carries a picture.
    const auto argv = Session::xtermOfItsOwn("Tav Icon Term");
    client({argv[0], argv[1], argv[2], "-geometry", "40x10+120+120"});
    std::string found;
    ASSERT_TRUE(waitUntil([&] {
        found.clear();
        return Session::get().run({"xdotool", "search", "--class", argv[2]}, &found) == 0 && !found.empty();
    }));
    const std::string window = found.substr(0, found.find('\n'));
    std::string picture = "4,4";
    for (int i = 0; i < 16; ++i)
        picture += ",4280336448"; // 0xff20c040, opaque green
    ASSERT_EQ(Session::get().run(
                  {"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "-set", "_NET_WM_ICON", picture}),
              0);
    startApp();
    std::string id = argv[2];
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    Platform::ImageRef icon;
    ASSERT_TRUE(waitUntil([&] {
        if (const BarModel* m = model(0))
            for (const auto& a : m->apps())
                if (a.bundleID == id) icon = a.icon;
        return icon != nullptr;
    })) << openIDsText(0);
    const QColor got = meanColour(qimage(*icon));
    EXPECT_NEAR(got.red(), 0x20, 16);
    EXPECT_NEAR(got.green(), 0xc0, 16);
    EXPECT_NEAR(got.blue(), 0x40, 16);
}

TEST_F(X11AppDelegate, AListOfAnApplicationsFolderShowsItsAppsAsAppsAndAPickStartsOne) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(folder);
    std::ofstream(folder / "tav-listed.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tav Listed\nExec=xterm -title tav-from-the-list\n";
    std::ofstream(folder / "tav-nodisplay.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tav NoDisplay\nExec=xterm\nNoDisplay=true\n";
    std::ofstream(folder / "tav-hidden.desktop")
        << "[Desktop Entry]\nType=Application\nName=Tav Hidden\nExec=xterm\nHidden=true\n";
    std::ofstream(folder / "mimeinfo.cache") << "[MIME Cache]\n";
    startApp({{std::string(Preferences::Keys::showDownloads), PlistValue(false)}});
    ASSERT_TRUE(waitUntil([&] { return bar(0) != nullptr; }));
    app_->openSettings();
    SettingsModel& settings = *app_->settingsModel();
    settings.bars().folderStore().add(folder.string(), settings.folderScope());
    ASSERT_TRUE(waitUntil([&] { return showsFolder(0, folder.string()); }));
    DockPanel& panel = *bar(0)->panel;
    const auto kind = BarListKind::folder(folder.string());
    // The folder is the session's own, where other tests of this process may have left entries too.
    const auto ours = [&] {
        std::vector<std::string> out;
        for (const auto& title : listTitles(panel))
            if (title == "Tav Listed" || title == "Tav NoDisplay" || title == "Tav Hidden")
                out.push_back(title);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] {
        panel.showList(kind);
        return !ours().empty();
    }));
    EXPECT_EQ(ours(), std::vector<std::string>{"Tav Listed"})
        << "by its name, the entries that ask to be left out left out";
    const auto rows = listTitles(panel);
    const auto row = std::find(rows.begin(), rows.end(), "Tav Listed");
    ASSERT_NE(row, rows.end());
    panel.onListPicked(panel, kind, static_cast<int>(row - rows.begin()));
    std::optional<RunningApp> started;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& a : app_->root().desktop().workspace().runningApplications())
            if (a.bundleID == std::string("tav-listed")) started = a;
        return started.has_value();
    }));
    // Its processes, to stop at the end: the workspace names the app by its key, which no process has.
    for (const auto& a : appDesktop_->apps())
        if (a.pid == started->pid) ours_.insert(ours_.end(), a.processes.begin(), a.processes.end());
    EXPECT_FALSE(ours_.empty());
    EXPECT_EQ(started->bundlePath, (folder / "tav-listed.desktop").string());
}

} // namespace X11AppDelegateTestFile

namespace X11AppDelegateTestFile {

TEST_F(X11AppDelegate, AStartWithFourFoldersOfFilesOnTheBarReadsEveryOne) {
    // Each folder of the bar is read on the pool at the start, all at once, and every row's icon is
    // drawn from the icon theme's files there.
    namespace fs = std::filesystem;
    const TestSupport::TempDir dir;
    std::vector<std::string> folders;
    for (const char* name : {"Downloads", "Desktop", "Documents"}) {
        const fs::path folder = dir / name;
        fs::create_directories(folder / "Invoices");
        // Fewer than the twenty a list holds, so that each shows them all.
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            std::ofstream(folder / ("report-" + n + ".pdf")) << "%PDF-1.4\n";
            std::ofstream(folder / ("notes-" + n + ".txt")) << "words\n";
            std::ofstream(folder / ("page-" + n + ".html")) << "<html></html>\n";
            std::ofstream(folder / ("data-" + n + ".json")) << "{}\n";
            std::ofstream(folder / ("term-" + n + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Term\nExec=xterm\nIcon=utilities-terminal\n";
        }
        std::ofstream(folder / "last.txt") << "the last one written\n";
        folders.push_back(folder.string());
    }
    if (fs::is_directory("/usr/share/applications")) folders.push_back("/usr/share/applications");
    PlistValue::Array shared;
    for (const auto& f : folders)
        shared.emplace_back(PlistValue::Dictionary{{"path", f}});
    const std::map<std::string, PlistValue> settings{
        {"barFolders", PlistValue(PlistValue::Dictionary{{"shared", shared}})},
        {std::string(Preferences::Keys::showDownloads), PlistValue(false)}};
    // A few starts in a row, as a person's logins are: the reads race each other anew each time.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        startApp(settings);
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(folders.begin(), folders.end(),
                               [&](const auto& f) { return showsFolder(0, f); });
        }));
        DockPanel& panel = *bar(0)->panel;
        for (const auto& folder : folders) {
            const auto kind = BarListKind::folder(folder);
            std::vector<std::string> titles;
            const bool ours = folder.rfind(dir.path().string(), 0) == 0;
            EXPECT_TRUE(waitUntil([&] {
                panel.showList(kind);
                titles = listTitles(panel);
                // Read: the rows are the folder's, not "Loading…".
                return titles.size() > 1 &&
                       (!ours || std::find(titles.begin(), titles.end(), "last.txt") != titles.end());
            })) << folder
                << ": " << (titles.empty() ? "no rows" : titles.front());
        }
        stopApp();
    }
}

} // namespace X11AppDelegateTestFile
