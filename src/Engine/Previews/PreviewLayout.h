#pragma once
#include <cstdint>

#include "Base/Geometry.h"

/// Sizes of the preview panel, in points, with y up inside the panel.
namespace PreviewLayout {

constexpr double panelHeight = 195;
constexpr double margin = 12;
constexpr double cardWidth = 200;
constexpr double cardHeight = 147;
constexpr double cardGap = 12;
constexpr double cardPitch = cardWidth + cardGap;
constexpr int cardsWithoutScrolling = 6;
/// Between the bar and the panel.
constexpr double barGap = 6;
/// Offered beside a vertical bar even when less room is left.
constexpr double minWidthBesideVerticalBar = 200;
/// Room kept in the header for the help button while Screen Recording is missing.
constexpr double helpReserve = 24;
constexpr double helpButtonSide = 16;
/// Window pictures are fitted into this box without enlarging.
constexpr double thumbnailMaxWidth = 200;
constexpr double thumbnailMaxHeight = 125;

/// The panel for `cardCount` cards (at most six shown without scrolling), at least
/// `minContentWidth` wide inside its margins, at most `maxWidth` in all.
Size panelSize(int64_t cardCount, double minContentWidth, double maxWidth);

/// Width of the strip holding all `cardCount` cards; 0 for none.
double stripWidth(int64_t cardCount);

/// Where the n-th card (from 0) stands in the strip.
Rect cardFrame(int64_t n);

Rect headerFrame(Size panel, bool screenRecordingGranted);
Rect helpButtonFrame(Size panel);
Rect stripFrame(Size panel);

/// A window's size fitted into the thumbnail box, never enlarged.
Size fittedThumbnailSize(Size window);

} // namespace PreviewLayout
