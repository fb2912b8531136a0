/*
 * Turns a key combination into stored text and back, judges whether it may serve as a shortcut,
 * and words it for the user. Reading checks form and number ranges alone, so a combination that
 * parses can still be refused by the later check. That check and the display text draw on one
 * table of key names, so a key missing there is both unusable and shown as "?". The tables are
 * built on first use and never change.
 */
#include "Model/KeyCombo.h"

#include <algorithm>

namespace {

// Digits alone are accepted: a sign, a space or an empty text gives nothing. Leading zeros pass,
// so "012" reads as 12.
std::optional<uint32_t> parseUnsigned32(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the value before the next multiplication is at most
        // 4294967295 and the 64-bit sum cannot wrap, however long the text.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

} // namespace

std::optional<KeyCombo> KeyCombo::fromEncoded(std::string_view text) {
    const auto colon = text.find(':');
    // Exactly one colon is required; "12:256:0" is refused here.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    const auto keyCode = parseUnsigned32(text.substr(0, colon));
    const auto modifiers = parseUnsigned32(text.substr(colon + 1));
    if (!keyCode || !modifiers) return std::nullopt;
    // The four known bits add up to 6912 (0x1B00), so "12:256" passes while "12:1" fails on its
    // unknown bit.
    if (*keyCode >= 128 || (*modifiers & ~allModifiers) != 0) return std::nullopt;
    return KeyCombo{*keyCode, *modifiers};
}

std::string KeyCombo::encoded() const {
    return std::to_string(keyCode) + ":" + std::to_string(modifiers);
}

// Adding a key here also makes it acceptable to problem(). Code 10, for example, parses but has no
// entry.
const std::map<uint32_t, std::string>& KeyCombo::keyNames() {
    static const std::map<uint32_t, std::string> names{
        {0, "A"},           {11, "B"},      {8, "C"},       {2, "D"},
        {14, "E"},          {3, "F"},       {5, "G"},       {4, "H"},
        {34, "I"},          {38, "J"},      {40, "K"},      {37, "L"},
        {46, "M"},          {45, "N"},      {31, "O"},      {35, "P"},
        {12, "Q"},          {15, "R"},      {1, "S"},       {17, "T"},
        {32, "U"},          {9, "V"},       {13, "W"},      {7, "X"},
        {16, "Y"},          {6, "Z"},       {29, "0"},      {18, "1"},
        {19, "2"},          {20, "3"},      {21, "4"},      {23, "5"},
        {22, "6"},          {26, "7"},      {28, "8"},      {25, "9"},
        {27, "-"},          {24, "="},      {33, "["},      {30, "]"},
        {41, ";"},          {39, "'"},      {43, ","},      {47, "."},
        {44, "/"},          {42, "\\"},     {50, "`"},      {49, "Space"},
        {48, "Tab"},        {36, "Return"}, {51, "Delete"}, {117, "Forward Delete"},
        {53, "Esc"},        {115, "Home"},  {119, "End"},   {116, "Page Up"},
        {121, "Page Down"}, {123, "←"},     {124, "→"},     {126, "↑"},
        {125, "↓"},         {122, "F1"},    {120, "F2"},    {99, "F3"},
        {118, "F4"},        {96, "F5"},     {97, "F6"},     {98, "F7"},
        {100, "F8"},        {101, "F9"},    {109, "F10"},   {103, "F11"},
        {111, "F12"},
    };
    return names;
}

std::optional<std::string> KeyCombo::keyName(uint32_t keyCode) {
    const auto& names = keyNames();
    auto it = names.find(keyCode);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Entries must be written without Shift, since problem() removes it before comparing; one that
// included it would never match.
const std::vector<KeyCombo>& KeyCombo::reservedKeys() {
    static const std::vector<KeyCombo> reserved{
        {12, command},
        {13, command},
        {48, command},
        {49, command},
        {49, control},
        {4, command},
        {46, command},
        {50, command},
        {43, command},
        {53, option | command},
        {12, control | command},
        {8, command},
        {9, command},
        {7, command},
        {6, command},
        {0, command},
        {1, command},
        {45, command},
        {31, command},
        {35, command},
        {3, command},
        {17, command},
        {15, command},
        {20, command},
        {21, command},
        {2, option | command},
    };
    return reserved;
}

std::optional<KeyCombo::Problem> KeyCombo::problem() const {
    if (!keyNames().count(keyCode)) return Problem::unusableKey;
    // Shift alone does not count as a modifier here.
    if ((modifiers & (command | option | control)) == 0) return Problem::noModifier;
    // Command-Shift-Q (12, 768) becomes (12, 256) and is found reserved. The other modifiers must
    // match exactly, so Option-Command-Q is not caught by the Command-Q entry.
    const KeyCombo withoutShift{keyCode, modifiers & ~shift};
    const auto& reserved = reservedKeys();
    if (std::find(reserved.begin(), reserved.end(), withoutShift) != reserved.end())
        return Problem::reservedBySystem;
    return std::nullopt;
}

std::string KeyCombo::message(Problem problem, const Platform::DesktopWords& words) {
    switch (problem) {
    case Problem::noModifier:
        return words.text(Platform::Phrase::shortcutNeedsModifier);
    case Problem::reservedBySystem:
        return words.text(Platform::Phrase::shortcutReserved);
    case Problem::unusableKey:
        return "That key cannot be used. Please choose a different one.";
    }
    // Reached only by a value outside the enum; each named problem returns above.
    return {};
}

std::string KeyCombo::displayString(const Platform::DesktopWords& words) const {
    return words.keyCombination(modifiers & control, modifiers & option, modifiers & shift,
                                modifiers & command, keyName(keyCode).value_or("?"));
}
