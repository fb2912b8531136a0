#pragma once
#include <string>
#include <vector>

#include "Base/Geometry.h"

/// Labels for preview cards: a title that occurs more than once gets its window's size appended,
/// so that windows of equal title can be told apart.
namespace PreviewTitles {

/// One label per title; `sizes` holds at least as many entries as `titles`.
std::vector<std::string> labels(const std::vector<std::string>& titles, const std::vector<Size>& sizes);

/// "W × H", each side rounded to a whole number, halves away from zero.
std::string sizeText(Size size);

} // namespace PreviewTitles
