#pragma once
#include "Base/Geometry.h"

/// The grid of the recent-apps pop-up: cells of 84 × 76 pt, 4 pt apart, centred in a panel at least
/// 176 pt wide, the bottom row 12 pt above the panel's bottom edge.
namespace RecentLayout {
constexpr double cellWidth = 84;
constexpr double cellHeight = 76;
constexpr double cellGap = 4;
constexpr double minPanelWidth = 176;

Size gridSize(int count, int perRow);
/// The cell's origin in the panel (y up); row 0 is the top row.
Point cellOrigin(int index, int count, int perRow);
/// The whole panel: the grid plus margins, the header and the "Clear List" button row.
Size panelSize(int count, int perRow);
/// Cells per row for a recent-apps limit: half the limit rounded up, at least 1.
int perRow(int recentLimit);
} // namespace RecentLayout
