#pragma once

class QWidget;

/// Tab's way through a page.
namespace TabOrder {

/// Makes Tab follow `page`'s box layouts, top to bottom and left to right, whatever order the
/// controls were made in: rows rebuilt from a model would otherwise come after everything else.
void followLayout(QWidget* page);

} // namespace TabOrder
