/*
 * Checks the About window through its controller: the texts it shows, its reuse after closing, and
 * the feedback hook. Each test builds its own model and controller, then reads the widgets through
 * `hosting()` and the window through `window()`.
 */
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include "UI/About/AboutWindowController.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AboutWindowControllerTestFile {

namespace {
AboutView::Texts aboutTexts() {
    return {"https://example.org/tavrelin", "mail@example.org", "Copyright"};
}
} // namespace

TEST(AboutWindowController, ShowsTheVersionAndFollowsTheModel) {
    AboutModel model("Version 1.2 (build 45)");
    AboutWindowController controller(model, aboutTexts(), QPixmap(96, 96));
    ASSERT_TRUE(controller.window());
    EXPECT_EQ(controller.window()->windowTitle(), "About Tavrelin");
    EXPECT_EQ(controller.hosting()->versionLabel()->text(), "Version 1.2 (build 45)");
    EXPECT_TRUE(controller.hosting()->websiteLink()->text().contains(">example.org<"));
    // Setting the field is all the test does; the label has to follow without a call to the
    // controller.
    model.versionLine = "Version 2";
    EXPECT_EQ(controller.hosting()->versionLabel()->text(), "Version 2");
}

TEST(AboutWindowController, ClosingHidesTheWindowAndShowingAgainReusesItRefitted) {
    AboutModel model("Version 1");
    AboutWindowController controller(model, aboutTexts(), QPixmap(96, 96));
    controller.showWindow();
    QWidget* first = controller.window();
    const QPoint topLeft = first->pos();
    first->close();
    EXPECT_FALSE(first->isVisible());
    // Fitted while hidden, so the checks below also show that this moves nothing.
    controller.fit();
    controller.showWindow();
    EXPECT_EQ(controller.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), topLeft);
    EXPECT_EQ(first->width(), 340);
    // More than 144: the 96 pixels of the picture's height and twice 24.
    EXPECT_GT(first->height(), 96 + 24 * 2);
}

TEST(AboutWindowController, TheFeedbackButtonCallsItsHook) {
    AboutModel model("Version 1");
    AboutWindowController controller(model, aboutTexts(), QPixmap(96, 96));
    int feedbacks = 0;
    controller.hosting()->onFeedback = [&] { ++feedbacks; };
    QTest::mouseClick(controller.hosting()->feedbackButton(), Qt::LeftButton);
    EXPECT_EQ(feedbacks, 1);
    EXPECT_EQ(controller.hosting()->feedbackButton()->text(), "mail@example.org");
}

} // namespace AboutWindowControllerTestFile
