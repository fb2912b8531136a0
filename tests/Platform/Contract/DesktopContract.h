#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/PlistValue.h"
#include "Platform/Desktop.h"

// What every desktop backend promises through the platform interfaces, written once and run against
// each backend: the simulated desktop on the virtual clock, the X11 desktop on a private X server.
namespace DesktopContract {

/// One window shown by an app started for the test.
struct ShownWindow {
    /// The app, by the number the desktop's interfaces know it by.
    int32_t pid = 0;
    uint32_t id = 0;
};

/// A desktop under test and the means to act on its world from outside, as a person, the window
/// manager or another app would; the interfaces themselves are reached through `desktop()`.
class Driver {
  public:
    virtual ~Driver() = default;
    virtual Platform::Desktop& desktop() = 0;
    /// Starts an app of its own showing one window, at least 200 × 100, titled `title` with its
    /// frame's top left at `origin` (global, y down). Answers once the window is on screen and its app
    /// runs; zeros when it did not show.
    virtual ShownWindow openWindow(const std::string& title, Point origin) = 0;
    /// Brings the window forward and makes its app the active one.
    virtual void activate(const ShownWindow& window) = 0;
    /// Minimizes or restores the window from outside its app.
    virtual void minimize(uint32_t windowID) = 0;
    virtual void restore(uint32_t windowID) = 0;
    /// Gives every display a second desktop, if it has none yet, and waits until the window server
    /// lists them.
    virtual void haveTwoDesktops() = 0;
    /// Shows the second desktop on the main display.
    virtual void showOtherDesktop() = 0;
    /// Runs the world until `done` holds; false when it did not within a generous time.
    virtual bool waitUntil(const std::function<bool()>& done) = 0;
};

/// How a test program makes the driver of its backend; null, with the reason, when it cannot here.
struct Backend {
    std::string name;
    std::function<std::unique_ptr<Driver>(std::string* skipReason)> make;
};

inline void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param.name;
}

/// A fresh desktop for every test, and readers of the window list that check every field's kind.
class Contract : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        std::string reason;
        driver_ = GetParam().make(&reason);
        if (!driver_) GTEST_SKIP() << reason;
    }
    void TearDown() override { driver_.reset(); }

    Driver& driver() { return *driver_; }
    Platform::Desktop& desk() { return driver_->desktop(); }

    static const Platform::PlistValue* field(const Platform::PlistValue& entry, const char* key);
    static std::string titleOf(const Platform::PlistValue& entry);
    static int64_t numberOf(const Platform::PlistValue& entry, const char* key);
    static bool flagOf(const Platform::PlistValue& entry, const char* key);
    /// The window-list entries of windows titled with `prefix`, front to back.
    std::vector<Platform::PlistValue> entries(const std::string& prefix, uint32_t options = 0);
    bool isOnScreen(uint32_t windowID);

  private:
    std::unique_ptr<Driver> driver_;
};

class WindowServerContract : public Contract {};
class WorkspaceContract : public Contract {};
class AccessibilityContract : public Contract {};
class PanelHostContract : public Contract {};

} // namespace DesktopContract

/// Runs every contract suite against one backend; used inside `namespace DesktopContract`.
#define TAVRELIN_DESKTOP_CONTRACT(prefix, backend)                                                           \
    INSTANTIATE_TEST_SUITE_P(prefix, WindowServerContract, ::testing::Values(backend),                       \
                             ::DesktopContract::backendName);                                                \
    INSTANTIATE_TEST_SUITE_P(prefix, WorkspaceContract, ::testing::Values(backend),                          \
                             ::DesktopContract::backendName);                                                \
    INSTANTIATE_TEST_SUITE_P(prefix, AccessibilityContract, ::testing::Values(backend),                      \
                             ::DesktopContract::backendName);                                                \
    INSTANTIATE_TEST_SUITE_P(prefix, PanelHostContract, ::testing::Values(backend),                          \
                             ::DesktopContract::backendName)
