/*
 * Serves system pictures as 32 by 32 tiles of one colour, or nullptr for those in missing_.
 */
#include "Platform/Sim/SimSystemIcons.h"

namespace Platform {

namespace {
ImageRef tile(uint32_t colour) {
    return Image::filled(32, 32, {32, 32}, colour);
}
} // namespace

ImageRef SimSystemIcons::systemImage(SystemImage which) const {
    if (missing_.count(which)) return nullptr;
    return tile(which == SystemImage::trashFull ? trashFullColour : trashEmptyColour);
}

// Does not consult missing_, so remove() cannot take this icon away.
ImageRef SimSystemIcons::genericApplicationIcon() const {
    return tile(applicationColour);
}

} // namespace Platform
