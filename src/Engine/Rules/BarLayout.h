#pragma once
#include <optional>
#include <vector>

#include "Base/Geometry.h"
#include "Engine/Rules/BarContents.h"
#include "Engine/Rules/BarElement.h"

/// The slot layout of a bar. A bar shows up to three groups from its start (left, or top when
/// vertical): the pinned slots, the open apps and the tail items; the slot index counts through all
/// three in that order. Geometry in points, s the icon size: 8 pt padding at both ends, icons of one
/// group 8 pt apart, 5 pt more at each separator, thickness 16 + s.
namespace BarLayout {

constexpr double padding = 8;
constexpr double spacing = 8;
constexpr double separatorExtra = 5;
/// The text an empty bar shows, and its size in the system font.
constexpr const char* emptyText = "Tavrelin";
constexpr double emptyTextPointSize = 13;

/// What a slot index denotes; the payload indexes the bar model's pinned, open-app or tail list.
struct Slot {
    enum class Kind { pinned, open, tail };
    Kind kind = Kind::pinned;
    int index = 0;

    static Slot pinned(int i) { return {Kind::pinned, i}; }
    static Slot open(int i) { return {Kind::open, i}; }
    static Slot tail(int i) { return {Kind::tail, i}; }
    bool operator==(const Slot&) const = default;
};

std::vector<BarElement> elements(const BarContents& contents);

/// The number of non-empty groups minus one, never below 0.
int separatorCount(const BarContents& contents);

/// Where slot `slot` starts along the bar (padding included); the caller keeps `slot` within the bar.
double slotStart(int slot, const BarContents& contents, double iconSize);

/// The bar's length: 16 + n·s + 8·(n − 1) + 5·separators for n slots, else room for the empty text.
double length(const BarContents& contents, double iconSize);

/// The slot under `point` (bar coordinates, origin bottom-left, y up); none in padding, gaps, on
/// separators and past the last icon. Of `barSize` only the height is read, and only when vertical.
std::optional<int> iconIndex(Point point, Size barSize, bool vertical, const BarContents& contents,
                             double iconSize);

/// The width of the empty text in the application's font at 13 pt, rounded up, as the UI last
/// measured it (it measures again whenever the application font changes); 0 until then.
double measuredEmptyTextWidth();
/// The UI's hook: the width it measured for the empty text. Safe from any thread.
void setMeasuredEmptyTextWidth(double width);

// The positional form (open apps, pinned slots, [icon size,] tail items), kept while callers move to
// BarContents; the order is easy to get wrong, so new code uses the struct.
inline std::vector<BarElement> elements(int iconCount, int pinnedCount, int tail) {
    return elements(BarContents{pinnedCount, iconCount, tail});
}
inline int separatorCount(int iconCount, int pinnedCount, int tail) {
    return separatorCount(BarContents{pinnedCount, iconCount, tail});
}
inline double slotStart(int slot, int iconCount, int pinnedCount, double iconSize, int tail) {
    return slotStart(slot, BarContents{pinnedCount, iconCount, tail}, iconSize);
}
inline double length(int iconCount, int pinnedCount, double iconSize, int tail) {
    return length(BarContents{pinnedCount, iconCount, tail}, iconSize);
}
inline std::optional<int> iconIndex(Point point, Size barSize, bool vertical, int iconCount, int pinnedCount,
                                    double iconSize, int tail) {
    return iconIndex(point, barSize, vertical, BarContents{pinnedCount, iconCount, tail}, iconSize);
}

} // namespace BarLayout
