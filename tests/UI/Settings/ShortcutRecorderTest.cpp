/*
 * The tests send real Qt clicks, keys and focus events to the recorder's button and check four
 * results: the stored combination, the button's text, the starts and ends of recording, and the
 * messages. The rig runs the loop after each click or press, so deferred effects have landed
 * before the next expectation. A refused press keeps the recording open, which several tests use
 * to go on without another click.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>

#include "Platform/Doubles/ManualRunLoop.h"
#include "UI/Settings/ShortcutRecorder.h"
#include "UI/Settings/ShortcutRecorderButton.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ShortcutRecorderTestFile {

namespace {

// The recorder is a child of `window`, which deletes it. `combo` and `loop` are declared before
// the window and so outlive the recorder that refers to them.
struct RecorderRig {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    Observable<std::optional<KeyCombo>> combo;
    QWidget window;
    ShortcutRecorder* recorder;
    // True for each start and false for each end, in order.
    std::vector<bool> recordings;
    // A nullopt means there is nothing to complain about, and is recorded like any other message.
    std::vector<std::optional<std::string>> messages;

    explicit RecorderRig(Platform::DesktopWords words = Platform::DesktopWords::original()) {
        recorder = new ShortcutRecorder(combo, loop, std::move(words), &window);
        recorder->onRecording = [this](bool r) { recordings.push_back(r); };
        recorder->onMessage = [this](const std::optional<std::string>& m) { messages.push_back(m); };
        window.show();
    }
    ShortcutRecorderButton* button() { return recorder->button(); }
    // The key goes straight to the button, so the test does not depend on which widget the window
    // system has focused.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(button(), Qt::Key(key), mods);
        loop.runPending();
    }
    void click() {
        QTest::mouseClick(button(), Qt::LeftButton);
        loop.runPending();
    }
};

// The first number is the key: 2 is what a press of D gives, and 53 further down is Escape.
const KeyCombo ctrlOptD{2, KeyCombo::control | KeyCombo::option};

} // namespace

TEST(ShortcutRecorder, AClickRecordsAndTheNextAcceptablePressIsTaken) {
    RecorderRig rig;
    EXPECT_EQ(rig.button()->text(), "Not set");
    rig.click();
    EXPECT_EQ(rig.button()->text(), "Type shortcut");
    rig.click();
    EXPECT_EQ(rig.recordings, std::vector<bool>{true}) << "a second click starts no second recording";
    EXPECT_EQ(rig.messages, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    // Qt's Alt modifier is stored as option.
    rig.press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(rig.combo(), ctrlOptD);
    EXPECT_EQ(rig.button()->text().toStdString(), "⌃⌥D");
    EXPECT_EQ(rig.recordings, (std::vector<bool>{true, false}));
}

// The desktop's words change what is shown, not what is stored: the same press gives the same
// `ctrlOptD` as in the test above. Shift alone does not count as a modifier here, and its refusal
// leaves the recording open for the second press.
TEST(ShortcutRecorder, OnX11TheFieldAndItsMessagesUseThisDesktopsKeyNames) {
    RecorderRig rig(Platform::DesktopWords::freedesktop({}));
    rig.click();
    rig.press(Qt::Key_D, Qt::ShiftModifier);
    EXPECT_EQ(rig.messages.back(), "Use at least one of Ctrl, Alt or Super.");
    rig.press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(rig.combo(), ctrlOptD);
    EXPECT_EQ(rig.button()->text(), "Ctrl+Alt+D");
}

// Each row starts from `ctrlOptD` in a fresh rig, so `after` equal to `ctrlOptD` means the press
// changed nothing, while nullopt means the shortcut was cleared.
TEST(ShortcutRecorder, KeysThatClearCancelOrAreRefused) {
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool stillRecording;
        std::optional<KeyCombo> after;
        std::optional<std::string> message;
    };
    // Modifiers decide what Escape does: alone it cancels, with Control it is stored as key 53.
    // Qt's Meta stands for Command, so the reserved row is Command-Q.
    const Row rows[] = {
        {"Delete clears", Qt::Key_Backspace, Qt::NoModifier, false, std::nullopt, std::nullopt},
        {"Forward Delete clears", Qt::Key_Delete, Qt::NoModifier, false, std::nullopt, std::nullopt},
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, false, ctrlOptD, std::nullopt},
        {"Escape with a modifier is a combination", Qt::Key_Escape, Qt::ControlModifier, false,
         KeyCombo{53, KeyCombo::control}, std::nullopt},
        {"no modifier", Qt::Key_K, Qt::NoModifier, true, ctrlOptD,
         std::string("Use at least one of Command, Option or Control.")},
        {"reserved", Qt::Key_Q, Qt::MetaModifier, true, ctrlOptD,
         std::string("macOS already uses that shortcut. Please choose a different one.")},
        {"a key without a name", Qt::Key_Launch0, Qt::ControlModifier, true, ctrlOptD,
         std::string("That key cannot be used. Please choose a different one.")},
    };
    for (const auto& r : rows) {
        RecorderRig rig;
        rig.combo = ctrlOptD;
        // The value was set from outside, so the recorder is told to take it up before the click.
        rig.recorder->update();
        rig.click();
        rig.press(r.key, r.mods);
        EXPECT_EQ(rig.button()->isRecording(), r.stillRecording) << r.name;
        EXPECT_EQ(rig.combo(), r.after) << r.name;
        // The last message is the one left standing, so an accepted, clearing or cancelling press
        // has to end with nullopt.
        EXPECT_EQ(rig.messages.back(), r.message) << r.name;
        if (r.stillRecording) {
            EXPECT_EQ(rig.button()->text(), "Type shortcut") << r.name;
            // Shift is added so that the result differs from the starting value; with Control and
            // Option alone, a press that was ignored would pass unnoticed.
            rig.press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            EXPECT_EQ(rig.combo(), (KeyCombo{2, KeyCombo::control | KeyCombo::option | KeyCombo::shift}))
                << r.name;
        }
    }
}

TEST(ShortcutRecorder, LeavingTheFieldEndsTheRecordingWithoutAChange) {
    RecorderRig rig;
    rig.combo = ctrlOptD;
    rig.recorder->update();
    rig.click();
    // Sent directly to the button, so the rig needs no second control to tab to.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason); // the person tabs to another control
    QApplication::sendEvent(rig.button(), &out);
    rig.loop.runPending();
    EXPECT_FALSE(rig.button()->isRecording());
    EXPECT_EQ(rig.combo(), ctrlOptD);
    EXPECT_EQ(rig.recordings, (std::vector<bool>{true, false}));

    // A new value from elsewhere shows when idle, and only once a recording ends.
    rig.click();
    // Arrives in the middle of a recording, so the button must keep its prompt for now.
    rig.combo = KeyCombo{3, KeyCombo::command | KeyCombo::option};
    rig.recorder->update();
    EXPECT_EQ(rig.button()->text(), "Type shortcut");
    // Cancelling keeps the value as it is now, not as it was when the recording began, so the
    // button shows the new one.
    rig.press(Qt::Key_Escape);
    EXPECT_EQ(rig.button()->text().toStdString(), (KeyCombo{3, KeyCombo::command | KeyCombo::option})
                                                      .displayString(Platform::DesktopWords::original()));
}

// Uses the press that the first test accepts, so the missing click is what makes the difference:
// focus alone starts no recording.
TEST(ShortcutRecorder, PressesWhileIdleAreAnOrdinaryButtonsAndNoRecording) {
    RecorderRig rig;
    rig.button()->setFocus();
    rig.press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(rig.combo());
    EXPECT_TRUE(rig.recordings.empty());
}

} // namespace ShortcutRecorderTestFile
