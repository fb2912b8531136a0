#include "UI/Bar/Panel/EmptyTextWidthWatcher.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

#include "Engine/Rules/BarLayout.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace EmptyTextWidthWatcherTestFile {

namespace {
/// Sets the application font for one test and puts the previous one back.
class AppFontForTest {
  public:
    explicit AppFontForTest(const QFont& font) : previous_(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~AppFontForTest() { QGuiApplication::setFont(previous_); }

  private:
    QFont previous_;
};

QString dejaVuMono() {
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).first();
}
} // namespace

TEST(EmptyTextWidthWatcher, MeasuresTheAppFontAt13Points) {
    const QString mono = dejaVuMono();
    ASSERT_FALSE(mono.isEmpty()) << "fonts-dejavu-core is needed";
    AppFontForTest font{QFont(mono, 40)}; // the size of the app font plays no part
    EmptyTextWidthWatcher watcher;

    // A monospaced font: every glyph advances 1233/2048 em, so the width follows from the pixel size
    // (13 pt are 13 logical pixels, as every frame counts them).
    const double pixels = 13;
    const double want = std::ceil(8 * 1233.0 / 2048.0 * pixels);
    const double width = watcher.width();
    EXPECT_NEAR(width, want, 1.0);
    EXPECT_EQ(width, std::ceil(width));
    EXPECT_EQ(BarLayout::length(BarContents{}, 48, width), std::max(width + 32, 120.0));
}

TEST(EmptyTextWidthWatcher, MeasuresAgainWhenTheAppFontChanges) {
    const QString mono = dejaVuMono();
    ASSERT_FALSE(mono.isEmpty()) << "fonts-dejavu-core is needed";
    AppFontForTest font{QFont(mono)};
    EmptyTextWidthWatcher watcher;
    const double monoWidth = watcher.width();

    QGuiApplication::setFont(QFont("DejaVu Serif"));
    const double serifWidth = watcher.width();
    EXPECT_EQ(serifWidth, EmptyTextWidthWatcher::measure(QFont("DejaVu Serif")));
    EXPECT_NE(serifWidth, monoWidth);
}

} // namespace EmptyTextWidthWatcherTestFile
