#include "UI/AccessibleButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AccessibleButtonTestFile {

TEST(AccessibleButton, OnlyAPlainSpaceOrReturnPressesIt) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int presses;
    };
    const Row rows[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
        {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Space held down", Qt::Key_Space, Qt::NoModifier, true, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, false, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, false, 0},
    };
    for (const auto& r : rows) {
        QWidget widget;
        int presses = 0;
        AccessibleButton::attach(&widget, {[&] { ++presses; }, {}, {}});
        QKeyEvent event(QEvent::KeyPress, r.key, r.modifiers, QString(), r.autoRepeat);
        QApplication::sendEvent(&widget, &event);
        EXPECT_EQ(presses, r.presses) << r.name;
    }
}

TEST(AccessibleButton, ADisabledOneOffersNoPressAndIgnoresOne) {
    QWidget widget;
    int presses = 0;
    AccessibleButton* button = AccessibleButton::attach(&widget, {[&] { ++presses; }, {}, {}});
    widget.setEnabled(false);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    button->press();
    QTest::keyClick(&widget, Qt::Key_Space);
    EXPECT_EQ(presses, 0);
    widget.setEnabled(true);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
}

} // namespace AccessibleButtonTestFile
