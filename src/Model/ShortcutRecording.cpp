#include "Model/ShortcutRecording.h"

ShortcutRecording ShortcutRecording::interpret(uint32_t keyCode, uint32_t modifiers,
                                               const Platform::DesktopWords& words) {
    constexpr uint32_t deleteKey = 51, forwardDelete = 117, escape = 53;
    // Bits such as Caps Lock are not modifiers of a combination.
    const uint32_t held = modifiers & KeyCombo::allModifiers;
    // Only a bare Delete or Esc steers the recorder; with a modifier they are ordinary keys.
    if ((keyCode == deleteKey || keyCode == forwardDelete) && held == 0) return clear();
    if (keyCode == escape && held == 0) return cancel();
    const KeyCombo combo{keyCode, held};
    if (auto problem = combo.problem()) return message(KeyCombo::message(*problem, words));
    return accept(combo);
}
