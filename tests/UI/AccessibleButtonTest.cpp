/*
 * Checks what AccessibleButton adds to a plain QWidget: presses from the keyboard and from
 * assistive tools, and news of its state for screen readers. `attach` takes three callbacks, for
 * the press, the selected state and the expanded state, and a test leaves empty those it does not
 * need. The widget keeps no copy the tests set directly: they change a variable behind a callback,
 * then call `stateChanged`.
 */
#include "UI/AccessibleButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "AccessibilityEvents.h"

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
    // Keypad Enter carries a modifier of its own and must still press, so a check for no modifiers
    // at all would fail here. A held key arrives as auto-repeat and must not press again.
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
        // Built by hand because the auto-repeat flag has to be set per row.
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
    // Tries the three ways in turn, the tool's action, a direct call and a key, and none may reach
    // the callback.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    button->press();
    QTest::keyClick(&widget, Qt::Key_Space);
    EXPECT_EQ(presses, 0);
    widget.setEnabled(true);
    // The interface fetched while the widget was disabled must work again, and a count of exactly
    // 1 shows that no earlier press was held back and delivered now.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
}

// A chosen card or an opened section was right only when read again: each change is announced,
// in the events the bridge to screen readers carries (a selection event for the selected state, a
// change of the checked state for an open section).
TEST(AccessibleButton, AnnouncesEachChangeOfItsSelectedOrExpandedState) {
    QWidget choice, section;
    bool selected = false, open = false;
    AccessibleButton* card = AccessibleButton::attach(&choice, {[] {}, [&] { return selected; }, {}});
    AccessibleButton* disclosure = AccessibleButton::attach(&section, {[] {}, {}, [&] { return open; }});
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&section);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->state().checked);
    // Both states start false, so going on and then off makes each round a real change.
    for (const bool now : {true, false}) {
        SCOPED_TRACE(now ? "on" : "off");
        // Made anew each round and before the change, so it listens when the events are sent.
        TestSupport::AccessibilityEvents heard;
        selected = open = now;
        card->stateChanged();
        disclosure->stateChanged();
        EXPECT_TRUE(heard.has(QAccessible::StateChanged, &choice,
                              [](const QAccessible::State& s) { return bool(s.selected); }));
        EXPECT_TRUE(heard.has(now ? QAccessible::SelectionAdd : QAccessible::SelectionRemove, &choice));
        // Expected in the off round too: the flags in the event tell which states changed, not
        // their new values. Those are read from the interface below.
        EXPECT_TRUE(heard.has(QAccessible::StateChanged, &section,
                              [](const QAccessible::State& s) { return s.expanded && s.checked; }));
        EXPECT_EQ(bool(a->state().checked), now);
        EXPECT_EQ(bool(a->state().expanded), now);
        EXPECT_FALSE(a->state().collapsed) << "a state the bridge cannot take back once read";
    }
}

} // namespace AccessibleButtonTestFile
