#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Platform/Qt/QtRunLoop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"
#include "X11Ask.h"
#include "X11Session.h"

namespace X11Test {

/// A test over the private session with a connection of its own to it, for the desktop's parts
/// tested alone. Skips without a session.
class ConnectionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Session::get().startFailure().empty()) GTEST_FAIL() << Session::get().startFailure();
        if (!Session::get().isRunning()) GTEST_SKIP() << Session::get().skipReason();
        loop_ = std::make_unique<Platform::QtRunLoop>();
        x_ = std::make_unique<Platform::X11::Connection>(*loop_);
        ASSERT_TRUE(x_->isOpen());
    }
    /// Whether a derived SetUp may go on after this one.
    bool setUpHeld() const { return !IsSkipped() && !HasFatalFailure(); }

    std::unique_ptr<Platform::QtRunLoop> loop_;
    std::unique_ptr<Platform::X11::Connection> x_;
};

/// A test over the private session with our desktop layer started on it. Skips without a session;
/// ends the clients it started and goes back to the first desktop when it switched.
class DesktopFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Session::get().startFailure().empty()) GTEST_FAIL() << Session::get().startFailure();
        if (!Session::get().isRunning()) GTEST_SKIP() << Session::get().skipReason();
        loop_ = std::make_unique<Platform::QtRunLoop>();
        desk_ = std::make_unique<Platform::X11::X11Desktop>(*loop_);
        ASSERT_TRUE(desk_->isUsable()) << desk_->whyNotUsable();
        desk_->start();
    }
    void TearDown() override {
        for (pid_t pid : clients_)
            Session::get().kill(pid);
        // The next test of this process starts without their windows: the server and the manager
        // take them away a moment after their process ended.
        if (desk_ && !clients_.empty())
            waitUntil([&] {
                for (const auto& [id, c] : desk_->state().clients)
                    if (std::find(clients_.begin(), clients_.end(), c.pid) != clients_.end()) return false;
                return true;
            });
        // The next test of this process starts on the first desktop.
        if (switched_ && desk_) showDesktop(0);
        desk_.reset();
    }
    /// Whether a derived SetUp may go on after this one.
    bool setUpHeld() const { return !IsSkipped() && !HasFatalFailure(); }

    /// Two desktops on the window manager, the second of them free to switch to.
    void useTwoDesktops() {
        switched_ = true;
        ASSERT_TRUE(askUntil({"wmctrl", "-n", "2"}, [&] { return desk_->state().desktopCount == 2; },
                             {"_NET_NUMBER_OF_DESKTOPS"}))
            << "the window manager keeps " << desk_->state().desktopCount << " desktops";
    }
    /// Shows desktop `index` and waits until the window manager has.
    void showDesktop(int64_t index) {
        switched_ = true;
        ASSERT_TRUE(askUntil(
            {"wmctrl", "-s", std::to_string(index)}, [&] { return desk_->state().currentDesktop == index; },
            desktopProperties))
            << "the window manager stays on desktop " << desk_->state().currentDesktop;
    }
    /// Makes `window` the active one and waits until the window manager has.
    void activate(uint32_t window) {
        ASSERT_TRUE(askUntil({"wmctrl", "-i", "-a", std::to_string(window)},
                             [&] { return desk_->state().activeWindow == window; }, {"_NET_ACTIVE_WINDOW"}))
            << "the active window is " << desk_->state().activeWindow;
    }
    /// Minimizes `window` from outside its app and waits until the window manager has.
    void minimize(uint32_t window) {
        ASSERT_TRUE(askUntil({"xdotool", "windowminimize", std::to_string(window)},
                             [&] { return hasState(window, Platform::X11::Atom::netWMStateHidden); },
                             {"_NET_CLIENT_LIST"}));
    }
    bool hasState(uint32_t window, Platform::X11::Atom state) {
        const auto s = desk_->state();
        auto it = s.clients.find(window);
        return it != s.clients.end() && hasAtom(it->second.states, desk_->connection().atom(state));
    }
    static bool hasAtom(const std::vector<uint32_t>& list, uint32_t atom) {
        return std::find(list.begin(), list.end(), atom) != list.end();
    }
    /// The innermost window that a pointer at root pixel (px, py) would be over: the server leaves
    /// out windows whose input shape lets the pointer through there.
    static uint32_t windowUnderPoint(Platform::X11::Connection& x, int px, int py) {
        uint32_t under = x.root();
        for (int depth = 0; depth < 16; ++depth) {
            auto r = x.reply<xcb_translate_coordinates_reply_t>(
                xcb_translate_coordinates(x.raw(), x.root(), under, int16_t(px), int16_t(py)));
            if (!r || r->child == XCB_WINDOW_NONE) break;
            under = r->child;
        }
        return under;
    }

    std::unique_ptr<Platform::QtRunLoop> loop_;
    std::unique_ptr<Platform::X11::X11Desktop> desk_;
    std::vector<pid_t> clients_;
    bool switched_ = false;
};

} // namespace X11Test
