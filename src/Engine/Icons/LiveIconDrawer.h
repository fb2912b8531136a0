#pragma once
#include <QPainterPath>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Engine/Icons/IconGlyphs.h"

/// The icons the system draws itself: the live calendar page, the analog and digital clocks, the
/// Shortcuts item and the tile of a pinned group. All share one look, a squircle tile a little
/// smaller than the canvas with a soft drop shadow, so they sit among app icons. Every function
/// answers an image of `pointSize` points holding one square bitmap of `pointSize` x `scale`
/// pixels (rounded, at least 1); a drawing that cannot be made is an empty image of that size.
namespace LiveIconDrawer {

Platform::ImageRef calendarImage(const IconGlyphs* glyphs, const std::string& month, const std::string& day,
                                 double pointSize, double scale);
Platform::ImageRef digitalClockImage(const IconGlyphs* glyphs, const std::string& hour,
                                     const std::string& minute, double pointSize, double scale);
/// `hour` 0 to 23, `minute` 0 to 59; hands only, no second hand.
Platform::ImageRef analogClockImage(const IconGlyphs* glyphs, int hour, int minute, double pointSize,
                                    double scale);
Platform::ImageRef shortcutsImage(double pointSize, double scale);
/// Up to four icons in a two-by-two grid from the top left; the rest are ignored.
Platform::ImageRef groupImage(const std::vector<Platform::ImageRef>& icons, double pointSize, double scale);

/// The tile outline: a square whose corners are quarters of the superellipse |x|^3 + |y|^3 = 1,
/// counter-clockwise in y-up coordinates.
QPainterPath shapePath(const Rect& rect);

/// The tile inside a canvas of `side` pixels.
Rect tileRect(double side);

} // namespace LiveIconDrawer
