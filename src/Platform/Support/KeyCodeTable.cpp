/*
 * Translates keys by scanning one list of rows in either direction, and modifiers by testing four
 * bits. Several toolkit keys can share a code, so going back from a code yields the row listed
 * first: Key_Exclam gives 18, and 18 gives Key_1. The order of the rows is therefore part of the
 * behaviour, and a new shifted key belongs after the unshifted one with its code.
 */
#include "Platform/Support/KeyCodeTable.h"

#include <utility>
#include <vector>

namespace Platform::KeyCodeTable {
namespace {

// Each modifier has a bit of its own, so they combine by or: Command with Shift is 0x100 | 0x200 =
// 0x300. Changing a value would change what an already stored shortcut means.
constexpr uint32_t commandBit = 0x100, shiftBit = 0x200, optionBit = 0x800, controlBit = 0x1000;

// Unshifted keys first: the reverse lookup takes the first row of a code.
const std::vector<std::pair<int, uint32_t>> keyRows{
    {Qt::Key_A, 0},
    {Qt::Key_B, 11},
    {Qt::Key_C, 8},
    {Qt::Key_D, 2},
    {Qt::Key_E, 14},
    {Qt::Key_F, 3},
    {Qt::Key_G, 5},
    {Qt::Key_H, 4},
    {Qt::Key_I, 34},
    {Qt::Key_J, 38},
    {Qt::Key_K, 40},
    {Qt::Key_L, 37},
    {Qt::Key_M, 46},
    {Qt::Key_N, 45},
    {Qt::Key_O, 31},
    {Qt::Key_P, 35},
    {Qt::Key_Q, 12},
    {Qt::Key_R, 15},
    {Qt::Key_S, 1},
    {Qt::Key_T, 17},
    {Qt::Key_U, 32},
    {Qt::Key_V, 9},
    {Qt::Key_W, 13},
    {Qt::Key_X, 7},
    {Qt::Key_Y, 16},
    {Qt::Key_Z, 6},
    {Qt::Key_0, 29},
    {Qt::Key_1, 18},
    {Qt::Key_2, 19},
    {Qt::Key_3, 20},
    {Qt::Key_4, 21},
    {Qt::Key_5, 23},
    {Qt::Key_6, 22},
    {Qt::Key_7, 26},
    {Qt::Key_8, 28},
    {Qt::Key_9, 25},
    {Qt::Key_Minus, 27},
    {Qt::Key_Equal, 24},
    {Qt::Key_BracketLeft, 33},
    {Qt::Key_BracketRight, 30},
    {Qt::Key_Semicolon, 41},
    {Qt::Key_Apostrophe, 39},
    {Qt::Key_Comma, 43},
    {Qt::Key_Period, 47},
    {Qt::Key_Slash, 44},
    {Qt::Key_Backslash, 42},
    {Qt::Key_QuoteLeft, 50},
    {Qt::Key_Space, 49},
    {Qt::Key_Tab, 48},
    {Qt::Key_Return, 36},
    {Qt::Key_Backspace, 51},
    {Qt::Key_Delete, 117},
    {Qt::Key_Escape, 53},
    {Qt::Key_Home, 115},
    {Qt::Key_End, 119},
    {Qt::Key_PageUp, 116},
    {Qt::Key_PageDown, 121},
    {Qt::Key_Left, 123},
    {Qt::Key_Right, 124},
    {Qt::Key_Up, 126},
    {Qt::Key_Down, 125},
    {Qt::Key_F1, 122},
    {Qt::Key_F2, 120},
    {Qt::Key_F3, 99},
    {Qt::Key_F4, 118},
    {Qt::Key_F5, 96},
    {Qt::Key_F6, 97},
    {Qt::Key_F7, 98},
    {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},
    {Qt::Key_F10, 109},
    {Qt::Key_F11, 103},
    {Qt::Key_F12, 111},
    // The same keys typed with Shift on a US layout.
    {Qt::Key_Enter, 36},
    {Qt::Key_Backtab, 48},
    {Qt::Key_Exclam, 18},
    {Qt::Key_At, 19},
    {Qt::Key_NumberSign, 20},
    {Qt::Key_Dollar, 21},
    {Qt::Key_Percent, 23},
    {Qt::Key_AsciiCircum, 22},
    {Qt::Key_Ampersand, 26},
    {Qt::Key_Asterisk, 28},
    {Qt::Key_ParenLeft, 25},
    {Qt::Key_ParenRight, 29},
    {Qt::Key_Underscore, 27},
    {Qt::Key_Plus, 24},
    {Qt::Key_BraceLeft, 33},
    {Qt::Key_BraceRight, 30},
    {Qt::Key_Colon, 41},
    {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Less, 43},
    {Qt::Key_Greater, 47},
    {Qt::Key_Question, 44},
    {Qt::Key_Bar, 42},
    {Qt::Key_AsciiTilde, 50},
};

} // namespace

// No key appears in two rows, so their order does not matter in this direction. Code 0 is a valid
// answer (Key_A): callers must test the optional, not the number.
std::optional<uint32_t> keyCode(int qtKey) {
    if (qtKey == Qt::Key_unknown) return std::nullopt;
    for (const auto& [key, code] : keyRows)
        if (key == qtKey) return code;
    return std::nullopt;
}

// Return and Enter share 36, Tab and Backtab share 48; Return and Tab come back. A key sent
// through `keyCode` and back may thus differ from the one put in.
std::optional<int> qtKey(uint32_t code) {
    for (const auto& [key, c] : keyRows)
        if (c == code) return key;
    return std::nullopt;
}

// Modifiers without a stored bit, such as the keypad flag, are dropped: Control with Shift gives
// 0x1200 with or without it.
uint32_t modifiers(Qt::KeyboardModifiers m) {
    uint32_t bits = 0;
    if (m & Qt::MetaModifier) bits |= commandBit;
    if (m & Qt::ShiftModifier) bits |= shiftBit;
    if (m & Qt::AltModifier) bits |= optionBit;
    if (m & Qt::ControlModifier) bits |= controlBit;
    return bits;
}

// Bits other than the four are ignored; 0x900 is 0x100 | 0x800 and gives Meta with Alt.
Qt::KeyboardModifiers qtModifiers(uint32_t bits) {
    Qt::KeyboardModifiers m;
    if (bits & commandBit) m |= Qt::MetaModifier;
    if (bits & shiftBit) m |= Qt::ShiftModifier;
    if (bits & optionBit) m |= Qt::AltModifier;
    if (bits & controlBit) m |= Qt::ControlModifier;
    return m;
}

} // namespace Platform::KeyCodeTable
