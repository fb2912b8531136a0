/*
 * Translates mouse buttons and keyboard modifiers between Qt's flags and the platform's bit masks.
 * Each table row is checked in both directions, so the two halves of a mapping cannot drift apart
 * unnoticed. Qt flags that have no platform bit are left out of the result, and the others in the
 * same set still come through.
 */
#include "Platform/Support/QtInput.h"

#include <gtest/gtest.h>

#include "Platform/Pointer.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtInputTestFile {

using namespace Platform;

TEST(QtInput, ButtonsCrossBothWaysBitForBit) {
    struct Row {
        Qt::MouseButtons qt;
        uint32_t bits;
    };
    // Rows with several buttons show that bits are combined, where a mapping that stopped at the
    // first match would pass the single ones.
    const Row rows[] = {
        {Qt::NoButton, 0},
        {Qt::LeftButton, PointerButton::left},
        {Qt::RightButton, PointerButton::right},
        {Qt::MiddleButton, PointerButton::other},
        {Qt::LeftButton | Qt::RightButton, PointerButton::left | PointerButton::right},
        {Qt::LeftButton | Qt::RightButton | Qt::MiddleButton,
         PointerButton::left | PointerButton::right | PointerButton::other},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(QtInput::buttons(r.qt), r.bits) << r.bits;
        EXPECT_EQ(QtInput::qtButtons(r.bits), r.qt) << r.bits;
    }
    // Buttons without a platform bit are dropped rather than read as another button.
    EXPECT_EQ(QtInput::buttons(Qt::BackButton | Qt::LeftButton), PointerButton::left);
}

TEST(QtInput, OneButtonOfEachBit) {
    EXPECT_EQ(QtInput::qtButton(PointerButton::left), Qt::LeftButton);
    EXPECT_EQ(QtInput::qtButton(PointerButton::right), Qt::RightButton);
    EXPECT_EQ(QtInput::qtButton(PointerButton::other), Qt::MiddleButton);
    // An empty mask still yields the left button here, while the set conversion above turns 0 into
    // NoButton.
    EXPECT_EQ(QtInput::qtButton(0), Qt::LeftButton);
}

TEST(QtInput, ModifiersCrossBothWaysFlagForFlag) {
    struct Row {
        Qt::KeyboardModifiers qt;
        uint64_t flags;
    };
    // Alt maps to option and Meta to command, so a change to either pair must be made in both
    // directions.
    const Row rows[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, PointerModifier::shift},
        {Qt::ControlModifier, PointerModifier::control},
        {Qt::AltModifier, PointerModifier::option},
        {Qt::MetaModifier, PointerModifier::command},
        {Qt::ShiftModifier | Qt::MetaModifier, PointerModifier::shift | PointerModifier::command},
        {Qt::ControlModifier | Qt::AltModifier, PointerModifier::control | PointerModifier::option},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(QtInput::modifiers(r.qt), r.flags) << r.flags;
        EXPECT_EQ(QtInput::qtModifiers(r.flags), r.qt) << r.flags;
    }
    // The keypad flag has no counterpart and disappears, leaving shift alone.
    EXPECT_EQ(QtInput::modifiers(Qt::KeypadModifier | Qt::ShiftModifier), PointerModifier::shift);
}

} // namespace QtInputTestFile
