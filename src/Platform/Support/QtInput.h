#pragma once
#include <Qt>
#include <cstdint>

/// Pointer buttons and keyboard modifiers between Qt's flags and the platform's bits, both ways:
/// the one table the backends read events through and make them with.
namespace Platform::QtInput {

/// `PointerButton` bits of Qt buttons; the middle button counts as `other`.
uint32_t buttons(Qt::MouseButtons qt);
Qt::MouseButtons qtButtons(uint32_t buttons);
/// The Qt button of one `PointerButton` bit; anything but right or other is the left button.
Qt::MouseButton qtButton(uint32_t button);

/// `PointerModifier` flags of Qt modifiers: Alt is option and Meta is command.
uint64_t modifiers(Qt::KeyboardModifiers qt);
Qt::KeyboardModifiers qtModifiers(uint64_t flags);

} // namespace Platform::QtInput
