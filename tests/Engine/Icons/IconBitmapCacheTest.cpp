/*
 * Checks how an icon is resampled to a square bitmap and how two caches reuse such bitmaps.
 * IconBitmap turns points and scale into a pixel size, and IconBitmapCache stores its drawings by
 * key, size and scale, asking a source callback only on a miss. SmallIconCache is given its lookup
 * once, at construction, and is also called from several threads. Both caches are judged by
 * counters and by whether a repeated request returns the same image reference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Engine/Icons/IconBitmap.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/SmallIconCache.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconBitmapCacheTestFile {

namespace {
constexpr uint32_t kOpaqueRed = 0xFFFF0000u;
// The point size equals the pixel size, so the source has one pixel per point. A single opaque
// colour also stays exactly the same after resampling, which lets the tests compare pixels for
// equality.
Platform::ImageRef redSource(int w = 100, int h = 100) {
    return Platform::Image::filled(w, h, {double(w), double(h)}, kOpaqueRed);
}
} // namespace

TEST(IconBitmap, RendersToTheRoundedPixelSizeReportedInPoints) {
    struct Row {
        double points, scale;
        int wantPixels;
    };
    // The side is points times scale, rounded with halves going up, and at least 1: 17 at 1.5 is
    // 25.5 and gives 26, while 0.4, 0 and -3 all end at 1.
    const Row rows[] = {{32, 2, 64},   {0.4, 1, 1}, {10.5, 1, 11}, {24, 1.25, 30},
                        {17, 1.5, 26}, {0, 2, 1},   {-3, 1, 1}};
    for (const auto& r : rows) {
        const auto out = IconBitmap::render(redSource(), r.points, r.scale);
        EXPECT_EQ(out->pixelWidth, r.wantPixels) << r.points << "@" << r.scale;
        EXPECT_EQ(out->pixelHeight, r.wantPixels) << r.points << "@" << r.scale;
        // The point size is the requested one, unrounded, even where the pixel size was raised to
        // 1.
        EXPECT_EQ(out->pointSize, (Size{r.points, r.points}));
    }
}

TEST(IconBitmap, StretchesANonSquareSourceToFillTheSquare) {
    const auto out = IconBitmap::render(redSource(100, 50), 16, 1);
    ASSERT_EQ(out->argb.size(), 256u);
    // The first pixel, row 7 column 8, and the last pixel. Keeping the 2:1 shape would fill only 8
    // of the 16 rows and leave the corners uncovered.
    for (uint32_t px : {out->argb.front(), out->argb[7 * 16 + 8], out->argb.back()})
        EXPECT_EQ(px, kOpaqueRed);
}

TEST(IconBitmapCache, RendersOnceperKeyAndCountsOnlyMisses) {
    IconBitmapCache cache;
    int sourced = 0;
    const auto source = [&] {
        ++sourced;
        return redSource();
    };
    const auto first = cache.image("pid:42", 48, 2, source);
    EXPECT_EQ(cache.drawCount(), 1);
    EXPECT_EQ(first->pixelWidth, 96);
    EXPECT_EQ(cache.image("pid:42", 48, 2, source), first) << "a hit hands out the same image";
    EXPECT_EQ(cache.drawCount(), 1);
    EXPECT_EQ(sourced, 1);
    // The scale is part of the key: 48 points at 1.25 need 60 pixels, so the 96-pixel drawing
    // cannot answer.
    const auto fractional = cache.image("pid:42", 48, 1.25, source);
    EXPECT_EQ(fractional->pixelWidth, 60);
    EXPECT_EQ(cache.drawCount(), 2);
}

TEST(IconBitmapCache, KeepOnlyAndRemovePruneByKey) {
    IconBitmapCache cache;
    const auto source = [] { return redSource(); };
    cache.image("pid:1", 48, 2, source);
    cache.image("pid:1", 40, 2, source);
    cache.image("pid:1", 48, 1, source);
    cache.image("pid:2", 128, 2, source);
    cache.image("pid:2", 36, 2, source);
    // Size and scale must both match: 40 at 2 goes for its size and 48 at 1 for its scale, which
    // leaves one entry for pid:1 and two for pid:2.
    cache.keepOnly({36, 48, 128}, 2);
    EXPECT_EQ(cache.size(), 3u);
    cache.remove("pid:2");
    EXPECT_EQ(cache.size(), 1u);
    const int64_t before = cache.drawCount();
    cache.image("pid:1", 48, 2, source);
    EXPECT_EQ(cache.drawCount(), before) << "the kept entry still answers";
}

TEST(SmallIconCache, LooksUpOncePerKeyAndSeparatesFractionalScales) {
    std::atomic<int> lookups{0};
    SmallIconCache cache([&](const std::string&) {
        ++lookups;
        return redSource();
    });
    const auto a = cache.image("/Apps/Mail.app", 24, 2);
    EXPECT_EQ(cache.image("/Apps/Mail.app", 24, 2), a);
    EXPECT_EQ(lookups, 1);
    // Truncating 1.5 to 1 would hand a 24-pixel bitmap to a 36-pixel slot.
    EXPECT_EQ(cache.image("/Apps/Mail.app", 24, 1.5)->pixelWidth, 36);
    EXPECT_EQ(cache.image("/Apps/Mail.app", 24, 1)->pixelWidth, 24);
    // One lookup for each of the scales 2, 1.5 and 1; the repeated request at scale 2 added none.
    EXPECT_EQ(lookups, 3);
}

TEST(SmallIconCache, StartsOverWhenFull) {
    SmallIconCache cache([](const std::string&) { return redSource(4, 4); });
    for (int i = 0; i < 300; ++i)
        cache.image("/f/" + std::to_string(i), 18, 2);
    // 300 entries still fit. The next new key empties the cache before it is stored, so the count
    // falls to 1 rather than staying at the limit.
    EXPECT_EQ(cache.count(), 300u);
    cache.image("/f/new", 18, 2);
    EXPECT_EQ(cache.count(), 1u);
}

TEST(SmallIconCache, ServesThreadsAtOnce) {
    SmallIconCache cache([](const std::string&) { return redSource(8, 8); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&cache, t] {
            // 7 and 50 share no factor, so each thread passes through all 50 keys four times, from
            // its own starting point. The threads therefore compete for the same keys, and
            // duplicates would push the count above 50.
            for (int i = 0; i < 200; ++i)
                cache.image("/f/" + std::to_string((i * 7 + t) % 50), 18, 2);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(cache.count(), 50u);
    EXPECT_EQ(cache.image("/f/3", 18, 2)->pixelWidth, 36);
}

} // namespace IconBitmapCacheTestFile
