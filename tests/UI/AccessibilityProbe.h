#pragma once
// What a person meets of a control without a pointer or without sight: the ways to work a checkable
// control, the name a screen reader reads for a control, and the focus ring in a picture of it.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace AccessibilityProbe {

/// The ways a person works a control.
enum class Way { click, space, assistiveTool };
inline constexpr Way everyWay[] = {Way::click, Way::space, Way::assistiveTool};

inline const char* name(Way way) {
    switch (way) {
    case Way::click:
        return "a click";
    case Way::space:
        return "Space";
    case Way::assistiveTool:
        return "the assistive tool's action";
    }
    return "";
}

/// Works `button` as `way` says. An assistive tool runs the one action the control offers for it:
/// Toggle on a checkable control, else Press. Space needs the window active.
inline void workOn(QAbstractButton* button, Way way) {
    switch (way) {
    case Way::click:
        button->click();
        return;
    case Way::space:
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Space);
        return;
    case Way::assistiveTool: {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        const QStringList actions = a->actionInterface()->actionNames();
        const QString action = actions.contains(QAccessibleActionInterface::toggleAction())
                                   ? QAccessibleActionInterface::toggleAction()
                                   : QAccessibleActionInterface::pressAction();
        ASSERT_TRUE(actions.contains(action)) << actions.join(",").toStdString();
        a->actionInterface()->doAction(action);
        return;
    }
    }
}

/// Whether a screen reader reads `control` as checked.
inline bool readAsChecked(QWidget* control) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a && a->state().checked;
}

/// The name a screen reader reads for `control`. On this desktop Qt reads a drop-down by the entry
/// it shows, and its name comes from the label that stands for it.
inline QString readName(QWidget* control) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    if (!a) return {};
    if (qobject_cast<QComboBox*>(control)) {
        const auto labels = a->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return a->text(QAccessible::Name);
}

/// How many pixels of `picture` have the focus ring's blue: the ring is drawn in a clear blue that
/// no control's own face, frame or text uses.
inline int ringPixels(const QImage& picture) {
    int n = 0;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (c.blue() > 225 && c.red() < 170 && c.green() > 150 && c.green() < 225) ++n;
        }
    return n;
}

} // namespace AccessibilityProbe
