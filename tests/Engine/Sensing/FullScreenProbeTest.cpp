#include "Engine/Sensing/FullScreenProbe.h"

#include <gtest/gtest.h>

#include "Engine/SensingWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FullScreenProbeTestFile {

using namespace SensingWorld;
using Set = std::unordered_set<int32_t>;

TEST(FullScreenProbe, NamesTheAppsWithAWindowInAFullScreenSpace) {
    Desk d;
    const auto& ws = d->windowServer();
    const uint32_t big = d->openWindow(window(0, notes, {1500, 100, 800, 600}, sideDesk));
    d->openWindow(window(0, mail, {100, 100, 400, 300}, mainDesk1));
    EXPECT_TRUE(FullScreenProbe::pidsWithFullScreenWindow(ws, {notes, mail}).empty());
    ASSERT_NE(d->enterFullScreen(big), 0);
    // The full-screen window is off the on-screen list of the desktop, and still found.
    EXPECT_EQ(FullScreenProbe::pidsWithFullScreenWindow(ws, {notes, mail}), Set{notes});
    EXPECT_TRUE(FullScreenProbe::pidsWithFullScreenWindow(ws, {mail}).empty());
    EXPECT_TRUE(FullScreenProbe::pidsWithFullScreenWindow(ws, {}).empty());
}

TEST(FullScreenProbe, SkipsOtherLayersAndAsksNothingWithoutFullScreenSpaces) {
    auto w = world();
    w.displays[1].spaces.pop_back(); // no full-screen Space anywhere
    Desk d(w);
    auto win = window(0, notes, {1500, 100, 800, 600}, sideDesk);
    d->openWindow(win);
    EXPECT_TRUE(FullScreenProbe::pidsWithFullScreenWindow(d->windowServer(), {notes}).empty());

    Desk e;
    auto palette = window(0, mail, {1500, 100, 800, 600}, sideFullScreen);
    palette.layer = 3;
    const uint32_t paletteID = e->openWindow(palette);
    EXPECT_TRUE(FullScreenProbe::pidsWithFullScreenWindow(e->windowServer(), {mail}).empty());
    e->setWindowEntryOverride(paletteID, Platform::WindowKey::layer, Platform::PlistValue(-1));
    EXPECT_EQ(FullScreenProbe::pidsWithFullScreenWindow(e->windowServer(), {mail}), Set{mail});
}

} // namespace FullScreenProbeTestFile
