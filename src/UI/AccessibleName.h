#pragma once
#include <QString>

class QLabel;
class QWidget;

/// The name assistive tools read for a control. On this desktop Qt reads a drop-down by the entry it
/// shows and leaves its name to the label that stands for it (the label relation screen readers
/// read first), so a drop-down is named both ways.
namespace AccessibleName {

/// Names `control` by `label`'s text and makes `label` stand for it; `label` is the control's sibling.
void byLabel(QWidget* control, QLabel* label);
/// Names `control` `name`; a drop-down also gets a hidden label of that name beside it. The control
/// must already stand in its parent.
void set(QWidget* control, const QString& name);
/// Whether `control` is read by words of its own (a button's title); a switch without a title, a
/// drop-down and a slider are not, and take their row's title.
bool hasOwnWords(const QWidget* control);

} // namespace AccessibleName
