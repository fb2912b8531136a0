#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Contract/DesktopContract.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Desktop.h"
#include "X11Session.h"

// The platform interfaces' contract, kept by the X11 desktop on the private X server with openbox.
namespace DesktopContract {

namespace {

using namespace Platform;
using X11Test::Session;

class X11Driver final : public Driver {
  public:
    X11Driver() : desk_(loop_) {}
    ~X11Driver() override {
        for (pid_t pid : clients_)
            Session::get().kill(pid);
        if (switched_) Session::get().run({"wmctrl", "-s", "0"});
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
        const std::string geometry =
            "40x10+" + std::to_string(int(origin.x)) + "+" + std::to_string(int(origin.y));
        std::vector<std::string> argv = Session::xtermOfItsOwn(title);
        desk_.rescanEntries();
        argv.insert(argv.end(), {"-title", title, "-geometry", geometry});
        const pid_t pid = Session::get().spawn(argv);
        if (pid <= 0) return {};
        clients_.push_back(pid);
        ShownWindow shown;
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
                    shown = {pid, static_cast<uint32_t>(*number->second.asNumber())};
                }
            return shown.id != 0 && desk_.workspace().runningApplication(pid).has_value();
        });
        return up ? shown : ShownWindow{};
    }
    void activate(const ShownWindow& window) override {
        EXPECT_EQ(Session::get().run({"wmctrl", "-i", "-a", hex(window.id)}), 0);
    }
    void minimize(uint32_t windowID) override {
        EXPECT_EQ(Session::get().run({"xdotool", "windowminimize", std::to_string(windowID)}), 0);
    }
    void restore(uint32_t windowID) override {
        EXPECT_EQ(Session::get().run({"wmctrl", "-i", "-a", hex(windowID)}), 0);
    }
    void haveTwoDesktops() override {
        ASSERT_EQ(Session::get().run({"wmctrl", "-n", "2"}), 0);
        ASSERT_TRUE(waitUntil([&] {
            const PlistValue spaces = desk_.windowServer().managedDisplaySpaces();
            const auto* displays = spaces.asArray();
            if (desk_.state().desktopCount != 2 || !displays || displays->empty()) return false;
            const auto* first = (*displays)[0].asDictionary();
            if (!first) return false;
            auto list = first->find(SpacesKey::spaces);
            return list != first->end() && list->second.asArray() && list->second.asArray()->size() == 2;
        }));
    }
    void showOtherDesktop() override {
        switched_ = true;
        ASSERT_EQ(Session::get().run({"wmctrl", "-s", "1"}), 0);
    }
    bool waitUntil(const std::function<bool()>& done) override { return X11Test::waitUntil(done); }

  private:
    static std::string hex(uint32_t id) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", id);
        return text;
    }

    QtRunLoop loop_;
    X11::X11Desktop desk_;
    std::vector<pid_t> clients_;
    bool switched_ = false;
};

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
