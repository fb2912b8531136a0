#pragma once
#include "Base/Geometry.h"

namespace DragRemoveRule {
/// How far a point lies outside a rectangle; 0 inside it or on its border.
double distance(Point from, const Rect& to);
} // namespace DragRemoveRule
