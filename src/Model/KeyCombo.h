#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Base/DesktopWords.h"

/// One key combination of the global shortcut: a virtual key code (below 128) and modifier bits.
/// Both numbers are stored, so they keep the values of the original hot-key layer rather than
/// any toolkit's; mapping to toolkit keys happens at the UI boundary.
struct KeyCombo {
    static constexpr uint32_t command = 0x100;
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;
    static constexpr uint32_t control = 0x1000;
    static constexpr uint32_t allModifiers = command | shift | option | control;

    enum class Problem { noModifier, reservedBySystem, unusableKey };

    uint32_t keyCode = 0;
    uint32_t modifiers = 0;

    bool operator==(const KeyCombo&) const = default;

    /// Parses the text form "keyCode:modifiers" (two unsigned decimal numbers); nothing when the
    /// text is malformed, the key code is 128 or more, or a modifier bit is unknown. Problems are
    /// not checked here.
    static std::optional<KeyCombo> fromEncoded(std::string_view text);
    /// The text form, e.g. "12:256" for Command-Q.
    std::string encoded() const;

    /// The first reason the combination cannot be used, or nothing.
    std::optional<Problem> problem() const;
    /// What the user is told about a problem, in the words of the desktop the app runs on.
    static std::string message(Problem problem, const Platform::DesktopWords& words);

    /// The modifiers in the order Control, Option, Shift, Command, then the key's name ("?" when it
    /// has none), as the desktop writes them: "⌃⌥B" as first written, "Ctrl+Alt+B" on X11.
    std::string displayString(const Platform::DesktopWords& words) const;

    static const std::map<uint32_t, std::string>& keyNames();
    static std::optional<std::string> keyName(uint32_t keyCode);
    /// Combinations the system already uses, compared with Shift removed.
    static const std::vector<KeyCombo>& reservedKeys();
};
