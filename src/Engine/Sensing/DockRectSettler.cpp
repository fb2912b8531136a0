/*
 * Debounces Dock rectangle reads through two fields, the accepted read and one candidate.
 */
#include "Engine/Sensing/DockRectSettler.h"

DockRectSettler::Outcome DockRectSettler::feed(const Read& read, bool pointerOnDock) {
    if (read == accepted) {
        candidate.reset();
        return {Outcome::Kind::unchanged, {}};
    }
    if (pointerOnDock) {
        candidate.reset();
        return {Outcome::Kind::waitingForPointer, {}};
    }
    // With A accepted, the reads A, B, C, C give unchanged, pending, pending, accepted.
    if (candidate && *candidate == read) {
        accepted = read;
        candidate.reset();
        return {Outcome::Kind::accepted, read};
    }
    candidate = read;
    return {Outcome::Kind::pending, {}};
}
