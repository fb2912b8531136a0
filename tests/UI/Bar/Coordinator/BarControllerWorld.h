#pragma once
// The bar coordinator on a simulated desktop: two displays side by side (the main one, 1440×900, holds
// the Dock at the bottom; a 1920×1080 one at the right), two desktops on the main display, a desktop
// and a full-screen Space on the side one, a few installed apps; every store over one in-memory domain,
// time on the virtual clock.
#include <memory>
#include <string>

#include "Engine/Actions/OperatingModePolicy.h"
#include "Engine/Rules/RecentAppsStore.h"
#include "Engine/Sensing/ChangeMonitor.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/Support/Animator.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Platform/SystemLocations.h"
#include "Settings/BarPositionStore.h"
#include "Settings/ClickRecordStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Content/BarContentBuilder.h"
#include "UI/Bar/Content/RealBarContentSource.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Coordinator/BarControllerProbe.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"
#include "UI/Bar/Placement/BarPlacement.h"

namespace BarControllerWorld {

inline constexpr uint32_t mainDisplay = 1, sideDisplay = 2;
inline constexpr int64_t mainDesk1 = 11, mainDesk2 = 12, sideDesk = 21, sideFullScreen = 22;
inline constexpr int32_t notesPID = 100, mailPID = 200, ownPID = 7;
inline const std::string mainUUID = "AAAAAAAA-0000-0000-0000-000000000001";
inline const std::string sideUUID = "BBBBBBBB-0000-0000-0000-000000000002";
inline const std::string trash = "/home/u/.local/share/Trash/files";

inline Platform::Sim::SimApp app(int32_t pid, const std::string& bundleID, const std::string& name) {
    Platform::Sim::SimApp a;
    a.pid = pid;
    a.bundleID = bundleID;
    a.bundlePath = "/Applications/" + name + ".app";
    a.name = name;
    a.launchDate = 1000 + pid;
    return a;
}

inline Platform::Sim::SimWindow window(uint32_t id, int32_t pid, Rect frame, int64_t space,
                                       std::optional<std::string> title = std::string("Doc")) {
    Platform::Sim::SimWindow w;
    w.id = id;
    w.pid = pid;
    w.frame = frame;
    w.space = space;
    w.title = std::move(title);
    return w;
}

inline Platform::Sim::SimWorld world() {
    using namespace Platform::Sim;
    SimWorld w;
    SimDisplay main;
    main.id = mainDisplay;
    main.uuid = mainUUID;
    main.name = "Built-in";
    main.bounds = Rect{0, 0, 1440, 900};
    main.spacesIdentifier = main.uuid;
    main.spaces = {{mainDesk1, "", 0}, {mainDesk2, "desk-two", 0}};
    main.currentSpace = mainDesk1;
    SimDisplay side;
    side.id = sideDisplay;
    side.uuid = sideUUID;
    side.name = "Studio";
    side.bounds = Rect{1440, 0, 1920, 1080};
    side.spacesIdentifier = side.uuid;
    side.spaces = {{sideDesk, "", 0}, {sideFullScreen, "fs-one", 4}};
    side.currentSpace = sideDesk;
    w.displays = {main, side};
    w.apps = {app(notesPID, "com.example.notes", "Notes"), app(mailPID, "com.example.mail", "Mail")};
    w.windows = {window(1001, notesPID, Rect{100, 100, 600, 400}, mainDesk1),
                 window(2001, mailPID, Rect{1600, 100, 600, 400}, sideDesk)};
    w.zOrder = {1001, 2001};
    w.frontmost = notesPID;
    w.ownPID = ownPID;
    w.dock.present = true;
    w.dock.pid = 50;
    w.dock.display = mainDisplay;
    w.dock.orientation = "bottom";
    w.screenRecordingGranted = true;
    return w;
}

/// The simulated desktop, except that with `hang` set, window-title reads wait for the element's
/// messaging time-out (6 s unless one was set), as a hanging app's windows do.
class TitleHangingDesktop final : public Platform::Desktop {
  public:
    class AX final : public Platform::Accessibility {
      public:
        AX(Platform::Accessibility& inner, Platform::VirtualClock& clock, const bool& hang)
            : inner_(inner), clock_(clock), hang_(hang) {}
        bool isProcessTrusted() const override { return inner_.isProcessTrusted(); }
        Platform::AXElement applicationElement(int32_t pid) override {
            return inner_.applicationElement(pid);
        }
        Platform::AXError setMessagingTimeout(const Platform::AXElement& e, double s) override {
            timeouts_[e] = s;
            return inner_.setMessagingTimeout(e, s);
        }
        Platform::AXResult copyAttribute(const Platform::AXElement& e, const std::string& a) override {
            if (hang_ && a == "AXTitle" && e != inner_.applicationElement(e.pid)) {
                ++hungReads;
                auto it = timeouts_.find(e);
                clock_.advance(it == timeouts_.end() ? 6.0 : it->second);
                return {Platform::AXError::cannotComplete, {}};
            }
            return inner_.copyAttribute(e, a);
        }
        Platform::AXMultiResult copyAttributes(const Platform::AXElement& e,
                                               const std::vector<std::string>& a, bool stop) override {
            return inner_.copyAttributes(e, a, stop);
        }
        Platform::AXError setAttribute(const Platform::AXElement& e, const std::string& a,
                                       const Platform::AXValue& v) override {
            return inner_.setAttribute(e, a, v);
        }
        Platform::AXError performAction(const Platform::AXElement& e, const std::string& a) override {
            return inner_.performAction(e, a);
        }
        bool hasWindowIDLookup() const override { return inner_.hasWindowIDLookup(); }
        Platform::AXWindowIDResult windowID(const Platform::AXElement& e) override {
            return inner_.windowID(e);
        }
        /// Title reads that waited.
        int hungReads = 0;
        Platform::AXObserverResult createObserver(int32_t pid, Platform::AXObserver::Callback cb) override {
            return inner_.createObserver(pid, std::move(cb));
        }

      private:
        Platform::Accessibility& inner_;
        Platform::VirtualClock& clock_;
        const bool& hang_;
        std::unordered_map<Platform::AXElement, double, Platform::AXElementHash> timeouts_;
    };

    TitleHangingDesktop(Platform::Sim::SimDesktop& inner, Platform::VirtualClock& clock, const bool& hang)
        : inner_(inner), ax_(inner.accessibility(), clock, hang) {}
    Platform::Screens& screens() override { return inner_.screens(); }
    Platform::WindowServer& windowServer() override { return inner_.windowServer(); }
    Platform::Workspace& workspace() override { return inner_.workspace(); }
    Platform::Accessibility& accessibility() override { return ax_; }
    Platform::ProcessExitWatcher& processExitWatcher() override { return inner_.processExitWatcher(); }
    std::shared_ptr<const Platform::Defaults> foreignDefaults(const std::string& d) override {
        return inner_.foreignDefaults(d);
    }
    Platform::AppBundles& appBundles() override { return inner_.appBundles(); }
    Platform::HotKeys& hotKeys() override { return inner_.hotKeys(); }
    Platform::RecentDocuments& recentDocuments() override { return inner_.recentDocuments(); }
    Platform::ScreenCapture& screenCapture() override { return inner_.screenCapture(); }
    Platform::PanelHost& panelHost() override { return inner_.panelHost(); }
    Platform::Pointer& pointer() override { return inner_.pointer(); }
    Platform::FileSystem& fileSystem() override { return inner_.fileSystem(); }
    Platform::FolderWatcher& folderWatcher() override { return inner_.folderWatcher(); }
    Platform::TrashEmptier& trashEmptier() override { return inner_.trashEmptier(); }
    Platform::ToolRunner& toolRunner() override { return inner_.toolRunner(); }
    Platform::NotificationCenter& systemEvents() override { return inner_.systemEvents(); }
    Platform::NotificationCenter& distributedNotifications() override {
        return inner_.distributedNotifications();
    }
    std::string backendName() const override { return "sim"; }
    int hungTitleReads() const { return ax_.hungReads; }

  private:
    Platform::Sim::SimDesktop& inner_;
    AX ax_;
};

/// The whole graph of one test; `start()` starts the real bars.
struct World {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    bool titlesHang = false;
    TitleHangingDesktop desktop{*desk, clock, titlesHang};
    /// The world's files: the Trash, folders and app bundles the bars see.
    Platform::SimFileSystem& files = desk->fileSystem();
    Platform::SimSystemIcons icons;
    Platform::Animator animator{loop, clock};
    Platform::NotificationCenter center{&loop};
    /// Context menus and alerts, answered by title as a person would.
    Platform::Sim::ScriptedMenuPresenter menus;
    Platform::Sim::ScriptedAlertPresenter alerts;
    std::shared_ptr<Platform::MemoryDefaults> defaults = std::make_shared<Platform::MemoryDefaults>("test");
    Preferences preferences{defaults};
    BarPositionStore positions{defaults, &center};
    std::unique_ptr<ClickRecordStore> clicks;
    std::unique_ptr<RecentAppsStore> recents;
    PinnedAppsStore pinned{defaults, center, std::string("com.tavrelin.app")};
    std::unique_ptr<BarController> controller;
    OperatingModePolicy::SharedGate mode;
    /// What the services say the empty bars' text measures.
    double emptyTextWidth = 0;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        // The home of the world's user: the Trash the file system moves items to is the bars' Trash.
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome("/home/u", "", "/Applications/Tavrelin.app"));
        // Normal mode: trusted, no mode chosen.
        Platform::Sim::SimDesktop* d = desk.get();
        mode = std::make_shared<const OperatingModePolicy::Gate>(
            [] { return std::nullopt; }, [d] { return d->accessibility().isProcessTrusted(); });
        files.addFolder(trash);
        for (const auto& a : desk->world().apps)
            if (a.bundlePath) files.addFolder(*a.bundlePath);
        // Settled pinned lists: the one-time migration of older lists has nothing to do here.
        defaults->set(PinnedAppsStore::migratedKey, true);
        clicks = std::make_unique<ClickRecordStore>(desk->workspace());
        recents = std::make_unique<RecentAppsStore>(defaults, std::string("com.tavrelin.app"),
                                                    desk->workspace(), files, clock);
        controller = std::make_unique<BarController>(
            services(), BarStores{positions, preferences, *clicks, *recents, pinned},
            std::make_unique<RealBarContentSource>());
    }
    ~World() {
        controller.reset();
        Platform::SystemLocations::install(std::nullopt);
    }

    BarController::Services services() {
        BarController::Services s;
        s.loop = &loop;
        s.clock = &clock;
        s.desktop = &desktop;
        s.fileSystem = &files;
        s.panels = &desk->panelHost();
        s.pointer = &desk->pointer();
        s.animator = &animator;
        s.menus = &menus;
        s.alerts = &alerts;
        s.icons = &icons;
        s.notifications = &center;
        s.trashFolder = trash;
        s.home = "/home/u";
        s.mode = mode;
        s.emptyTextWidth = [this] { return emptyTextWidth; };
        return s;
    }

    /// Starts the bars and lets the first look settle.
    void start() {
        controller->start();
        settle();
    }
    /// Runs what is due now and what it posts.
    void settle() { loop.advance(0); }
    void advance(double seconds) { loop.advance(seconds); }

    const std::vector<std::shared_ptr<Bar>>& bars(uint32_t display) { return controller->bars().on(display); }
    /// The bar on the desktop the display shows now.
    Bar* activeBar(uint32_t display) {
        for (auto& b : controller->bars().on(display))
            if (b->panel->isOnActiveDesktop()) return b.get();
        return nullptr;
    }
    /// The slot of a running app on the display's active bar; -1 when it has none.
    int openSlot(uint32_t display, int32_t pid) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const BarModel& m = b->panel->model();
        for (std::size_t i = 0; i < m.apps().size(); ++i)
            if (m.apps()[i].pid == pid) return m.pinnedSlotCount() + static_cast<int>(i);
        return -1;
    }
    /// The slot of a pinned item (app or group) by its bundle id; -1 when the bar has none.
    int pinnedSlot(uint32_t display, const std::string& bundleID) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const auto& pinned = b->panel->model().pinned();
        for (std::size_t i = 0; i < pinned.size(); ++i)
            if (pinned[i].bundleID == bundleID) return static_cast<int>(i);
        return -1;
    }
    /// The slot of a tail accessory; -1 when the bar has none.
    int tailSlot(uint32_t display, const BarAccessory& accessory) {
        Bar* b = activeBar(display);
        if (!b) return -1;
        const BarModel& m = b->panel->model();
        const auto tail = m.tailItems();
        for (std::size_t i = 0; i < tail.size(); ++i)
            if (tail[i].kind == TailItem::Kind::accessory && tail[i].accessory == accessory)
                return m.pinnedSlotCount() + m.openCount() + static_cast<int>(i);
        return -1;
    }
    DockPanel& panel(uint32_t display) { return *activeBar(display)->panel; }

    std::vector<std::string> appNames(uint32_t display) {
        std::vector<std::string> names;
        if (Bar* b = activeBar(display))
            for (const auto& a : b->panel->model().apps())
                names.push_back(a.name);
        return names;
    }
};

/// The bars with the Trash shown, started.
struct TrashWorld : World {
    TrashWorld() {
        defaults->set(Preferences::Keys::showTrash, true);
        start();
    }
    /// The Trash's place on the main display's bar.
    int slot() { return tailSlot(mainDisplay, BarAccessory::trash()); }
};

} // namespace BarControllerWorld
