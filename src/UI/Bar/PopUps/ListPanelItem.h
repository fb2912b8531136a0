#pragma once
#include <string>

#include "Base/Image.h"

/// One row of an item list: a title, a small icon, an optional running dot, and whether the row can
/// be dragged out of the list.
struct ListPanelItem {
    std::string title;
    Platform::ImageRef icon;
    bool showsDot = false;
    bool canDrag = false;

    bool operator==(const ListPanelItem&) const = default;
};

/// The phases of a row dragged out of an item list.
enum class ListDragPhase { began, moved, ended };
