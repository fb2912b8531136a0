// Drawing one bar of 20 icons at 2× scale, from scratch and after one icon changed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "Engine/Icons/IconImage.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockBarView.h"

namespace {

// The seed picks the hue, wrapped into 0 to 359. Seed 20 gives 740 % 360 = 20 at the top left and
// 80 at the bottom right.
Platform::ImageRef benchIcon(int seed) {
    // A 96 px picture (48 pt at 2×) with a gradient, so scaling has real work to do.
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the rounded rectangle leaves the margin and
    // corners untouched.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 96, 96);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 60) % 360, 220, 160));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 20, 20);
    // Painting has to finish before the picture is handed on.
    p.end();
    return IconImage::fromQImage(img, {48, 48});
}

// The view is built on the model, so the model must stay declared first: it is then created before
// the view and destroyed after it.
struct BenchBar {
    BarModel model;
    DockBarView view{model};
    QImage canvas;
    BenchBar() {
        std::vector<PinnedBarApp> pinned;
        for (int i = 0; i < 12; ++i) {
            PinnedBarApp p;
            p.bundleID = "app" + std::to_string(i);
            p.icon = benchIcon(i);
            // The first six pinned apps count as running, with pids 100 to 105; the other six have
            // none.
            p.pid = i < 6 ? std::optional<int32_t>(100 + i) : std::nullopt;
            p.showsDot = i < 6;
            pinned.push_back(p);
        }
        std::vector<BarApp> apps;
        for (int i = 0; i < 8; ++i) {
            BarApp a;
            // Pids 200 to 207 stay clear of the pinned ones, since badges are keyed by pid: 100 is
            // the first pinned app, 201 the second open one.
            a.pid = 200 + i;
            a.bundleID = "open" + std::to_string(i);
            a.icon = benchIcon(20 + i);
            apps.push_back(a);
        }
        model.pinned = pinned;
        model.apps = apps;
        model.badges = std::map<int32_t, std::string>{{100, "3"}, {201, "12"}};
        // Sizing comes after the model is filled, and the canvas takes its size from the view, so
        // keep this order.
        view.resize(view.barSize().toSize());
        canvas = QImage(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, painting stays in points while the canvas holds twice the pixels
        // each way.
        canvas.setDevicePixelRatio(2);
    }
    void paint() {
        // Each frame starts empty; otherwise translucent parts would build up over the previous
        // one.
        canvas.fill(Qt::transparent);
        view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

void BM_PaintBar20Icons2x(benchmark::State& state) {
    BenchBar bar;
    for (auto _ : state) {
        bar.paint();
        benchmark::DoNotOptimize(bar.canvas.constBits());
    }
}
BENCHMARK(BM_PaintBar20Icons2x)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterOneIconChanged(benchmark::State& state) {
    BenchBar bar;
    // The first full paint happens outside the timing.
    bar.paint();
    const Platform::ImageRef a = benchIcon(90), b = benchIcon(91);
    int n = 0;
    for (auto _ : state) {
        // What the live clock icon does every minute: one pinned item gets a new picture.
        auto pinned = bar.model.pinned();
        // The first pass takes a, the second b, so every pass brings in a picture different from
        // the one before.
        pinned[3].icon = (++n % 2) ? a : b;
        bar.model.pinned = std::move(pinned);
        bar.paint();
        benchmark::DoNotOptimize(bar.canvas.constBits());
    }
}
BENCHMARK(BM_RepaintAfterOneIconChanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
