/*
 * Runs the shared desktop contract against a real X11Desktop on the private session. The factory
 * at the end refuses when there is no session or the desktop is unusable, and otherwise hands over
 * a started driver. The driver acts from outside, through xterm, wmctrl and xdotool, and then
 * waits until the desktop's own state shows the result, so a successful step leaves that state up
 * to date. Started processes and desktop switches are recorded for the destructor to undo.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Contract/DesktopContract.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"
#include "X11Ask.h"
#include "X11Session.h"

// The platform interfaces' contract, kept by the X11 desktop on the private X server with openbox.
namespace DesktopContract {

namespace {

using namespace Platform;
using X11Test::Session;

class X11Driver final : public Driver {
  public:
    X11Driver() : desk_(loop_) {}
    // The body runs before the members are destroyed, so desk_ can still confirm the switch back.
    ~X11Driver() override {
        for (pid_t pid : clients_)
            Session::get().kill(pid);
        // The next test of this process starts on the first desktop.
        if (switched_) {
            EXPECT_TRUE(showDesktop(0));
        }
    }
    bool start(std::string* reason) {
        if (!desk_.isUsable()) {
            *reason = desk_.whyNotUsable();
            return false;
        }
        desk_.start();
        return true;
    }
    Desktop& desktop() override { return desk_; }

    /// An xterm of 40 × 10 characters, an app of its own.
    ShownWindow openWindow(const std::string& title, Point origin) override {
        // The size is in characters and the offset in pixels, with fractions cut off: an origin of
        // (100.7, 80) gives "40x10+100+80".
        const std::string geometry =
            "40x10+" + std::to_string(int(origin.x)) + "+" + std::to_string(int(origin.y));
        std::vector<std::string> argv = Session::xtermOfItsOwn(title);
        desk_.rescanEntries();
        argv.insert(argv.end(), {"-title", title, "-geometry", geometry});
        const pid_t pid = Session::get().spawn(argv);
        if (pid <= 0) return {};
        clients_.push_back(pid);
        ShownWindow shown;
        // The window and its app may become known at different moments, so both are required. If
        // time runs out, the caller gets an empty ShownWindow rather than a half-filled one.
        const bool up = waitUntil([&] {
            const PlistValue list = desk_.windowServer().windowList(WindowListOption::onScreenOnly);
            if (const auto* entries = list.asArray())
                for (const auto& e : *entries) {
                    const auto* d = e.asDictionary();
                    if (!d) continue;
                    auto name = d->find(WindowKey::name);
                    auto number = d->find(WindowKey::number);
                    if (name == d->end() || number == d->end() || !name->second.asString() ||
                        *name->second.asString() != title || !number->second.asNumber())
                        continue;
                    shown.id = static_cast<uint32_t>(*number->second.asNumber());
                }
            // The app as the interfaces know it: by its key, not by its process.
            const auto app = desk_.workspace().runningApplication(pid);
            // This pid is the app's key, which can differ from the process number. clients_ keeps
            // the real process, because that is what must be killed.
            shown.pid = app ? app->pid : 0;
            return shown.id != 0 && app.has_value();
        });
        return up ? shown : ShownWindow{};
    }
    void activate(const ShownWindow& window) override {
        EXPECT_TRUE(X11Test::askUntil({"wmctrl", "-i", "-a", hex(window.id)},
                                      [&] { return desk_.state().activeWindow == window.id; },
                                      {"_NET_ACTIVE_WINDOW"}));
    }
    void minimize(uint32_t windowID) override {
        EXPECT_TRUE(X11Test::askUntil({"xdotool", "windowminimize", std::to_string(windowID)},
                                      [&] { return hidden(windowID); }, {"_NET_CLIENT_LIST"}));
    }
    // Activating a minimized window also brings it back. Both conditions are checked because the
    // hidden state and the active window are separate properties that may arrive one after the
    // other.
    void restore(uint32_t windowID) override {
        EXPECT_TRUE(
            X11Test::askUntil({"wmctrl", "-i", "-a", hex(windowID)},
                              [&] { return !hidden(windowID) && desk_.state().activeWindow == windowID; },
                              {"_NET_ACTIVE_WINDOW"}));
    }
    void haveTwoDesktops() override {
        ASSERT_TRUE(X11Test::askUntil(
            {"wmctrl", "-n", "2"},
            [&] {
                // The count and the list of spaces are both checked, so the contract does not
                // start on a desktop that reports two desktops but still lists another number of
                // spaces.
                const PlistValue spaces = desk_.windowServer().managedDisplaySpaces();
                const auto* displays = spaces.asArray();
                if (desk_.state().desktopCount != 2 || !displays || displays->empty()) return false;
                const auto* first = (*displays)[0].asDictionary();
                if (!first) return false;
                auto list = first->find(SpacesKey::spaces);
                return list != first->end() && list->second.asArray() && list->second.asArray()->size() == 2;
            },
            {"_NET_NUMBER_OF_DESKTOPS"}))
            << "the window manager keeps " << desk_.state().desktopCount << " desktops";
    }
    void showOtherDesktop() override {
        // Set before the attempt, so that a switch that fails or is seen too late is still undone.
        switched_ = true;
        ASSERT_TRUE(showDesktop(1));
    }
    bool waitUntil(const std::function<bool()>& done) override { return X11Test::waitUntil(done); }

  private:
    ::testing::AssertionResult showDesktop(int64_t index) {
        return X11Test::askUntil(
            {"wmctrl", "-s", std::to_string(index)}, [&] { return desk_.state().currentDesktop == index; },
            X11Test::desktopProperties);
    }
    bool hidden(uint32_t windowID) {
        // A copy, which keeps the iterator below valid. A window that is not known counts as not
        // hidden, so callers waiting for a restore also need the active-window check.
        const auto s = desk_.state();
        auto it = s.clients.find(windowID);
        if (it == s.clients.end()) return false;
        const auto& states = it->second.states;
        return std::find(states.begin(), states.end(),
                         desk_.connection().atom(X11::Atom::netWMStateHidden)) != states.end();
    }
    static std::string hex(uint32_t id) {
        // "0x", eight digits and the terminator need 11 bytes, so the text is never cut.
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", id);
        return text;
    }

    // Declared before desk_, which is built on it: members are destroyed in reverse order, so the
    // loop outlives the desktop.
    QtRunLoop loop_;
    X11::X11Desktop desk_;
    std::vector<pid_t> clients_;
    bool switched_ = false;
};

// Each call of the function makes a fresh driver. A null result comes with the reason filled in,
// either from the session or from the desktop.
Backend x11Backend() {
    return {"X11", [](std::string* reason) -> std::unique_ptr<Driver> {
                if (!Session::get().isRunning()) {
                    *reason = Session::get().skipReason();
                    return nullptr;
                }
                auto driver = std::make_unique<X11Driver>();
                if (!driver->start(reason)) return nullptr;
                return driver;
            }};
}

} // namespace

TAVRELIN_DESKTOP_CONTRACT(X11Desktop, x11Backend());

} // namespace DesktopContract
