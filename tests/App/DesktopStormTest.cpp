// The whole app through a storm on the simulated desktop: displays come and go, desktops switch,
// windows go full screen and back, apps start and quit, while a person clicks and drags on the bars
// and a slow and a hanging app run throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "App/AppDelegate.h"
#include "App/AppOnSimDesktop.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/SimDesktop.h"
#include "Settings/BarPositionStore.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/Preferences.h"
#include "TestSupport.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DesktopStormTestFile {

namespace {

// These repeat ids written in the scenario below. If only one side changed, quit() could end the
// slow or the hanging app, and the second test would look for icons that do not exist.
constexpr uint32_t stormMainDisplay = 1;
constexpr int32_t slowPID = 301;
constexpr int32_t stuckPID = 302;

// A slow app answers every request late, a hanging one never answers; both stay the whole storm.
const char* stormScenario = R"({
  "displays": [
    {"id": 1, "uuid": "MAIN", "name": "Main", "bounds": [0, 0, 1440, 900],
     "spaces": [{"id": 1}, {"id": 2, "uuid": "MAIN-2"}], "currentSpace": 1},
    {"id": 2, "uuid": "SIDE", "name": "Side", "bounds": [1440, 0, 1280, 800],
     "spaces": [{"id": 4}], "currentSpace": 4}
  ],
  "apps": [
    {"pid": 201, "bundleID": "com.example.mail", "bundlePath": "/Applications/Mail.app", "name": "Mail",
     "windows": [{"id": 2001, "title": "Inbox", "frame": [100, 100, 600, 400], "space": 1},
                 {"id": 2003, "title": "Draft", "frame": [1500, 200, 500, 300], "space": 4}]},
    {"pid": 202, "bundleID": "com.example.notes", "bundlePath": "/Applications/Notes.app", "name": "Notes",
     "windows": [{"id": 2002, "title": "Note", "frame": [200, 150, 500, 400], "space": 2}]},
    {"pid": 301, "bundleID": "com.example.slow", "bundlePath": "/Applications/Slow.app", "name": "Slowpoke",
     "ax": {"mode": "slow", "delay": 0.2}, "capture": {"mode": "slow", "seconds": 2},
     "windows": [{"id": 3001, "title": "Busy", "frame": [300, 300, 400, 300], "space": 1}]},
    {"pid": 302, "bundleID": "com.example.stuck", "bundlePath": "/Applications/Stuck.app", "name": "Stuck",
     "ax": "hanging", "capture": "hanging",
     "windows": [{"id": 3002, "title": "Not Responding", "frame": [400, 250, 400, 300], "space": 1}]}
  ],
  "installed": [
    {"bundleID": "com.example.calc", "bundlePath": "/Applications/Calc.app", "name": "Calc"},
    {"bundleID": "com.example.maps", "bundlePath": "/Applications/Maps.app", "name": "Maps"},
    {"bundleID": "com.example.term", "bundlePath": "/Applications/Term.app", "name": "Term"}
  ],
  "files": ["/Applications/Mail.app/", "/Applications/Notes.app/", "/Applications/Calc.app/",
            "/Applications/Maps.app/", "/Applications/Term.app/", "/Applications/Slow.app/",
            "/Applications/Stuck.app/"],
  "frontmost": 202,
  "permissions": {"accessibility": true, "screenRecording": true}
})";

// Gives a desktop the name its bar key uses. The scenario's desktop 1 has no UUID and becomes
// "first", the same text the pins are stored under in BarKey{"MAIN", "first"}; desktop 2 stays
// "MAIN-2". The checker compares these names with the keys of the bars.
std::string stormDesktopID(const Platform::Sim::SimSpace& space) {
    return space.uuid.empty() ? "first" : space.uuid;
}

/// The app started on the storm's world over settings files in `folder`, on the virtual clock.
struct StormDesk : AppOnSimDesktop {
    // Setup counts as done before the launch, so the bars come up without a Setup window, and two
    // virtual seconds pass before the first look at them.
    explicit StormDesk(const std::filesystem::path& folder)
        : AppOnSimDesktop(stormScenario, folder, true, 2.0) {}
    // Fixes the base's step count at six: 0.05 s after the press and 0.05 s after each move make a
    // drag of 0.35 virtual seconds.
    void drag(Point from, Point to) { AppOnSimDesktop::drag(from, to, 6); }
};

/// What the user set that no storm step but a drag on the bars may change.
struct StormStored {
    // Both fields hold the whole stored value, not one display's part of it, so the comparison
    // notices a change to any bar's entry.
    Platform::PlistValue snaps;
    Platform::PlistValue pinned;
    bool operator==(const StormStored&) const = default;
};

// Reads through the running app's own preferences, so a snapshot sees what the app sees.
StormStored storedNow(StormDesk& d) {
    const auto& defaults = *d.app->preferences().defaults();
    return {defaults.object(BarPositionStore::snapsKey), defaults.object(PinnedAppsStore::byBarKey)};
}

/// Drives the storm and checks the bars after every step.
class Storm {
  public:
    // Every random choice of the storm comes from this one generator, so a seed repeats the same
    // storm as long as the app behaves the same. The standard leaves the distributions to each
    // library, so another standard library may draw a different storm from the same seed.
    Storm(StormDesk& desk, std::uint64_t seed) : d_(desk), rng_(seed) {}

    /// One random step; answers what it did.
    std::string step() {
        // A copy taken before the step acts. The helpers keep references into it while they change
        // the simulation; unplug(), for one, still reads the display's UUID after the display is
        // gone.
        const auto world = d_.sim->world();
        // Fifteen equally likely numbers: switching desktops and clicking a bar own two each and
        // so come up 2 times in 15, the other actions once. The default branch is number 14. A new
        // action needs the upper bound raised along with its case.
        switch (std::uniform_int_distribution<int>(0, 14)(rng_)) {
        case 0:
            return plug(world);
        case 1:
            return unplug(world);
        case 2:
        case 3:
            return switchDesktop(world);
        case 4:
            return addDesktop(world);
        case 5:
            return enterFullScreen(world);
        case 6:
            return exitFullScreen(world);
        case 7:
            return launch(world);
        case 8:
            return quit(world);
        case 9:
            return minimize(world);
        case 10:
            return restore(world);
        case 11:
        case 12:
            return clickBar(world);
        case 13:
            return dragPinned(world);
        default:
            return dragBar(world);
        }
    }

    /// Steps that may change what is stored, and where.
    bool mayChangePinned = false;
    // The step sets this to the display's UUID, and the flag above to true, just before it drags;
    // the test clears both before each step. A mark left over from an earlier step would excuse a
    // change that a later step must not make.
    std::optional<std::string> mayChangeSnapOf;

  private:
    // The list must not be empty: size() - 1 would wrap round to the largest index. Callers that
    // filter a list first return early when nothing is left. The result refers into the list, so
    // the list has to outlive it.
    template <class T> const T& pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }

    std::string plug(const Platform::Sim::SimWorld& world) {
        if (world.displays.size() >= 3) return "no plug: three displays";
        // Two extra displays come and go by UUID, so a returning one finds its stored place.
        for (const char* uuid : {"SIDE", "THIRD"}) {
            // Connected displays are passed over and SIDE is tried first, so THIRD arrives only
            // while SIDE is connected.
            if (std::any_of(world.displays.begin(), world.displays.end(),
                            [&](const auto& x) { return x.uuid == uuid; }))
                continue;
            // The new display starts at the rightmost edge of the connected ones, so that it
            // overlaps none of them. With Main ending at 1440 and Side at 1440 + 1280, THIRD
            // starts at x = 2720.
            double right = 0;
            for (const auto& x : world.displays)
                right = std::max(right, x.bounds.maxX());
            Platform::Sim::SimDisplay display;
            display.uuid = uuid;
            display.name = uuid;
            display.bounds = {right, 0, 1280, 800};
            d_.sim->plugDisplay(display);
            return std::string("plug ") + uuid;
        }
        return "no plug";
    }
    std::string unplug(const Platform::Sim::SimWorld& world) {
        // The draw starts at index 1, so the first display in the list stays connected. With a
        // single display the range would be 1 to 0, which the distribution does not allow.
        if (world.displays.size() < 2) return "no unplug";
        const auto& display =
            world.displays[std::uniform_int_distribution<std::size_t>(1, world.displays.size() - 1)(rng_)];
        d_.sim->unplugDisplay(display.id);
        return "unplug " + display.uuid;
    }
    // Draws from all desktops of the display, the current one and full-screen ones included, so
    // some switches lead to where the display already is.
    std::string switchDesktop(const Platform::Sim::SimWorld& world) {
        const auto& display = pick(world.displays);
        const auto& space = pick(display.spaces);
        d_.sim->switchSpace(display.id, space.id);
        return "switch " + display.uuid + " to " + std::to_string(space.id);
    }
    std::string addDesktop(const Platform::Sim::SimWorld& world) {
        const auto& display = pick(world.displays);
        // Full-screen desktops do not count towards the limit of three, since they come and go
        // with their windows.
        const auto ordinary = std::count_if(display.spaces.begin(), display.spaces.end(), [](const auto& s) {
            return s.type == Platform::SpaceType::desktop;
        });
        if (ordinary >= 3) return "no new desktop";
        // The counter is shared by all displays and is not reset, so no name repeats within a
        // storm: MAIN-D1 may be followed by SIDE-D2, even after MAIN-D1's display or desktop has
        // changed.
        const std::string uuid = display.uuid + "-D" + std::to_string(++desktops_);
        const int64_t id = d_.sim->addSpace(display.id, Platform::SpaceType::desktop, uuid);
        // Goes to the desktop at once, because the checker expects a bar only on desktops that
        // have been visited.
        d_.sim->switchSpace(display.id, id);
        return "new desktop " + uuid;
    }
    // Selects other apps' ordinary windows, those on layer 0, by two exact conditions. False means
    // "not", rather than "either": windows(world, false, true) gives the minimized windows outside
    // full-screen desktops. The result holds copies.
    std::vector<Platform::Sim::SimWindow> windows(const Platform::Sim::SimWorld& world, bool wantFullScreen,
                                                  bool wantMinimized) {
        std::set<int64_t> fullSpaces;
        for (const auto& display : world.displays)
            for (const auto& s : display.spaces)
                if (s.type == Platform::SpaceType::fullScreen) fullSpaces.insert(s.id);
        std::vector<Platform::Sim::SimWindow> found;
        // A set's count() is 0 or 1, so comparing it with the wanted 1 or 0 tests for a
        // full-screen desktop and for any other desktop in one expression.
        for (const auto& w : world.windows)
            if (w.pid != world.ownPID && w.layer == 0 && w.minimized == wantMinimized &&
                fullSpaces.count(w.space) == (wantFullScreen ? 1u : 0u))
                found.push_back(w);
        return found;
    }
    // The slow and the hanging app's windows are candidates too, and so are windows on desktops
    // not showing at the moment.
    std::string enterFullScreen(const Platform::Sim::SimWorld& world) {
        const auto candidates = windows(world, false, false);
        if (candidates.empty()) return "no window for full screen";
        const auto& w = pick(candidates);
        d_.sim->enterFullScreen(w.id);
        return "full screen " + std::to_string(w.id);
    }
    std::string exitFullScreen(const Platform::Sim::SimWorld& world) {
        const auto candidates = windows(world, true, false);
        if (candidates.empty()) return "no full-screen window";
        const auto& w = pick(candidates);
        d_.sim->exitFullScreen(w.id);
        return "leave full screen " + std::to_string(w.id);
    }
    std::string launch(const Platform::Sim::SimWorld& world) {
        // Mail and Notes run from the start but are in the pool as well, so that they can come
        // back after quit() has ended them.
        static const std::vector<std::pair<std::string, std::string>> pool{{"com.example.calc", "Calc"},
                                                                           {"com.example.maps", "Maps"},
                                                                           {"com.example.term", "Term"},
                                                                           {"com.example.mail", "Mail"},
                                                                           {"com.example.notes", "Notes"}};
        const auto& [bundleID, name] = pick(pool);
        // An app runs at most once. The capture gives the structured binding a plain name, because
        // older compilers refuse to capture such a binding directly.
        if (std::any_of(world.apps.begin(), world.apps.end(),
                        [&id = bundleID](const auto& a) { return a.bundleID == id; }))
            return "no launch: " + name + " runs";
        Platform::Sim::SimApp app;
        app.bundleID = bundleID;
        app.bundlePath = "/Applications/" + name + ".app";
        app.name = name;
        const auto& display = pick(world.displays);
        Platform::Sim::SimWindow window;
        window.title = name;
        // Placed relative to the display's own corner, so the window opens on the chosen display:
        // with Side at x = 1440 it starts at (1520, 120) and fits inside 1280 by 800.
        window.frame = {display.bounds.x + 80, display.bounds.y + 120, 500, 350};
        window.space = display.currentSpace;
        d_.sim->launchApp(app, {window});
        return "launch " + name;
    }
    std::string quit(const Platform::Sim::SimWorld& world) {
        std::vector<int32_t> pids;
        // Leaves out the app under test, which has to live through the whole storm, and the slow
        // and the hanging app, which must keep troubling it throughout.
        for (const auto& a : world.apps)
            if (a.pid != world.ownPID && a.pid != slowPID && a.pid != stuckPID &&
                a.policy == Platform::ActivationPolicy::regular)
                pids.push_back(a.pid);
        if (pids.empty()) return "nothing to quit";
        const int32_t pid = pick(pids);
        d_.sim->quitApp(pid);
        return "quit " + std::to_string(pid);
    }
    // Full-screen windows are not candidates; they have to leave full screen through
    // exitFullScreen() first.
    std::string minimize(const Platform::Sim::SimWorld& world) {
        const auto candidates = windows(world, false, false);
        if (candidates.empty()) return "no window to minimize";
        const auto& w = pick(candidates);
        d_.sim->minimizeWindow(w.id);
        return "minimize " + std::to_string(w.id);
    }
    std::string restore(const Platform::Sim::SimWorld& world) {
        const auto candidates = windows(world, false, true);
        if (candidates.empty()) return "no window to restore";
        const auto& w = pick(candidates);
        d_.sim->restoreWindow(w.id);
        return "restore " + std::to_string(w.id);
    }
    // Offers only bars a person could reach now: on the current desktop and visible. The app's bar
    // list still owns the bar, so the pointer is meant for the current step and must not be kept.
    // Null when no display shows a bar, for example when each one is on a full-screen desktop.
    Bar* someActiveBar(const Platform::Sim::SimWorld& world) {
        std::vector<Bar*> shown;
        for (const auto& display : world.displays)
            if (Bar* b = d_.activeBar(display.id); b && b->panel->isVisible()) shown.push_back(b);
        return shown.empty() ? nullptr : pick(shown);
    }
    std::string clickBar(const Platform::Sim::SimWorld& world) {
        Bar* bar = someActiveBar(world);
        if (!bar) return "no bar to click";
        const BarModel& model = bar->panel->model();
        // Slots are numbered straight through the pinned apps, the running apps and the tail: 3
        // pinned, 4 running and 1 in the tail give slots 0 to 7.
        const int slotCount =
            model.pinnedSlotCount() + static_cast<int>(model.apps().size()) + model.tailCount();
        // Without this return the draw below would have the range 0 to -1.
        if (slotCount == 0) return "empty bar";
        const int slot = std::uniform_int_distribution<int>(0, slotCount - 1)(rng_);
        d_.click(bar->panel->slotCenterOnScreen(slot));
        // Away again, so that a pop-up it opened closes and the next step starts from rest.
        d_.click({700, 450});
        return "click slot " + std::to_string(slot) + " on " + bar->panel->displayUUID();
    }
    std::string dragPinned(const Platform::Sim::SimWorld& world) {
        Bar* bar = someActiveBar(world);
        if (!bar || bar->panel->model().pinnedSlotCount() < 2) return "nothing to reorder";
        const DockPanel& panel = *bar->panel;
        // Both centres are read before the drag begins, while the icons are still at rest.
        const auto a = panel.slotCenterOnScreen(0);
        const auto b = panel.slotCenterOnScreen(1);
        // Permission, not expectation: the test accepts the order changing and also accepts it
        // staying as it was.
        mayChangePinned = true;
        // Drops the first icon 60% of a slot beyond the second one's centre, along the bar only.
        // With centres at x = 100 and 150 the drop is at 150 + 50 * 0.6 = 180: past the neighbour,
        // but short of a third icon at 200.
        if (isVertical(panel.edge()))
            d_.drag(a, {a.x, b.y + (b.y - a.y) * 0.6});
        else
            d_.drag(a, {b.x + (b.x - a.x) * 0.6, a.y});
        return "reorder pinned on " + panel.displayUUID();
    }
    std::string dragBar(const Platform::Sim::SimWorld& world) {
        Bar* bar = someActiveBar(world);
        if (!bar) return "no bar to drag";
        const std::string uuid = bar->panel->displayUUID();
        // The snapshot supplies the bounds for the target, so a bar whose display it does not list
        // cannot be dragged.
        const auto display = std::find_if(world.displays.begin(), world.displays.end(),
                                          [&](const auto& x) { return x.uuid == uuid; });
        if (display == world.displays.end()) return "bar of a gone display";
        const auto f = bar->panel->frame();
        // The empty end of the bar is its grip; the target is somewhere on the same display.
        const Point grip = isVertical(bar->panel->edge()) ? Point{f.x + f.width / 2, f.y + 4}
                                                          : Point{f.x + f.width - 4, f.y + f.height / 2};
        const double mainHeight = d_.sim->mainDisplayHeight();
        const Rect b = display->bounds; // y down
        // Bounds count y downwards while panel frames and the pointer count it upwards, so y is
        // flipped about the main display's height. For Side, 800 high at y = 0 beside a main
        // display of 900, the draw of 20 to 780 becomes 880 down to 120. The margin of 20 keeps
        // the target off the display's edges.
        const Point target{b.x + std::uniform_real_distribution<double>(20, b.width - 20)(rng_),
                           mainHeight - b.y -
                               std::uniform_real_distribution<double>(20, b.height - 20)(rng_)};
        // Copied out before the drag, and names the one display whose stored place may differ
        // afterwards.
        mayChangeSnapOf = uuid;
        d_.drag(grip, target);
        return "drag bar of " + uuid;
    }

    StormDesk& d_;
    std::mt19937_64 rng_;
    int desktops_ = 0;
};

/// Checks the bars against the world after a step; answers what is wrong, empty when all holds.
class StormChecker {
  public:
    explicit StormChecker(StormDesk& desk) : d_(desk) {}

    // Besides checking, each call records the desktop every display is showing. It therefore has
    // to run after every step: a desktop visited and left between two calls would be missing from
    // the expected set, and its bar would be reported as a surplus.
    std::string check() {
        // Problems are collected rather than returned at the first one, so a failure shows the
        // state of all displays together.
        std::ostringstream problems;
        const auto world = d_.sim->world();
        std::set<uint32_t> present;
        for (const auto& display : world.displays) {
            present.insert(display.id);
            auto& seen = visited_[display.uuid];
            const auto current = std::find_if(display.spaces.begin(), display.spaces.end(),
                                              [&](const auto& s) { return s.id == display.currentSpace; });
            const bool fullScreen =
                current != display.spaces.end() && current->type == Platform::SpaceType::fullScreen;
            // Full-screen desktops are not recorded, so a bar created for one shows up as a
            // difference between the two sets.
            if (current != display.spaces.end() && !fullScreen) seen.insert(stormDesktopID(*current));

            // A multiset keeps duplicates: two bars for the same desktop give {first, first}
            // against {first} and fail, where a plain set would hide the second. A bar without a
            // key adds "<no key>", which matches no desktop.
            std::multiset<std::string> keys;
            int shownHere = 0;
            for (const auto& bar : d_.bars().bars().on(display.id)) {
                keys.insert(bar->panel->barKey ? bar->panel->barKey->desktopID : "<no key>");
                if (bar->panel->isVisible() && bar->panel->isOnActiveDesktop()) ++shownHere;
            }
            const std::multiset<std::string> want(seen.begin(), seen.end());
            if (keys != want) {
                problems << display.uuid << " has bars for {";
                for (const auto& k : keys)
                    problems << k << ' ';
                problems << "} but visited {";
                for (const auto& k : want)
                    problems << k << ' ';
                problems << "}; ";
            }
            // On a full-screen desktop no bar may show, on any other exactly one. Bars of the
            // display's other desktops exist as well but are not counted, as they are not on the
            // active desktop.
            if (fullScreen && shownHere != 0)
                problems << display.uuid << " shows a bar on a full-screen desktop; ";
            if (!fullScreen && shownHere != 1)
                problems << display.uuid << " shows " << shownHere << " bars on its desktop; ";
        }
        // An entry for a gone display may remain as long as its list is empty.
        for (const auto& [id, list] : d_.bars().bars().byDisplay())
            if (!present.count(id) && !list.empty())
                problems << "display " << id << " is gone but keeps " << list.size() << " bars; ";
        // Every panel of ours in the world belongs to a bar of a present display, or is a pop-up.
        std::size_t barPanels = 0;
        for (const auto& [id, list] : d_.bars().bars().byDisplay())
            barPanels += list.size();
        std::size_t ownWindows = 0;
        for (const auto& w : world.windows)
            if (w.pid == world.ownPID) ++ownWindows;
        // Only a lower limit, because pop-ups are windows of ours too: four bars with five windows
        // pass, four bars with three windows do not.
        if (ownWindows < barPanels) problems << "fewer panels than bars; ";
        return problems.str();
    }

    /// A display that went starts afresh when it comes back: its desktops are new.
    void forgetGoneDisplays() {
        const auto world = d_.sim->world();
        // erase() returns the next entry, so the loop advances by itself only when nothing was
        // removed; incrementing an erased iterator would be undefined.
        for (auto it = visited_.begin(); it != visited_.end();)
            if (std::none_of(world.displays.begin(), world.displays.end(),
                             [&](const auto& x) { return x.uuid == it->first; }))
                it = visited_.erase(it);
            else
                ++it;
    }

  private:
    StormDesk& d_;
    // The desktops seen on each display, by display UUID. It grows in check() and shrinks only in
    // forgetGoneDisplays().
    std::map<std::string, std::set<std::string>> visited_;
};

/// The app's main loop on the virtual clock, measuring each turn: how far the clock moved while one
/// task ran on the main thread, which only the waits our code makes there can move (a simulated app
/// answers late by spending that time), and the wall time the turn took. The wall time also counts
/// the time this process was not scheduled, so it is reported, never held to a bound.
class TurnMeasuringLoop final : public Platform::RunLoop {
  public:
    // Time is still driven through the inner loop; this wrapper only puts a measurement around the
    // tasks handed to it, so the app must be given the wrapper for its turns to count.
    explicit TurnMeasuringLoop(Platform::ManualRunLoop& inner) : inner_(inner) {}

    void post(Platform::Task task) override { inner_.post(measured(std::move(task))); }
    Platform::Cancellable postAfter(double seconds, Platform::Task task) override {
        return inner_.postAfter(seconds, measured(std::move(task)));
    }
    Platform::Cancellable timer(double interval, double tolerance, bool repeats,
                                Platform::Task task) override {
        return inner_.timer(interval, tolerance, repeats, measured(std::move(task)));
    }
    // Work for named queues and for the background passes through unmeasured, since only the main
    // thread's turns are of interest.
    Platform::SerialQueue& queue(const std::string& name) override { return inner_.queue(name); }
    void global(Platform::Task task) override { inner_.global(std::move(task)); }
    bool stopBackground(double seconds) override { return inner_.stopBackground(seconds); }
    bool isMainThread() const override { return inner_.isMainThread(); }

    /// Runs `what` as one turn on the main thread, as an event from outside the app arrives.
    void turn(const std::function<void()>& what) {
        // A call from within a turn belongs to the turn already running; counting it again would
        // add a turn and measure the same wait twice. Work off the main thread just runs.
        if (!inner_.isMainThread() || depth_ > 0) return what();
        ++depth_;
        const double virtualStart = inner_.clock().uptime();
        const auto wallStart = std::chrono::steady_clock::now();
        what();
        const double waited = inner_.clock().uptime() - virtualStart;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        --depth_;
        ++turns;
        longestWait = std::max(longestWait, waited);
        longestWall = std::max(longestWall, wall.count());
    }

    // These cover the loop's whole life, the launch included; nothing resets them.
    int turns = 0;
    double longestWait = 0; ///< virtual seconds
    double longestWall = 0; ///< seconds on the system's clock

  private:
    Platform::Task measured(Platform::Task task) {
        // The wrapped task points back to this object, so the loop has to outlive every task that
        // may still run. The test declares it before the app for that reason.
        return [this, task = std::move(task)] { turn(task); };
    }

    Platform::ManualRunLoop& inner_;
    int depth_ = 0;
};

// An unset or empty variable gives the fallback. Otherwise the leading decimal digits count:
// "250x" gives 250, and text without digits gives 0.
std::uint64_t stormEnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

} // namespace

TEST(DesktopStorm, BarsFollowAThousandRandomStepsAndKeepWhatWasSet) {
    // The environment can replay another seed or lengthen the storm without a rebuild.
    const std::uint64_t seed = stormEnvNumber("TAVRELIN_STORM_SEED", 1216);
    const std::uint64_t steps = stormEnvNumber("TAVRELIN_STORM_STEPS", 1000);
    TestSupport::TempDir dir;
    StormDesk d(dir.path());
    auto& pinned = d.app->pinnedStore();
    // Three pins on Main's first desktop give dragPinned() the two or more it needs there. Slow is
    // running from the start, while Calc is not.
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
             {"com.example.calc", "Calc"}, {"com.example.notes", "Notes"}, {"com.example.slow", "Slow"}})
        pinned.pin(id, "/Applications/" + name + ".app", BarKey{"MAIN", "first"});
    d.loop.advance(2.0);

    StormChecker checker(d);
    // Shows that the world is in order before the storm, and records the starting desktop of each
    // display as visited.
    ASSERT_EQ(checker.check(), "");
    // Taken once the launch and the pins have settled; it is the limit for the timers left after
    // every step.
    const std::size_t idleTimers = d.loop.pendingTimerCount();
    Storm storm(d, seed);
    std::vector<std::string> recent;
    for (std::uint64_t i = 0; i < steps; ++i) {
        const StormStored before = storedNow(d);
        storm.mayChangePinned = false;
        storm.mayChangeSnapOf.reset();
        const std::string what = storm.step();
        recent.push_back(what);
        // A failure lists the last eight steps, as the cause may lie a few steps before the one
        // that shows it.
        if (recent.size() > 8) recent.erase(recent.begin());
        // Long enough for every slide, poll and settle the step set off.
        d.loop.advance(3.0);
        // Has to come before check(). A display that was unplugged and later returns would
        // otherwise still be expected to have bars for the desktops of its earlier stay.
        checker.forgetGoneDisplays();
        const std::string problems = checker.check();
        std::string context;
        for (const auto& r : recent)
            context += "\n  " + r;
        ASSERT_EQ(problems, "") << "after step " << i << ":" << context;

        const StormStored after = storedNow(d);
        if (!storm.mayChangePinned) {
            ASSERT_EQ(after.pinned, before.pinned) << "step " << i << ":" << context;
        }
        if (!storm.mayChangeSnapOf) {
            ASSERT_EQ(after.snaps, before.snaps) << "step " << i << ":" << context;
        } else {
            // Only the dragged bar's display may have a new place.
            auto beforeSnaps = before.snaps.dictionaryOrEmpty();
            auto afterSnaps = after.snaps.dictionaryOrEmpty();
            // The dragged display is removed from both sides and the rest must be equal. Erasing a
            // missing key does nothing, so a display's first drag, which has no earlier entry,
            // works the same way.
            beforeSnaps.erase(*storm.mayChangeSnapOf);
            afterSnaps.erase(*storm.mayChangeSnapOf);
            ASSERT_EQ(afterSnaps, beforeSnaps) << "step " << i << ":" << context;
        }
        // Work a step set off may take a while to finish (a slowed-down poll, a click's memory),
        // but then only the timers of an idle app are left.
        d.loop.advance(30.0);
        // Fewer timers than at the start are accepted; only growth means that a step left
        // something running.
        ASSERT_LE(d.loop.pendingTimerCount(), idleTimers) << "a timer outlived step " << i << ":" << context;
    }
}
// What a person does to a slow and a hanging app for four seconds, on the virtual clock: no turn of
// the main loop, the launch included, waits for other apps longer than a quarter second.
TEST(DesktopStorm, ASlowAndAHangingAppNeverHoldTheMainLoopPastAQuarterSecond) {
    TestSupport::TempDir dir;
    Platform::VirtualClock clock;
    Platform::ManualRunLoop manual(clock);
    // The simulation and the app both receive this loop, while the test moves time through manual.
    // That is why the test builds the app itself instead of using StormDesk, which hands out a
    // plain loop.
    TurnMeasuringLoop loop(manual);
    std::string error;
    auto desk = Platform::Sim::SimDesktop::fromScenario(stormScenario, loop, clock, &error);
    ASSERT_TRUE(desk) << error;
    // Taken before desk is moved into the app, which owns the simulation from then on; the pointer
    // is good only while the app lives.
    Platform::Sim::SimDesktop* sim = desk.get();
    auto defaults = std::make_unique<Platform::FileDefaultsProvider>(loop, "com.tavrelin.app", dir.path());
    defaults->standard()->set(Preferences::Keys::setupCompleted, Platform::PlistValue(true));
    defaults->standard()->set(Preferences::Keys::onboardingCompleted, Platform::PlistValue(true));
    auto app = std::make_unique<AppDelegate>(std::make_unique<CompositionRoot>(
        CompositionRoot::Parts{loop, clock, std::move(desk), std::move(defaults)}));
    // The launch is called directly and not posted, so it has to be wrapped by hand to be
    // measured.
    loop.turn([&] { app->applicationDidFinishLaunching(); });
    manual.advance(1.5);

    // Looks the icon up afresh each time, because its place and the active bar change as desktops
    // switch. The app's index is shifted by the pinned slots in front of it. Empty when the active
    // bar does not show the app.
    auto slotOf = [&](int32_t pid) -> std::optional<Point> {
        for (auto& bar : app->barController().bars().on(stormMainDisplay)) {
            if (!bar->panel->isOnActiveDesktop()) continue;
            const auto& apps = bar->panel->model().apps();
            for (std::size_t i = 0; i < apps.size(); ++i)
                if (apps[i].pid == pid)
                    return bar->panel->slotCenterOnScreen(bar->panel->model().pinnedSlotCount() +
                                                          static_cast<int>(i));
        }
        return std::nullopt;
    };
    ASSERT_TRUE(slotOf(stuckPID)) << "the hanging app has no icon";
    ASSERT_TRUE(slotOf(slowPID)) << "the slow app has no icon";

    // Hover (pictures of their windows), click (raise), click again (send back), and desktops
    // switching under them; each step is one turn, as the pointer's events of one moment are.
    int stepIndex = 0;
    std::vector<std::string> done;
    const auto step = [&] {
        // The app changes every two steps and the action follows a cycle of five, so within 20
        // steps each action meets both apps. Steps 0 and 1 hover over the hanging app, 2 and 3
        // click the slow one, 7 clicks the slow one and 8 the hanging one.
        const int32_t pid = stepIndex % 4 < 2 ? stuckPID : slowPID;
        const auto at = slotOf(pid);
        switch (stepIndex % 5) {
        case 0:
        case 1:
            if (at) {
                sim->movePointer(*at);
                done.push_back("hover " + std::to_string(pid));
            }
            break;
        case 2:
        case 3:
            if (at) {
                sim->movePointer(*at);
                sim->pressButton();
                sim->releaseButton();
                done.push_back("click " + std::to_string(pid));
            }
            break;
        default:
            // Reached at steps 4, 9, 14 and so on: odd ones go to desktop 2, even ones to desktop
            // 1, so the target alternates.
            sim->switchSpace(stormMainDisplay, stepIndex % 2 ? 2 : 1);
            done.push_back("switch");
            break;
        }
        ++stepIndex;
    };
    // Started on the measuring loop, so all the pointer events of a step fall into one turn. At
    // 0.15 s apart, four seconds leave room for about 26 steps.
    Platform::ScopedCancellable steps = loop.timer(0.15, 0, true, step);
    manual.advance(4.0);
    steps.cancel();

    // Steps that found no icon are not in the list. This keeps the limit below from passing merely
    // because hardly anything was done.
    EXPECT_GE(done.size(), 15u);
    std::cout << "DesktopStorm figures: " << done.size() << " steps on a slow and a hanging app in "
              << loop.turns << " turns; longest wait for other apps in one turn " << loop.longestWait * 1e3
              << " ms; longest turn on the system clock " << loop.longestWall * 1e3 << " ms" << std::endl;
    // The virtual clock stands still while code merely computes, so a slow machine cannot fail
    // this. The slow app takes 0.2 s to answer: one such wait in a turn stays within the limit,
    // two would make 0.4 s and fail.
    EXPECT_LE(loop.longestWait, 0.25)
        << "a main-loop turn waited " << loop.longestWait * 1e3 << " ms for other apps";
    app->root().defaults().flush();
}

} // namespace DesktopStormTestFile
