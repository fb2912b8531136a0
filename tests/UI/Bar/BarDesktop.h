/*
 * Builds world descriptions as plain data and wraps a simulated desktop so that an app's window
 * titles can be made to stall. app() and window() fill the records that world() assembles; it
 * returns a fresh value, so a test may edit its copy before making a SimDesktop from it.
 * TitleHangingDesktop sits in front of such a SimDesktop and forwards to it, but hands out its own
 * Accessibility, where a title read may cost virtual time. The wrapper keeps references to the
 * SimDesktop, the clock and the hang flag, so those three have to outlive it.
 */
#pragma once
// The simulated desktop the bars' tests stand on: two displays side by side (the main one, 1440×900,
// holds the Dock at the bottom; a 1920×1080 one at the right), two desktops on the main display, a
// desktop and a full-screen Space on the side one, a few running apps with a window each.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Accessibility.h"
#include "Platform/Desktop.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Sim/SimDesktop.h"

namespace BarDesktop {

inline constexpr uint32_t mainDisplay = 1, sideDisplay = 2;
inline constexpr int64_t mainDesk1 = 11, mainDesk2 = 12, sideDesk = 21, sideFullScreen = 22;
// Notes and Mail get an entry in the apps of world(); ownPID does not, and is set there only as
// the world's own process.
inline constexpr int32_t notesPID = 100, mailPID = 200, ownPID = 7;
inline const std::string mainUUID = "AAAAAAAA-0000-0000-0000-000000000001";
inline const std::string sideUUID = "BBBBBBBB-0000-0000-0000-000000000002";
inline const std::string trash = "/home/u/.local/share/Trash/files";

// The bundle path follows from the name, so "Notes" gives /Applications/Notes.app, and a test that
// pins the app must use that same path. Launch dates rise with the pid (1100 for pid 100, 1200 for
// 200), which keeps them distinct and in a known order.
inline Platform::Sim::SimApp app(int32_t pid, const std::string& bundleID, const std::string& name) {
    Platform::Sim::SimApp a;
    a.pid = pid;
    a.bundleID = bundleID;
    a.bundlePath = "/Applications/" + name + ".app";
    a.name = name;
    a.launchDate = 1000 + pid;
    return a;
}

// Frame and space are stored as given and not checked against each other, so the caller must pick
// a frame on the display that owns the space. Pass std::nullopt for a window without a title;
// leaving the argument out gives "Doc".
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
    // Starts at x 1440, where the main display ends, so a window at x 1600 lies 160 points into
    // this display.
    side.bounds = Rect{1440, 0, 1920, 1080};
    side.spacesIdentifier = side.uuid;
    side.spaces = {{sideDesk, "", 0}, {sideFullScreen, "fs-one", 4}};
    side.currentSpace = sideDesk;
    // The order counts: oneDeskEach() takes index 0 for the main display and index 1 for the side
    // one.
    w.displays = {main, side};
    w.apps = {app(notesPID, "com.example.notes", "Notes"), app(mailPID, "com.example.mail", "Mail")};
    w.windows = {window(1001, notesPID, Rect{100, 100, 600, 400}, mainDesk1),
                 window(2001, mailPID, Rect{1600, 100, 600, 400}, sideDesk)};
    // The first window listed belongs to Notes, which the next line makes frontmost; change the
    // two together.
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

/// The same two displays with one desktop each, and nothing else of `world()` changed.
inline Platform::Sim::SimWorld oneDeskEach() {
    auto w = world();
    // The Spaces that stay are the current ones and hold both windows, so no window or
    // currentSpace is left pointing at a removed Space.
    w.displays[0].spaces = {{mainDesk1, "", 0}};
    w.displays[1].spaces = {{sideDesk, "", 0}};
    return w;
}

/// The simulated desktop, except that with `hang` set, window-title reads wait for the element's
/// messaging time-out (6 s unless one was set), as a hanging app's windows do.
class TitleHangingDesktop final : public Platform::Desktop {
  public:
    class AX final : public Platform::Accessibility {
      public:
        // The flag is kept by reference, so a test can switch the hang on and off between reads;
        // it must pass a variable that lives on, not a literal.
        AX(Platform::Accessibility& inner, Platform::VirtualClock& clock, const bool& hang)
            : inner_(inner), clock_(clock), hang_(hang) {}
        bool isProcessTrusted() const override { return inner_.isProcessTrusted(); }
        Platform::AXElement applicationElement(int32_t pid) override {
            return inner_.applicationElement(pid);
        }
        Platform::AXError setMessagingTimeout(const Platform::AXElement& e, double s) override {
            // Noted even while nothing hangs, so a time-out set earlier counts once the flag goes
            // up. It holds for this element alone: one set on the application element does not
            // shorten the reads of its windows.
            timeouts_[e] = s;
            return inner_.setMessagingTimeout(e, s);
        }
        Platform::AXResult copyAttribute(const Platform::AXElement& e, const std::string& a) override {
            // The application element is left out of the hang, so the app's own title is still
            // answered while those of its windows are not.
            if (hang_ && a == "AXTitle" && e != inner_.applicationElement(e.pid)) {
                ++hungReads;
                auto it = timeouts_.find(e);
                // The wait moves the virtual clock and takes no real time. With a time-out of 0.25
                // s, four reads cost 1 s; without one, they cost 24 s.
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
        // Seconds by element, the latest setting winning. Entries are not removed, and an element
        // without one waits the default 6 s.
        std::unordered_map<Platform::AXElement, double, Platform::AXElementHash> timeouts_;
    };

    TitleHangingDesktop(Platform::Sim::SimDesktop& inner, Platform::VirtualClock& clock, const bool& hang)
        : inner_(inner), ax_(inner.accessibility(), clock, hang) {}
    Platform::Screens& screens() override { return inner_.screens(); }
    Platform::WindowServer& windowServer() override { return inner_.windowServer(); }
    Platform::Workspace& workspace() override { return inner_.workspace(); }
    // Has to be the wrapper: handing out the inner desktop's Accessibility would let title reads
    // get past the hang.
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
    // Counts from construction and is not reset, so a test that wants the reads of one step has to
    // compare before and after.
    int hungTitleReads() const { return ax_.hungReads; }

  private:
    Platform::Sim::SimDesktop& inner_;
    AX ax_;
};

} // namespace BarDesktop
