#pragma once
#include <cstdint>
#include <string>

#include "Model/KeyCombo.h"

/// The shortcut recorder's decision on one key press.
struct ShortcutRecording {
    enum class Kind {
        accept,  // take `combo`
        message, // show `text`, keep recording
        cancel,  // stop, keep the old shortcut
        clear,   // remove the shortcut
    };

    Kind kind = Kind::cancel;
    KeyCombo combo;
    std::string text;

    bool operator==(const ShortcutRecording&) const = default;

    static ShortcutRecording accept(KeyCombo combo) { return {Kind::accept, combo, {}}; }
    static ShortcutRecording message(std::string text) { return {Kind::message, {}, std::move(text)}; }
    static ShortcutRecording cancel() { return {Kind::cancel, {}, {}}; }
    static ShortcutRecording clear() { return {Kind::clear, {}, {}}; }

    /// `modifiers` are the stored modifier bits (KeyCombo::command …); other bits are ignored.
    /// Messages are in `words`, the desktop's.
    static ShortcutRecording interpret(uint32_t keyCode, uint32_t modifiers,
                                       const Platform::DesktopWords& words);
};
