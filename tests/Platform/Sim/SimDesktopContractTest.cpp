#include "Platform/Contract/DesktopContract.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// The platform interfaces' contract, kept by the simulated desktop on the virtual clock.
namespace DesktopContract {

namespace {

using namespace Platform;
using Platform::Sim::SimDesktop;

// Two displays side by side, each with two desktops, as the X11 tests' private server has them.
constexpr const char* contractWorld = R"({
  "displays": [
    {"id": 1, "uuid": "0B6D2C1E-4F3A-4C55-9E21-7A1B2C3D4E5F", "bounds": [0, 0, 1280, 1024],
     "spaces": [{"id": 1}, {"id": 2, "uuid": "D2"}]},
    {"id": 2, "uuid": "5C7E8F90-1A2B-4C3D-8E4F-5A6B7C8D9E0F", "bounds": [1280, 0, 1280, 1024],
     "spaces": [{"id": 3}, {"id": 4, "uuid": "D4"}]}
  ],
  "permissions": {"accessibility": true, "screenRecording": true}
})";

class SimDriver final : public Driver {
  public:
    SimDriver() {
        std::string error;
        desk_ = SimDesktop::fromScenario(contractWorld, loop_, clock_, &error);
        EXPECT_TRUE(desk_) << error;
    }
    Desktop& desktop() override { return *desk_; }

    ShownWindow openWindow(const std::string& title, Point origin) override {
        Sim::SimApp app;
        app.name = title + " app";
        app.bundleID = "com.example." + title;
        const int32_t pid = desk_->launchApp(app);
        Sim::SimWindow window;
        window.pid = pid;
        window.title = title;
        window.frame = Rect{origin.x, origin.y, 400, 300};
        window.space = currentSpaceAt(origin);
        const uint32_t id = desk_->openWindow(window);
        loop_.runPending();
        return id ? ShownWindow{pid, id} : ShownWindow{};
    }
    void activate(const ShownWindow& window) override {
        desk_->activateApp(window.pid);
        desk_->raiseWindow(window.id);
    }
    void minimize(uint32_t windowID) override { desk_->minimizeWindow(windowID); }
    void restore(uint32_t windowID) override { desk_->restoreWindow(windowID); }
    void haveTwoDesktops() override {} // the world has them from the start
    void showOtherDesktop() override { desk_->switchSpace(1, 2); }
    /// Turns the loop and moves the virtual clock in small steps, up to ten virtual seconds.
    bool waitUntil(const std::function<bool()>& done) override {
        for (int step = 0; step < 200; ++step) {
            loop_.runPending();
            if (done()) return true;
            loop_.advance(0.05);
        }
        return done();
    }

  private:
    int64_t currentSpaceAt(Point origin) const {
        for (const auto& d : desk_->world().displays)
            if (d.bounds.contains(origin)) return d.currentSpace;
        return 1;
    }

    VirtualClock clock_;
    ManualRunLoop loop_{clock_};
    std::unique_ptr<SimDesktop> desk_;
};

Backend simBackend() {
    return {"Sim", [](std::string*) -> std::unique_ptr<Driver> { return std::make_unique<SimDriver>(); }};
}

} // namespace

TAVRELIN_DESKTOP_CONTRACT(SimDesktop, simBackend());

} // namespace DesktopContract
