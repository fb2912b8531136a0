/*
 * Collects the focusable widgets of a page depth first, in the order of its layout items, and
 * links neighbours into Tab's chain.
 */
#include "UI/TabOrder.h"

#include <vector>

#include <QLayout>
#include <QWidget>

namespace TabOrder {

namespace {

void collect(QLayout* layout, std::vector<QWidget*>& out);

void collect(QWidget* widget, std::vector<QWidget*>& out) {
    // A widget with a focus proxy hands its focus to another widget, so it is left out, but its
    // own layout is still searched.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) out.push_back(widget);
    if (QLayout* layout = widget->layout()) collect(layout, out);
}

void collect(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, out);
        else if (QLayout* inner = item->layout())
            collect(inner, out);
    }
}

} // namespace

void followLayout(QWidget* page) {
    std::vector<QWidget*> order;
    if (QLayout* layout = page->layout()) collect(layout, order);
    // For A, B, C this links A to B, then B to C; fewer than two widgets link nothing.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace TabOrder
