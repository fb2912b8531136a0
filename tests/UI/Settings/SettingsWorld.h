/*
 * A test builds a World, adjusts the stage, then calls makeModel() for the SettingsModel under
 * test. The model reads and writes the real stores through RecordingBars, which logs the actions
 * asked of it, and gets its panels and alerts from scripted doubles. The parts share one manual
 * run loop, so posted work waits until a runPending(). The stores hold references or pointers to
 * one another, so openDefaults() takes them down from the model to the defaults file and builds
 * them again in the opposite order.
 */
#pragma once
// The Settings window's world: a simulated desktop with two displays (a third on request), a few
// installed apps, the bars' stores over a defaults file that can be reopened, a recording stand-in
// for the bars' coordinator whose hot key is the real one over the simulated hot-key service, and
// scripted alerts and file panels. Time runs on the virtual clock.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/ObserverList.h"
#include "Engine/Actions/GlobalHotKey.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Posix/FileDefaults.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimLoginItems.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/SystemLocations.h"
#include "Settings/FolderListStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "Settings/ShortcutsListStore.h"
#include "TestSupport.h"
#include "UI/Settings/FilePicker.h"
#include "UI/Settings/SettingsBars.h"
#include "UI/Settings/SettingsModel.h"

namespace SettingsWorld {

inline constexpr uint32_t mainDisplay = 1, sideDisplay = 2;
inline const std::string mainUUID = "AAAAAAAA-0000-0000-0000-000000000001";
inline const std::string sideUUID = "BBBBBBBB-0000-0000-0000-000000000002";
inline const std::string home = "/home/u";

/// A file panel that answers what the test scripted and remembers what it was asked.
class ScriptedPicker final : public FilePicker {
  public:
    // Used front to back, one for each choose(). A queued nullopt and an empty queue give the same
    // result, so a test that cares how often the panel opened must look at `asked`.
    std::deque<std::optional<std::vector<std::string>>> answers;
    std::vector<FilePickRequest> asked;
    std::optional<std::vector<std::string>> choose(const FilePickRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

/// The bars' coordinator as far as Settings reaches it: real stores and hot key, positions in memory,
/// every call recorded in order.
class RecordingBars final : public SettingsBars {
  public:
    // The stores and preferences are kept as references and must outlive this object, as must the
    // loop and router behind the hot key.
    RecordingBars(Preferences& prefs, PinnedAppsStore& pinned, FolderListStore& folders,
                  ShortcutsListStore& shortcuts, Platform::RunLoop& loop, GlobalHotKey::Router& router)
        : hotKey(loop, router), prefs_(prefs), pinned_(pinned), folders_(folders), shortcuts_(shortcuts) {}

    PinnedAppsStore& pinnedStore() override { return pinned_; }
    FolderListStore& folderStore() override { return folders_; }
    ShortcutsListStore& shortcutStore() override { return shortcuts_; }
    bool isStopped() const override { return stopped; }
    void forcePoll() override { calls.push_back("forcePoll"); }
    void syncGlass() override { calls.push_back("syncGlass"); }
    void applyBehavior() override { calls.push_back("applyBehavior"); }
    // Works out the hot key from the present state. While paused or stopped, `combo` stays empty
    // and set() receives no combination, whatever the preference says; otherwise it receives the
    // stored shortcut. The result of set() is passed on unchanged.
    bool applyShortcut() override {
        calls.push_back("applyShortcut");
        std::optional<KeyCombo> combo;
        if (!paused && !stopped) combo = prefs_.toggleBarsShortcut();
        return hotKey.set(combo);
    }
    // Changes the flag and nothing else: the hot key follows at the next applyShortcut(), which
    // reads `paused`.
    void setShortcutPaused(bool p) override {
        paused = p;
        calls.push_back(p ? "pause" : "unpause");
    }
    void operatingModeChanged() override { calls.push_back("operatingModeChanged"); }
    // A display without an entry gets a default SnapPosition, and the lookup adds nothing to the
    // map.
    SnapPosition position(uint32_t id) const override {
        auto it = positions.find(id);
        return it == positions.end() ? SnapPosition{} : it->second;
    }
    // Both containers are updated before the observers run, so an observer that calls position()
    // or hasSavedPosition() already sees the new state.
    void setPosition(const SnapPosition& p, uint32_t id) override {
        calls.push_back("setPosition");
        positions[id] = p;
        saved.insert(uuidOf(id));
        positionsChanged();
    }
    bool hasSavedPosition(uint32_t id) const override { return saved.contains(uuidOf(id)); }
    void resetPosition(uint32_t id) override {
        calls.push_back("resetPosition");
        saved.erase(uuidOf(id));
        positions.erase(id);
        positionsChanged();
    }
    // Observers are told once, however many displays had a position, and also when there was none.
    void resetAllPositions() override {
        calls.push_back("resetAllPositions");
        saved.clear();
        positions.clear();
        positionsChanged();
    }
    std::set<std::string> savedPositionUUIDs() const override { return saved; }
    BarChoices pinnedBarChoices() const override { return choices; }
    Platform::ObserverToken observePositions(std::function<void()> changed) override {
        return positionObservers.add(std::move(changed));
    }
    /// A bar of the display was dragged to `p` (or the position changed elsewhere).
    void movedElsewhere(uint32_t id, const SnapPosition& p) {
        // Does the same as setPosition() but leaves no entry in `calls`, so a test can tell a
        // change from outside from one the model asked for.
        positions[id] = p;
        saved.insert(uuidOf(id));
        positionsChanged();
    }
    void positionsChanged() {
        positionObservers.forEach([](const auto& f) { f(); });
    }
    Platform::ObserverList<std::function<void()>> positionObservers;

    // Any other id gets a made-up name, such as "display-3" for id 3. A test that adds a third
    // display must give it that UUID if saved positions are to match it.
    static std::string uuidOf(uint32_t id) {
        return id == mainDisplay ? mainUUID : id == sideDisplay ? sideUUID : "display-" + std::to_string(id);
    }

    // Names only, without arguments. Getters, observePositions() and movedElsewhere() add nothing,
    // so comparing the whole list is not upset by reads.
    std::vector<std::string> calls;
    bool stopped = false;
    bool paused = false;
    // Keyed by display id, while `saved` is keyed by UUID. A test can therefore put a UUID in
    // `saved` for a display that is not connected.
    std::map<uint32_t, SnapPosition> positions;
    std::set<std::string> saved;
    BarChoices choices;
    GlobalHotKey hotKey;

  private:
    Preferences& prefs_;
    PinnedAppsStore& pinned_;
    FolderListStore& folders_;
    ShortcutsListStore& shortcuts_;
};

// Each display has one space, numbered id * 10 + 1: 11 for display 1 and 21 for display 2.
// `currentSpace` must repeat that number to name a space in the list.
inline Platform::Sim::SimDisplay display(uint32_t id, const std::string& uuid, const std::string& name,
                                         double x) {
    Platform::Sim::SimDisplay d;
    d.id = id;
    d.uuid = uuid;
    d.name = name;
    d.bounds = Rect{x, 0, 1440, 900};
    d.spacesIdentifier = uuid;
    d.spaces = {{static_cast<int64_t>(id) * 10 + 1, "", 0}};
    d.currentSpace = static_cast<int64_t>(id) * 10 + 1;
    return d;
}

// The displays stand side by side: the first spans x 0 to 1440 and the second starts at 1440. A
// test can change the returned value, a permission for instance, and hand it to World's
// constructor.
inline Platform::Sim::SimWorld world() {
    Platform::Sim::SimWorld w;
    w.displays = {display(mainDisplay, mainUUID, "Built-in", 0),
                  display(sideDisplay, sideUUID, "Studio", 1440)};
    w.ownPID = 7;
    w.accessibilityTrusted = true;
    w.screenRecordingGranted = false;
    w.urlHandlers = {"http", "https", "x-apple.systempreferences"};
    return w;
}

/// The whole graph of one test. `makeModel()` creates the model once the test has set the stage.
struct World {
    // Members are destroyed in reverse order, so what others refer to is declared first: the
    // folder before the defaults file in it, the clock before the loop, the router before the bars
    // whose hot key uses it.
    TestSupport::TempDir dir;
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::unique_ptr<Platform::Sim::SimDesktop> desk;
    Platform::NotificationCenter center;
    std::shared_ptr<Platform::FileDefaults> defaults;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<PinnedAppsStore> pinned;
    std::unique_ptr<FolderListStore> folders;
    std::unique_ptr<ShortcutsListStore> shortcuts;
    std::unique_ptr<GlobalHotKey::Router> router;
    std::unique_ptr<RecordingBars> bars;
    Platform::Sim::SimLoginItems login;
    Platform::Sim::ScriptedAlertPresenter alerts;
    ScriptedPicker picker;
    Platform::SimSystemIcons icons;
    std::unique_ptr<SettingsModel> model;

    explicit World(Platform::Sim::SimWorld w = world())
        : desk(std::make_unique<Platform::Sim::SimDesktop>(loop, clock, std::move(w))) {
        // This setting is not part of the World and would outlast it, so the destructor withdraws
        // it.
        Platform::SystemLocations::install(
            Platform::SystemLocations::forHome(home, "", "/Applications/Tavrelin.app"));
        auto& fs = desk->fileSystem();
        for (const char* f :
             {"/Applications", "/home/u/Downloads", "/home/u/Documents", "/home/u/Desktop",
              "/System/Applications/Mission Control.app", "/System/Applications/Launchpad.app",
              "/System/Applications/Utilities/Screenshot.app", "/System/Applications/System Settings.app"})
            fs.addFolder(f);
        installApp("com.example.notes", "/Applications/Notes.app", "Notes");
        installApp("com.example.mail", "/Applications/Mail.app", "Mail");
        installApp("com.example.maps", "/Applications/Maps.app", "Maps");
        // Lies outside /Applications, unlike the other three.
        installApp("com.example.tool", "/opt/Tool.app", "Tool");
        openDefaults();
    }
    ~World() {
        // The model goes first, while the locations it may use are still installed.
        model.reset();
        Platform::SystemLocations::install(std::nullopt);
    }

    // The path is registered twice: as a folder in the file system and as a bundle with its
    // identifier and name. Tests can call this for further apps.
    void installApp(const std::string& bundleID, const std::string& path, const std::string& name) {
        desk->fileSystem().addFolder(path);
        Platform::Sim::SimAppBundles::Bundle b;
        b.info = Platform::PlistValue::Dictionary{{"CFBundleIdentifier", bundleID}, {"CFBundleName", name}};
        desk->appBundles().addBundle(path, b);
    }

    /// The largest settings file read or written.
    std::size_t defaultsLimit = Platform::FileDefaults::defaultMaxBytes;

    /// (Re)opens the defaults file and everything over it, as a new launch would.
    void openDefaults() {
        // Users go before what they use: the model refers to the bars, the bars to the stores, and
        // the folder store calls into the preferences. On the first call these are all null and
        // the resets do nothing.
        model.reset();
        bars.reset();
        shortcuts.reset();
        folders.reset();
        pinned.reset();
        prefs.reset();
        // Unwritten changes must reach the file before it is read again below. The loop then runs
        // work already posted while the old defaults object still exists.
        if (defaults) defaults->flush();
        loop.runPending();
        defaults.reset();
        // The limit is read here, so a changed `defaultsLimit` takes effect at the next
        // openDefaults().
        defaults =
            std::make_shared<Platform::FileDefaults>("test", dir / "settings.json", loop, defaultsLimit);
        prefs = std::make_unique<Preferences>(defaults);
        // Set before the pinned store is built, so that the store never meets defaults without
        // this key. The key also shows up in stored().
        defaults->set(PinnedAppsStore::migratedKey, true);
        pinned = std::make_unique<PinnedAppsStore>(defaults, center, std::string("com.tavrelin.app"));
        // The folder store keeps this raw pointer in its callback, which is why it is reset before
        // the preferences above.
        Preferences* p = prefs.get();
        folders = std::make_unique<FolderListStore>(
            defaults, center, [p] { return p->showDownloads(); }, desk->fileSystem());
        shortcuts = std::make_unique<ShortcutsListStore>(defaults, center);
        // Made once and kept across reopenings, since the desktop's hot-key service also stays the
        // same.
        if (!router) router = std::make_unique<GlobalHotKey::Router>(desk->hotKeys());
        // A new object on every opening: recorded calls, positions and the paused and stopped
        // flags start afresh, as none of them is in the file.
        bars = std::make_unique<RecordingBars>(*prefs, *pinned, *folders, *shortcuts, loop, *router);
        bars->choices.choices = {{BarKey{mainUUID, "first"}, "Desktop 1 on Built-in"},
                                 {BarKey{sideUUID, "first"}, "Desktop 1 on Studio"}};
        bars->choices.start = BarKey{mainUUID, "first"};
    }

    // Apart from the version, these are pointers to parts of this World, so a model built from
    // them must not outlive it.
    SettingsModel::Services services() {
        SettingsModel::Services s;
        s.loop = &loop;
        s.desktop = desk.get();
        s.fileSystem = &desk->fileSystem();
        s.loginItems = &login;
        s.alerts = &alerts;
        s.picker = &picker;
        s.notifications = &center;
        s.systemIcons = &icons;
        s.version = "2.1 (57)";
        return s;
    }

    // The reference holds until the next makeModel() or openDefaults(); after a reopening there is
    // no model until this is called again. The loop runs once so that work posted during
    // construction is done before the test looks.
    SettingsModel& makeModel() {
        model = std::make_unique<SettingsModel>(*prefs, *bars, services());
        loop.runPending();
        return *model;
    }

    /// The keys stored now, as a dictionary.
    Platform::PlistValue::Dictionary stored() const { return defaults->dictionaryRepresentation(); }
};

} // namespace SettingsWorld
