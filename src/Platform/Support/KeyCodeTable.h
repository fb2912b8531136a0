#pragma once
#include <cstdint>
#include <optional>

#include <Qt>

namespace Platform {

/// The one table between the toolkit's key events and the key codes and modifier bits that the
/// global shortcut is stored with (see `KeyCombo`), so a recorded shortcut means the same key on
/// every backend.
namespace KeyCodeTable {

/// The stored key code of a toolkit key; keys typed with Shift on a US layout ("!", "{") give the
/// code of their unshifted key. None for a key the table does not know.
std::optional<uint32_t> keyCode(int qtKey);
/// The toolkit key of a stored key code (the unshifted one); none when unknown.
std::optional<int> qtKey(uint32_t keyCode);
/// The stored modifier bits: Control is Control, Alt is Option, Meta (the logo key) is Command.
uint32_t modifiers(Qt::KeyboardModifiers modifiers);
/// The toolkit modifiers of stored bits.
Qt::KeyboardModifiers qtModifiers(uint32_t modifiers);

} // namespace KeyCodeTable
} // namespace Platform
