// One app icon and one live icon drawn at 48 pt and 2x scale, through their caches and without.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTimeZone>
#include <cstdlib>

#include "Engine/Icons/IconBitmap.h"
#include "Engine/Icons/IconBitmapCache.h"
#include "Engine/Icons/LiveIconDrawer.h"
#include "Engine/Icons/LiveIconProvider.h"
#include "UI/Icons/QtIconGlyphs.h"

namespace {
// A large app icon as bundles ship them: 512 px with a gradient, so scaling has real work to do.
Platform::ImageRef benchAppIcon() {
    auto img = std::make_shared<Platform::Image>();
    img->pixelWidth = img->pixelHeight = 512;
    // 512 px across 256 pt makes this a 2x picture.
    img->pointSize = {256, 256};
    img->argb.resize(512 * 512);
    // Halving x and y keeps 0 to 511 within one colour byte: the pixel at x 511, y 0 becomes
    // 0xFFFF0080. Alpha is always full.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            img->argb[size_t(y) * 512 + size_t(x)] =
                0xFF000000u | uint32_t(x / 2) << 16 | uint32_t(y / 2) << 8 | 0x80u;
    return img;
}
std::shared_ptr<QtIconGlyphs> benchGlyphs() {
    const std::string book = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The semibold weight shares the bold file.
    return QtIconGlyphs::fromFiles({{IconGlyphs::Weight::regular, book},
                                    {IconGlyphs::Weight::bold, bold},
                                    {IconGlyphs::Weight::semibold, bold}});
}
// In UTC this moment gives the same "MAR", "1" and 10:30 that the uncached case passes by hand, so
// both cases ask for the same content.
constexpr double kBenchMoment = 1803897000.0; // 2027-03-01 10:30 UTC
} // namespace

static void AppIconUncached(benchmark::State& state) {
    // The source is built once, outside the loop, so only the rendering is timed.
    const auto source = benchAppIcon();
    for (auto _ : state)
        benchmark::DoNotOptimize(IconBitmap::render(source, 48, 2));
}
BENCHMARK(AppIconUncached)->Unit(benchmark::kMicrosecond);

static void AppIconCached(benchmark::State& state) {
    const auto source = benchAppIcon();
    IconBitmapCache cache;
    // This call fills the cache before timing starts. The timed calls must repeat its key, size
    // and scale exactly, or they would ask for a different entry. The loader only hands back the
    // ready source, so building the large icon is never part of the figure.
    cache.image("pid:42", 48, 2, [&] { return source; });
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.image("pid:42", 48, 2, [&] { return source; }));
}
BENCHMARK(AppIconCached)->Unit(benchmark::kMicrosecond);

static void LiveIconUncached(benchmark::State& state) {
    // The shared pointer must outlive the loop, because the drawer is given only the raw pointer.
    const auto glyphs = benchGlyphs();
    for (auto _ : state) {
        // One pass draws both icons, so the reported time is for the pair, as in the cached case.
        benchmark::DoNotOptimize(LiveIconDrawer::calendarImage(glyphs.get(), "MAR", "1", 48, 2));
        benchmark::DoNotOptimize(LiveIconDrawer::analogClockImage(glyphs.get(), 10, 30, 48, 2));
    }
    state.SetLabel("calendar + analog clock");
}
BENCHMARK(LiveIconUncached)->Unit(benchmark::kMicrosecond);

static void LiveIconCached(benchmark::State& state) {
    LiveIconProvider provider(benchGlyphs());
    // A fixed zone and locale keep the result independent of the machine's settings. Eleven hours
    // west of UTC, for example, the same moment would still be 28 February, 23:30.
    provider.calendar = [] { return LiveIconCalendar{QCalendar(), QTimeZone::utc()}; };
    provider.locale = [] { return QLocale(QLocale::English, QLocale::UnitedStates); };
    // Both identifiers are built ahead of the loop to keep string construction out of the timing.
    const std::optional<std::string> cal = std::string(LiveIconProvider::calendarBundleID);
    const std::optional<std::string> clock = std::string(LiveIconProvider::clockBundleID);
    for (auto _ : state) {
        // The moment never advances, so each pass repeats the same request.
        benchmark::DoNotOptimize(provider.image(cal, 48, 2, false, kBenchMoment));
        benchmark::DoNotOptimize(provider.image(clock, 48, 2, false, kBenchMoment));
    }
    state.SetLabel("calendar + analog clock");
}
BENCHMARK(LiveIconCached)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1); // glyph outlines need a GUI application, not a display
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so anything left over is a mistake and
    // ends the run before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
