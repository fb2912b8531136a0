/*
 * Ties a combo box to a model field in both directions through a list of label and value pairs,
 * where an item's index is its place in the list.
 */
#pragma once
// The pop-up picker of the panes, shared by the files that build them.
#include <QComboBox>
#include <QSignalBlocker>

#include "UI/Settings/SettingsView.h"

template <class E>
QComboBox* SettingsView::makePicker(Observable<E>& field, const char* name,
                                    std::vector<std::pair<QString, E>> options) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& o : options)
        combo->addItem(o.first);
    // Connected after the items are added: the first addItem selects index 0 and emits this
    // signal, which would overwrite the field with the first option.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [&field, options](int i) {
        if (i >= 0 && i < static_cast<int>(options.size())) field = options[i].second;
    });
    onSync([combo, &field, options] {
        QSignalBlocker block(combo);
        for (int i = 0; i < static_cast<int>(options.size()); ++i)
            if (options[i].second == field()) combo->setCurrentIndex(i);
    });
    return combo;
}
