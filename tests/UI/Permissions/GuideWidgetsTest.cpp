#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "UI/Permissions/GuideWidgets.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace GuideWidgetsTestFile {

// A wrapped text measures its height by its width from the start: the window that fits its page
// asks before the style has touched the label, and a label that answered "no height for width"
// there gave the page no height at all (a blank Permissions window on X11).
TEST(GuideWidgets, AWrappedLabelMeasuresItsHeightByItsWidthBeforeItIsShown) {
    const QString text = "Tavrelin uses this permission to bring the correct window to the front when you "
                         "click an icon, to minimize windows, and to exclude popups and panels.";
    for (QLabel* made : {GuideWidgets::label(text, QFont(), Qt::black), GuideWidgets::paragraph(text)}) {
        std::unique_ptr<QLabel> label(made);
        EXPECT_TRUE(label->hasHeightForWidth());
        EXPECT_GT(label->heightForWidth(200), label->heightForWidth(2000)) << "narrower wraps taller";
    }
}

} // namespace GuideWidgetsTestFile
