#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "UI/WheelScrollsPage.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace WheelScrollsPageTestFile {

/// One wheel step down over the middle of `w`, as the toolkit delivers it.
void wheelDownOver(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

/// A page much taller than its window, with one control of each kind among spacers.
struct Page {
    QScrollArea area;
    QWidget* content = new QWidget;
    QSlider* slider = new QSlider(Qt::Horizontal);
    QSpinBox* spin = new QSpinBox;
    QComboBox* combo = new QComboBox;

    Page() {
        auto* v = new QVBoxLayout(content);
        slider->setRange(0, 20);
        slider->setValue(10);
        spin->setRange(0, 20);
        spin->setValue(10);
        combo->addItems({"a", "b", "c", "d", "e"});
        combo->setCurrentIndex(2);
        for (QWidget* w : std::initializer_list<QWidget*>{slider, spin, combo}) {
            v->addSpacing(150);
            v->addWidget(w);
        }
        v->addSpacing(600);
        area.setWidget(content);
        area.resize(300, 200);
        new WheelScrollsPage(&area);
        area.show();
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

TEST(WheelScrollsPage, AnUnfocusedControlPassesTheWheelToThePageAndAFocusedOneTakesIt) {
    struct Row {
        const char* name;
        QWidget* (*control)(Page&);
        int (*value)(Page&);
    };
    const Row rows[] = {
        {"slider", [](Page& p) -> QWidget* { return p.slider; }, [](Page& p) { return p.slider->value(); }},
        {"spin box", [](Page& p) -> QWidget* { return p.spin; }, [](Page& p) { return p.spin->value(); }},
        {"pop-up button", [](Page& p) -> QWidget* { return p.combo; },
         [](Page& p) { return p.combo->currentIndex(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Page page;
        QWidget* control = r.control(page);
        const int before = r.value(page);
        // The toolkit would focus a wheel-focus control under the wheel before the page sees it.
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);

        wheelDownOver(control);
        EXPECT_EQ(r.value(page), before) << "the setting stays";
        EXPECT_GT(page.scrolled(), 0) << "the page moves";

        page.area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page.area));
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const int scrolled = page.scrolled();
        wheelDownOver(control);
        EXPECT_NE(r.value(page), before) << "the focused control turns";
        EXPECT_EQ(page.scrolled(), scrolled) << "and the page stays";
    }
}

TEST(WheelScrollsPage, ThePagesOwnScrollBarAndControlsElsewhereKeepTheWheel) {
    Page page;
    wheelDownOver(page.area.verticalScrollBar());
    EXPECT_GT(page.scrolled(), 0);

    // A slider outside any guarded page turns as always.
    QSlider loose(Qt::Horizontal);
    loose.setRange(0, 20);
    loose.setValue(10);
    loose.show();
    wheelDownOver(&loose);
    EXPECT_NE(loose.value(), 10);
}

} // namespace WheelScrollsPageTestFile
