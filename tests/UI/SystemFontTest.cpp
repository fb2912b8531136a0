#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

#include "UI/SystemFont.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SystemFontTestFile {

namespace {
/// The system font of these tests, whatever the machine's default.
struct DejaVu {
    QFont before = QGuiApplication::font();
    DejaVu() { QGuiApplication::setFont(QFont("DejaVu Sans")); }
    ~DejaVu() { QGuiApplication::setFont(before); }
};

struct Text {
    std::string name;
    QString text;
    double points;
    QFont::Weight weight;
    double width, height; // the frame the text is drawn in
};

double badgeHeight(double s) {
    return std::round(0.4 * s);
}
} // namespace

TEST(SystemFont, APointIsOneLogicalPixel) {
    DejaVu font;
    for (double points : {10.0, 11.0, 12.0, 13.0})
        EXPECT_EQ(SystemFont::of(points).pixelSize(), int(points)) << points;
    EXPECT_EQ(SystemFont::of(9.5).pixelSize(), 10) << "half a pixel rounds away from zero";
    EXPECT_EQ(SystemFont::points(SystemFont::of(12, QFont::DemiBold)), 12);
}

TEST(SystemFont, EveryTextOfTheBarsAndPopUpsFitsItsFrame) {
    DejaVu font;
    std::vector<Text> rows = {
        // The header truncates at its end in the narrowest grid (one app); from two apps on it is whole.
        {"recent apps header", "Recent apps", 12, QFont::DemiBold, (2 * 84 + 4 + 24) - 96, 16},
        {"Clear List", "Clear List", 11, QFont::Normal, 64, 16},
        {"recent app name line", "Terminal", 11, QFont::Normal, 80, 16},
        {"item list header line", "Downloads", 12, QFont::DemiBold, 180 - 32, 16},
        {"item list row line", "Report.pdf", 13, QFont::Normal, 180 - 16 - 62, 18},
        {"preview header line", "Text Editor", 12, QFont::DemiBold, 200, 16},
        {"preview card title line", "Untitled Document 1", 11, QFont::Normal, 200, 16},
        {"Minimized badge on its box", "Minimized", 10, QFont::DemiBold, 200 - 12, 125},
        {"drag ghost label", "Remove from Bar", 12, QFont::Medium, 170 - 20, 22},
        {"notice", "That shortcut could not be run.", 12, QFont::Medium, 600, 28},
        {"sample bar label", "PREVIEW", 10, QFont::DemiBold, 120, 18},
    };
    for (double s : {16.0, 32.0, 48.0, 64.0, 96.0, 128.0}) {
        const double h = badgeHeight(s);
        const std::string at = " at " + std::to_string(int(s));
        // A badge is at least h wide and grows with its text: only its height is fixed.
        rows.push_back({"badge" + at, "8", std::round(0.62 * h), QFont::Bold, 1e6, h});
        rows.push_back({"empty bar" + at, "Tavrelin", 13, QFont::Normal, 1e6, s + 16});
    }
    for (const Text& r : rows) {
        const QFontMetricsF m(SystemFont::of(r.points, r.weight));
        EXPECT_LE(m.horizontalAdvance(r.text), r.width) << r.name;
        // The line of text, ascent to descent, stands inside the frame's height.
        EXPECT_LE(m.ascent() + m.descent(), r.height + 0.5) << r.name << ": " << m.ascent() + m.descent();
    }
}

} // namespace SystemFontTestFile
