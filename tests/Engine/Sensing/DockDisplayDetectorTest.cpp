#include "Engine/Sensing/DockDisplayDetector.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockDisplayDetectorTestFile {

namespace {

// A 1000×800 screen at `x` whose visible frame loses `left`, `right` and `bottom` points to the Dock
// and 25 pt at the top to the menu bar.
ScreenGeometry screen(uint32_t id, double x, double left = 0, double right = 0, double bottom = 0) {
    const Rect frame{x, 0, 1000, 800};
    const Rect visible{x + left, bottom, 1000 - left - right, 800 - bottom - 25};
    return {id, frame, visible};
}

} // namespace

TEST(DockDisplayDetector, Detect) {
    using M = DockDetectionMethod;
    struct Row {
        const char* name;
        std::vector<ScreenGeometry> screens;
        const char* orientation;
        uint32_t wantID;
        M wantMethod;
    };
    const Row rows[] = {
        {"bottom inset on the second display",
         {screen(1, 0), screen(2, 1000, 0, 0, 70)},
         "bottom",
         2,
         M::foundByReservedSpace},
        {"largest inset wins",
         {screen(1, 0, 0, 0, 40), screen(2, 1000, 0, 0, 70)},
         "bottom",
         2,
         M::foundByReservedSpace},
        {"equal insets go to the lower id",
         {screen(7, 0, 60), screen(3, 1000, 60)},
         "left",
         3,
         M::foundByReservedSpace},
        {"right edge measured on the right",
         {screen(1, 0, 0, 64), screen(2, 1000, 64)},
         "right",
         1,
         M::foundByReservedSpace},
        {"left Dock ignores a bottom inset",
         {screen(1, 0, 0, 0, 70), screen(2, 1000)},
         "left",
         9,
         M::fallbackMainDisplay},
        {"top counts as bottom",
         {screen(1, 0), screen(2, 1000, 0, 0, 50)},
         "top",
         2,
         M::foundByReservedSpace},
        {"unknown text counts as bottom", {screen(1, 0, 0, 0, 50)}, "", 1, M::foundByReservedSpace},
        {"auto-hidden Dock: main display",
         {screen(1, 0), screen(2, 1000)},
         "bottom",
         9,
         M::fallbackMainDisplay},
        {"no screens: main display", {}, "bottom", 4, M::fallbackMainDisplay},
    };
    for (const auto& r : rows) {
        const uint32_t main = r.wantMethod == M::fallbackMainDisplay ? r.wantID : 1;
        const auto [id, method] = DockDisplayDetector::detect(r.screens, r.orientation, main);
        EXPECT_EQ(id, r.wantID) << r.name;
        EXPECT_EQ(method, r.wantMethod) << r.name;
    }
}

TEST(DockDisplayDetector, NegativeInsetDoesNotCount) {
    // A visible frame reaching past its frame (as a mis-reported screen can) reserves nothing.
    ScreenGeometry odd{5, Rect{0, 0, 1000, 800}, Rect{0, -10, 1000, 800}};
    const auto [id, method] = DockDisplayDetector::detect({odd}, "bottom", 1);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(method, DockDetectionMethod::fallbackMainDisplay);
}

} // namespace DockDisplayDetectorTestFile
