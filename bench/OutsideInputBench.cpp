// What files other programs write cost the X11 desktop when they are outsized: a desktop entry with
// a name or an icon name of 15 MB or 3,000,000 MIME types, and an icon theme that inherits a chain
// of 60,000 themes. Each case runs once (the cost of one read is the figure) and reports its
// processor time and the process's peak resident memory during it ("peak_MB").
//
//     cmake --build build --target bench_OutsideInputBench && build/bench_OutsideInputBench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/X11/DesktopEntry.h"
#include "Platform/X11/X11AppBundles.h"
#include "Platform/X11/X11IconTheme.h"
#include "Platform/X11/X11Locations.h"
#include "UI/Bar/PopUps/ItemListPanel.h"

namespace {

using namespace Platform::X11;

constexpr std::size_t hugeValueBytes = 15 * 1024 * 1024;
constexpr int manyTypes = 3'000'000;
constexpr int chainLength = 60'000;

/// The folders of one run: data, config and home of their own, so the machine's are never read.
QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}
std::string rootPath() {
    return root().path().toStdString();
}

void write(const std::string& path, const std::string& text) {
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::ofstream(path, std::ios::binary) << text;
}

/// The peak resident memory is counted from here on.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string entryWith(const std::string& line) {
    return "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n" + line + "\n";
}

const std::string& longNameEntry() {
    static const std::string path = [] {
        const std::string p = rootPath() + "/apps/long-name.desktop";
        write(p, "[Desktop Entry]\nType=Application\nExec=true\nName=" + std::string(hugeValueBytes, 'W') +
                     "\n");
        return p;
    }();
    return path;
}

const std::string& longIconEntry() {
    static const std::string path = [] {
        const std::string p = rootPath() + "/apps/long-icon.desktop";
        write(p, entryWith("Icon=" + std::string(hugeValueBytes, 'i')));
        return p;
    }();
    return path;
}

const std::string& manyTypesFolder() {
    static const std::string folder = [] {
        const std::string f = rootPath() + "/many-types/applications";
        std::string types;
        types.reserve(std::size_t(manyTypes) * 6);
        for (int i = 0; i < manyTypes; ++i)
            types += "a/" + std::to_string(i % 100) + ";";
        write(f + "/many-types.desktop", entryWith("MimeType=" + types));
        return f;
    }();
    return folder;
}

/// Makes `name` the user's icon theme.
void chooseTheme(const std::string& name) {
    write(rootPath() + "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=" + name + "\n");
    X11IconTheme::install();
}

/// A theme as large as the common ones, "Common", inheriting hicolor of the same shape: ten contexts
/// at eight sizes, every folder there.
void makeCommonThemes() {
    static bool made = false;
    if (made) return;
    made = true;
    for (const std::string theme : {"Common", "hicolor"}) {
        std::string dirs, sections;
        for (const char* context : {"actions", "apps", "categories", "devices", "emblems", "emotes",
                                    "mimetypes", "places", "status", "legacy"})
            for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
                const std::string dir = std::to_string(size) + "x" + std::to_string(size) + "/" + context;
                dirs += (dirs.empty() ? "" : ",") + dir;
                sections += "[" + dir + "]\nSize=" + std::to_string(size) + "\nType=Fixed\n\n";
                QDir().mkpath(QString::fromStdString(rootPath() + "/share/icons/" + theme + "/" + dir));
            }
        write(rootPath() + "/share/icons/" + theme + "/index.theme",
              "[Icon Theme]\nName=" + theme + (theme == "hicolor" ? "" : "\nInherits=hicolor") +
                  "\nDirectories=" + dirs + "\n\n" + sections);
    }
}

/// Themes t0 … t(n-1) in the fixture's icon folder, each inheriting the next.
void makeThemeChain() {
    static bool made = false;
    if (made) return;
    made = true;
    const std::string icons = rootPath() + "/data/icons";
    for (int i = 0; i < chainLength; ++i)
        write(icons + "/t" + std::to_string(i) + "/index.theme",
              "[Icon Theme]\nName=t\nInherits=t" + std::to_string(i + 1) +
                  "\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
}

void report(benchmark::State& state) {
    state.counters["peak_MB"] = peakMB();
}

// The folder list of a folder of apps: its row is the entry's name, read off the main thread.
void BM_LongNameEntryRead(benchmark::State& state) {
    const std::string& path = longNameEntry();
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(X11AppBundles::readEntry(path));
    report(state);
}
BENCHMARK(BM_LongNameEntryRead)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

/// The list of a folder of apps opening on the main thread with a row named `name`: sized to its
/// rows and drawn.
void listOpens(benchmark::State& state, const std::string& name) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    std::string error;
    auto desk = Platform::Sim::SimDesktop::fromScenario(
        R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "spaces": [{"id": 1}]}]})", loop, clock,
        &error);
    ItemListPanel list(desk->panelHost(), &desk->pointer());
    resetPeak();
    for (auto _ : state) {
        list.buildContent(std::string("Apps"),
                          {{name, nullptr, false, false}, {"Open", nullptr, false, false}});
        for (auto* row : list.rows())
            benchmark::DoNotOptimize(row->grab());
    }
    state.counters["name_bytes"] = double(name.size());
    report(state);
}

// The list with the entry's name as it was read.
void BM_LongNameListOpens(benchmark::State& state) {
    const auto entry = X11AppBundles::readEntry(longNameEntry());
    listOpens(state, entry ? entry->name : std::string());
}
BENCHMARK(BM_LongNameListOpens)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The list with a 15 MB row title, whatever gave it.
void BM_LongTitleListOpens(benchmark::State& state) {
    listOpens(state, std::string(hugeValueBytes, 'W'));
}
BENCHMARK(BM_LongTitleListOpens)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The entry's icon, as a row of Downloads shows it when the file lands there.
void BM_LongIconEntryIcon(benchmark::State& state) {
    const std::string& path = longIconEntry();
    makeCommonThemes();
    chooseTheme("Common");
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(X11AppBundles::entryIcon(path));
    report(state);
}
BENCHMARK(BM_LongIconEntryIcon)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The scan of the applications folders at start, and the table of places made from it.
void BM_ManyTypesScan(benchmark::State& state) {
    const std::string& folder = manyTypesFolder();
    resetPeak();
    std::size_t kept = 0;
    for (auto _ : state) {
        const auto entries = DesktopEntries::scan({folder}, "");
        benchmark::DoNotOptimize(X11Locations::table(entries));
        kept = entries.empty() ? 0 : entries.front().mimeTypes.size();
    }
    state.counters["types_kept"] = double(kept);
    report(state);
}
BENCHMARK(BM_ManyTypesScan)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The first icon looked up in a chain of themes reads them all; this one is found nowhere.
void BM_DeepThemeChainFirstLookup(benchmark::State& state) {
    makeThemeChain();
    chooseTheme("t0");
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(X11IconTheme::findIcon("tav-missing", 48));
    report(state);
}
BENCHMARK(BM_DeepThemeChainFirstLookup)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Every later lookup of an icon that is found nowhere.
void BM_DeepThemeChainNextLookup(benchmark::State& state) {
    makeThemeChain();
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(X11IconTheme::findIcon("tav-missing-too", 48));
    report(state);
}
BENCHMARK(BM_DeepThemeChainNextLookup)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string d = rootPath();
    setenv("XDG_DATA_HOME", (d + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (d + "/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
    setenv("HOME", (d + "/home").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
