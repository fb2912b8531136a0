/*
 * Gives controls their accessible names, and ties a label to a control as its buddy where the name
 * must also come from a label.
 */
#include "UI/AccessibleName.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>

namespace AccessibleName {

namespace {

// Marks the labels set() made, so a later call renames the existing one instead of adding another.
const char* const hiddenLabelName = "accessibleNameLabel";

} // namespace

void byLabel(QWidget* control, QLabel* label) {
    // The text is copied once; later changes to the label do not reach the name.
    control->setAccessibleName(label->text());
    label->setBuddy(control);
}

void set(QWidget* control, const QString& name) {
    control->setAccessibleName(name);
    if (!qobject_cast<QComboBox*>(control) || !control->parentWidget()) return;
    // Several drop-downs may share a parent, so the buddy decides which hidden label belongs to
    // this one.
    QLabel* label = nullptr;
    for (auto* l :
         control->parentWidget()->findChildren<QLabel*>(hiddenLabelName, Qt::FindDirectChildrenOnly))
        if (l->buddy() == control) label = l;
    if (!label) {
        label = new QLabel(control->parentWidget());
        label->setObjectName(hiddenLabelName);
        label->hide();
    }
    // A label that stands for a control takes a single & as a key mnemonic.
    label->setText(QString(name).replace('&', "&&"));
    label->setBuddy(control);
}

bool hasOwnWords(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return !button->text().isEmpty();
    return !qobject_cast<const QComboBox*>(control) && !qobject_cast<const QAbstractSlider*>(control);
}

} // namespace AccessibleName
