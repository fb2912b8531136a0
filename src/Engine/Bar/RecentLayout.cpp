/*
 * Sizes the recent-apps grid and its panel, and places cells with the same measures, so cellOrigin
 * and panelSize must agree on margins.
 */
#include "Engine/Bar/RecentLayout.h"

#include <algorithm>

namespace RecentLayout {

Size gridSize(int count, int perRow) {
    if (count < 1) return {0, 0};
    const int columns = perRow < 2 ? 1 : std::min(perRow, count);
    const int p = std::max(perRow, 1);
    // Rounds up: 5 cells at 3 per row need 2 rows.
    const int rows = (count + p - 1) / p;
    return {columns * cellWidth + (columns - 1) * cellGap, rows * cellHeight + (rows - 1) * cellGap};
}

Point cellOrigin(int index, int count, int perRow) {
    const int p = std::max(perRow, 1);
    const int row = index / p, column = index % p;
    const Size grid = gridSize(count, perRow);
    const double x =
        column * (cellWidth + cellGap) + (std::max(minPanelWidth, grid.width + 24) - grid.width) / 2;
    // Counts down from the grid's top: with two rows (156 pt), row 0 lies at 92 and row 1 at 12.
    const double y = grid.height + 12 - (row + 1) * cellHeight - row * cellGap;
    return {x, y};
}

Size panelSize(int count, int perRow) {
    const Size grid = gridSize(count, perRow);
    return {std::max(minPanelWidth, grid.width + 24), grid.height + 48};
}

int perRow(int recentLimit) {
    // A limit of 5 gives 3 per row.
    return std::max((recentLimit + 1) / 2, 1);
}

} // namespace RecentLayout
