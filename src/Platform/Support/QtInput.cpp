/*
 * Translates pointer buttons and keyboard modifiers between Qt's flags and the platform's bits.
 * Both directions of a set conversion scan the same table, so listed flags survive a round trip
 * and unlisted ones are dropped. qtButton stands apart: it maps a single button and falls back to
 * left.
 */
#include "Platform/Support/QtInput.h"

#include <array>
#include <utility>

#include "Platform/Pointer.h"

namespace Platform::QtInput {

namespace {

// A button added here must also raise the array size, and qtButton needs its own case.
constexpr std::array<std::pair<Qt::MouseButton, uint32_t>, 3> buttonTable{{
    {Qt::LeftButton, PointerButton::left},
    {Qt::RightButton, PointerButton::right},
    {Qt::MiddleButton, PointerButton::other},
}};

constexpr std::array<std::pair<Qt::KeyboardModifier, uint64_t>, 4> modifierTable{{
    {Qt::ShiftModifier, PointerModifier::shift},
    {Qt::ControlModifier, PointerModifier::control},
    {Qt::AltModifier, PointerModifier::option},
    {Qt::MetaModifier, PointerModifier::command},
}};

} // namespace

uint32_t buttons(Qt::MouseButtons qt) {
    uint32_t out = 0;
    // Left and back pressed together yield only the left bit, as back has no row.
    for (const auto& [q, bit] : buttonTable)
        if (qt & q) out |= bit;
    return out;
}

Qt::MouseButtons qtButtons(uint32_t buttons) {
    Qt::MouseButtons out;
    for (const auto& [q, bit] : buttonTable)
        if (buttons & bit) out |= q;
    return out;
}

Qt::MouseButton qtButton(uint32_t button) {
    // Compares the whole value rather than testing bits, so right combined with left would come
    // out as left.
    if (button == PointerButton::right) return Qt::RightButton;
    if (button == PointerButton::other) return Qt::MiddleButton;
    return Qt::LeftButton;
}

uint64_t modifiers(Qt::KeyboardModifiers qt) {
    uint64_t out = 0;
    for (const auto& [q, flag] : modifierTable)
        if (qt & q) out |= flag;
    return out;
}

Qt::KeyboardModifiers qtModifiers(uint64_t flags) {
    Qt::KeyboardModifiers out;
    for (const auto& [q, flag] : modifierTable)
        if (flags & flag) out |= q;
    return out;
}

} // namespace Platform::QtInput
