/*
 * Tests key combinations along the whole path: from stored text to a key code with modifier bits,
 * through the reasons a combination is refused, to the words shown and the recorder's answer to a
 * key press. Each test is a table of inputs and wanted results, and the tests share no state
 * beyond the short names for the modifier bits. The recorder rows rely on the same refusals as the
 * problem rows, so a change to the reserved or usable keys can touch both.
 */
#include "Model/KeyCombo.h"
#include "Model/ShortcutRecording.h"

#include <gtest/gtest.h>

#include <set>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace KeyComboTestFile {

namespace {
constexpr uint32_t cmd = KeyCombo::command, shift = KeyCombo::shift, opt = KeyCombo::option,
                   ctrl = KeyCombo::control;
using P = KeyCombo::Problem;
} // namespace

// The whole text must be two decimal numbers with one colon between them. Leading zeros are
// accepted, but signs, spaces, hex and fractions are not. A value out of range gives no
// combination at all; it is never clamped or masked.
TEST(KeyCombo, ParsesOnlyTheExactTextForm) {
    struct Row {
        const char* text;
        std::optional<KeyCombo> want;
    };
    // 6912 is 0x1B00, the sum of Control 4096, Option 2048, Shift 512 and Command 256, so it is
    // the largest modifier value accepted. Key codes end at 127, which makes 128 the first one
    // refused. 4294967552 is 2^32 + 256.
    const Row rows[] = {
        {"12:256", KeyCombo{12, cmd}},
        {"0:0", KeyCombo{0, 0}},
        {"127:6912", KeyCombo{127, 0x1B00}},
        {"012:0256", KeyCombo{12, cmd}},
        {"12:", std::nullopt},
        {":256", std::nullopt},
        {"12", std::nullopt},
        {"", std::nullopt},
        {":", std::nullopt},
        {"12:256:0", std::nullopt},
        {"128:256", std::nullopt},
        {"12:65536", std::nullopt},
        {"12:1024", std::nullopt}, // Caps Lock is not a combination modifier
        {" 12:256", std::nullopt},
        {"12:256 ", std::nullopt},
        {"+12:256", std::nullopt},
        {"-1:256", std::nullopt},
        {"12:4294967552", std::nullopt}, // 256 past 32 bits must not wrap to Command
        {"99999999999999999999:256", std::nullopt},
        {"0x0c:256", std::nullopt},
        {"12.0:256", std::nullopt},
    };
    // The quotes in the failure text make an empty string or a stray space visible.
    for (const auto& r : rows)
        EXPECT_EQ(KeyCombo::fromEncoded(r.text), r.want) << '"' << r.text << '"';
}

TEST(KeyCombo, TextFormRoundTrips) {
    // Four keys with five modifier sets give twenty pairs, including key 0 and no modifiers, whose
    // text is still two numbers.
    for (uint32_t key : {0u, 12u, 49u, 127u})
        for (uint32_t mods : {0u, cmd, shift | ctrl, opt | cmd, KeyCombo::allModifiers}) {
            const KeyCombo combo{key, mods};
            EXPECT_EQ(KeyCombo::fromEncoded(combo.encoded()), combo) << combo.encoded();
        }
    // A round trip alone would still pass if writing and reading changed together, which would
    // make text already stored unreadable. These fixed strings pin the form itself: 4096 + 2048 +
    // 256 is 6400.
    EXPECT_EQ((KeyCombo{12, cmd}).encoded(), "12:256");
    EXPECT_EQ((KeyCombo{0, ctrl | opt | cmd}).encoded(), "0:6400");
}

// Shift counts for little here: it does not satisfy the need for a modifier, and adding it to a
// reserved combination such as Command-Q leaves that reserved. Adding Option does make a different
// combination, so Option-Command-Q is free. A key without a name is reported before a missing
// modifier.
TEST(KeyCombo, Problems) {
    struct Row {
        const char* name;
        KeyCombo combo;
        std::optional<P> want;
    };
    const Row rows[] = {
        {"Command-Q reserved", {12, cmd}, P::reservedBySystem},
        {"Shift-Command-Q counts as Command-Q", {12, shift | cmd}, P::reservedBySystem},
        {"Option-Command-Q allowed", {12, opt | cmd}, std::nullopt},
        {"Shift-Command-3 counts as Command-3", {20, shift | cmd}, P::reservedBySystem},
        {"Control-Command-Q reserved", {12, ctrl | cmd}, P::reservedBySystem},
        {"Option-Command-Esc reserved", {53, opt | cmd}, P::reservedBySystem},
        {"Option-Command-D reserved", {2, opt | cmd}, P::reservedBySystem},
        {"Command-D allowed", {2, cmd}, std::nullopt},
        {"Control-Space reserved", {49, ctrl}, P::reservedBySystem},
        {"Control-Option-Space usable", {49, ctrl | opt}, std::nullopt},
        {"Shift-A has no modifier", {0, shift}, P::noModifier},
        {"bare key", {0, 0}, P::noModifier},
        {"Control-F13 unusable", {105, ctrl}, P::unusableKey},
        {"unknown key beats missing modifier", {105, 0}, P::unusableKey},
        {"Control-Option-Command-T usable", {17, ctrl | opt | cmd}, std::nullopt},
        {"Option-F12 usable", {111, opt}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.combo.problem(), r.want) << r.name;
}

// The sizes are pinned so that an entry lost or added by accident is noticed. Codes stay below 128
// because the text form refuses anything higher, so such a key could not be read back.
TEST(KeyCombo, TablesHoldTheStoredCodes) {
    EXPECT_EQ(KeyCombo::keyNames().size(), 73u);
    EXPECT_EQ(KeyCombo::reservedKeys().size(), 26u);
    std::set<std::string> names;
    for (const auto& [code, name] : KeyCombo::keyNames()) {
        EXPECT_LT(code, 128u);
        names.insert(name);
    }
    // The set drops duplicates, so a smaller count means two keys share a name and could not be
    // told apart on screen.
    EXPECT_EQ(names.size(), 73u) << "every key has its own name";
    for (const auto& combo : KeyCombo::reservedKeys())
        EXPECT_TRUE(KeyCombo::keyName(combo.keyCode)) << combo.encoded();
    EXPECT_EQ(KeyCombo::keyName(50), "`");
    EXPECT_EQ(KeyCombo::keyName(42), "\\");
    EXPECT_EQ(KeyCombo::keyName(117), "Forward Delete");
    EXPECT_EQ(KeyCombo::keyName(99), "F3");
    // Key 105 has no name, which is why the tables above and below use it as the unusable key.
    EXPECT_EQ(KeyCombo::keyName(105), std::nullopt);
}

// Modifiers appear in the fixed order Control, Option, Shift, Command, however the bits were
// combined. Key names change with the desktop too: key 51 is Delete in one and Backspace in the
// other, while 117 goes from Forward Delete to plain Delete. A key without a name shows as a
// question mark.
TEST(KeyCombo, DisplayStringInEachDesktopsWords) {
    struct Row {
        KeyCombo combo;
        const char* original;
        const char* x11;
    };
    const Row rows[] = {
        {{17, ctrl | opt | cmd}, "⌃⌥⌘T", "Ctrl+Alt+Super+T"},
        {{11, ctrl | opt}, "⌃⌥B", "Ctrl+Alt+B"},
        {{12, cmd}, "⌘Q", "Super+Q"},
        {{49, KeyCombo::allModifiers}, "⌃⌥⇧⌘Space", "Ctrl+Alt+Shift+Super+Space"},
        {{123, shift | ctrl}, "⌃⇧←", "Ctrl+Shift+Left"},
        {{51, opt}, "⌥Delete", "Alt+Backspace"},
        {{117, ctrl}, "⌃Forward Delete", "Ctrl+Delete"},
        {{105, opt}, "⌥?", "Alt+?"},
        {{29, 0}, "0", "0"},
    };
    const auto x11 = Platform::DesktopWords::freedesktop({});
    for (const auto& r : rows) {
        EXPECT_EQ(r.combo.displayString(Platform::DesktopWords::original()), r.original) << r.original;
        EXPECT_EQ(r.combo.displayString(x11), r.x11) << r.x11;
    }
}

// Delete, Forward Delete and Esc act as commands only when pressed bare. With any of the four
// modifiers they are judged like other keys, so Shift-Delete gets the missing-modifier message
// instead of clearing.
TEST(ShortcutRecording, Interpret) {
    using R = ShortcutRecording;
    struct Row {
        const char* name;
        uint32_t keyCode, modifiers;
        R want;
    };
    // Bits outside the four modifiers are removed before anything is decided. That is why Esc with
    // 0x400 still cancels, and why key 17 is accepted with Control and Option alone. The text form
    // differs: there an extra bit makes the whole value invalid.
    const Row rows[] = {
        {"Delete clears", 51, 0, R::clear()},
        {"Forward Delete clears", 117, 0, R::clear()},
        {"Esc cancels", 53, 0, R::cancel()},
        {"Shift-Delete is a combination", 51, shift,
         R::message("Use at least one of Command, Option or Control.")},
        {"Command-Esc is a combination", 53, cmd, R::accept({53, cmd})},
        {"Option-Command-Esc is reserved", 53, opt | cmd,
         R::message("macOS already uses that shortcut. Please choose a different one.")},
        {"Control-F13", 105, ctrl, R::message("That key cannot be used. Please choose a different one.")},
        {"foreign bits are dropped", 17, ctrl | opt | 0x400 | 0x10000, R::accept({17, ctrl | opt})},
        {"Caps Lock alone does not make Esc a combination", 53, 0x400, R::cancel()},
    };
    for (const auto& r : rows) {
        const R got = R::interpret(r.keyCode, r.modifiers, Platform::DesktopWords::original());
        // The kind is compared on its own first, so a failure shows whether the outcome was wrong
        // or only its message or combination.
        EXPECT_EQ(got.kind, r.want.kind) << r.name;
        EXPECT_EQ(got, r.want) << r.name;
    }
}

// The decision is the same on either desktop; only the wording follows the words passed in,
// including the name of whoever holds the reserved shortcut.
TEST(ShortcutRecording, MessagesNameTheX11DesktopsKeys) {
    using R = ShortcutRecording;
    const auto x11 = Platform::DesktopWords::freedesktop({});
    EXPECT_EQ(R::interpret(51, shift, x11), R::message("Use at least one of Ctrl, Alt or Super."));
    EXPECT_EQ(R::interpret(53, opt | cmd, x11),
              R::message("The desktop already uses that shortcut. Please choose a different one."));
}

} // namespace KeyComboTestFile
