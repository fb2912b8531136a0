/*
 * Drives the general pane of the Settings window: the Accessibility warning, the login item, the
 * hooks behind the buttons, the shortcut recorder and the rows about damaged or unsaved settings.
 * A test changes the simulated desktop, the login item or the settings file, then reads the pane's
 * captions and rows as a person would see them. Changes made outside the window are noticed when
 * it becomes active, while model changes show at once. The tests about the settings file open the
 * defaults again to stand for a new start, and build a new window after each one.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "Platform/Support/PlistJson.h"
#include "SettingsPaneWorld.h"
#include "UI/Settings/ShortcutRecorder.h"
#include "UI/Settings/ShortcutRecorderButton.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace GeneralPaneTestFile {

using namespace SettingsWorld;

// The warning needs both normal mode and a missing permission. The permission stays missing to the
// end, so it is the switch to Strict Mode alone that hides the row.
TEST(GeneralPane, TheAccessibilityWarningFollowsTheModeAndTheGrant) {
    World world;
    world.desk->setAccessibilityTrusted(false);
    Window window(world);
    window.show(SettingsPane::general);
    auto* host = window.controller.hosting();
    world.model->operatingMode = OperatingMode::normal;
    EXPECT_TRUE(window.find("accessibilityWarning")->isVisibleTo(host));
    window.click("openAccessibilitySettings");
    EXPECT_EQ(world.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::accessibility});
    window.click("mode.Strict");
    EXPECT_FALSE(window.find("accessibilityWarning")->isVisibleTo(host));
}

TEST(GeneralPane, TheLoginItemShowsItsStatusApprovalAndProblems) {
    World world;
    Window window(world);
    window.show(SettingsPane::general);
    auto* host = window.controller.hosting();
    // The caption is the second label in the row that holds the switch, so this relies on the
    // title coming first. It is looked up at each call, which keeps it right if the pane rebuilds
    // the row.
    auto caption = [&] {
        return window.find("openAtLogin")->parentWidget()->findChildren<QLabel*>()[1]->text().toStdString();
    };
    EXPECT_EQ(caption(), "Off.");
    window.click("openAtLogin");
    EXPECT_EQ(caption(), "On. Tavrelin opens automatically when you log in.");
    // The system asks the person to approve it; the window sees that when it becomes active.
    world.login.setReportedStatus(Platform::LoginItemStatus::requiresApproval);
    // The status was changed behind the pane's back, so the caption would stay as it was without
    // this call, which makes the pane ask again.
    window.controller.windowDidBecomeKey();
    EXPECT_EQ(
        caption(),
        "Approval required. Open System Settings, choose General, then Login Items, and allow Tavrelin.");
    EXPECT_TRUE(window.find("loginApproval")->isVisibleTo(host));
    window.click("openLoginItems");
    EXPECT_EQ(world.login.settingsOpened(), 1);

    // The failure is set before the click, so that the click's own request fails and the problem
    // row appears.
    world.login.setFailure(std::string("denied"));
    window.click("openAtLogin");
    EXPECT_TRUE(window.find("loginProblem")->isVisibleTo(host));
    // Both overrides are lifted, so the next click succeeds, and the success must take the earlier
    // problem away.
    world.login.setFailure(std::nullopt);
    world.login.setReportedStatus(std::nullopt);
    window.click("openAtLogin");
    EXPECT_FALSE(window.find("loginProblem")->isVisibleTo(host));
}

TEST(GeneralPane, TheButtonsCallTheirHooks) {
    World world;
    Window window(world);
    // Comparing all three counts also catches crossed wiring: two buttons on one hook would give 2
    // and 0 where 1 and 1 are expected.
    int setup = 0, about = 0, feedback = 0;
    world.model->onShowSetup = [&] { ++setup; };
    world.model->onShowAbout = [&] { ++about; };
    world.model->onSendFeedback = [&] { ++feedback; };
    window.show(SettingsPane::general);
    window.click("showSetup");
    window.click("showAbout");
    window.click("sendFeedback");
    EXPECT_EQ(std::tie(setup, about, feedback), std::make_tuple(1, 1, 1));
}

// The recorder in its pane: the combination goes through the model, a reserved one is refused with
// its message, and one the system refuses leaves the old one working; each desktop in its own words.
TEST(GeneralPane, TheRecorderTakesRefusesAndKeepsTheOldShortcut) {
    // The steps and key codes are the same for each desktop; only the texts differ. The column
    // shown is the button's text for the working shortcut, and the other two are captions after a
    // refusal.
    struct Row {
        const char* name;
        Platform::DesktopWords words;
        const char* shown;
        const char* reserved;
        const char* refused;
    };
    const Row rows[] = {
        {"as first written", Platform::DesktopWords::original(), "⌃⌥D",
         "macOS already uses that shortcut. Please choose a different one.",
         "macOS did not accept that shortcut. Please choose a different one."},
        {"on X11", Platform::DesktopWords::freedesktop({}), "Ctrl+Alt+D",
         "The desktop already uses that shortcut. Please choose a different one.",
         "Another program already uses that shortcut. Please choose a different one."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        World world;
        world.desk->useWords(r.words);
        Window window(world);
        // The recorder is driven by mouse and key events sent to its button, so the window is put
        // on screen first.
        window.controller.showWindow();
        window.show(SettingsPane::general);
        auto* button = window.controller.hosting()->recorder()->button();
        auto caption = [&] {
            return window.find("shortcutRow")->findChildren<QLabel*>()[1]->text().toStdString();
        };
        // The click starts the recording and the key press is what gets recorded. The loop runs in
        // between, so that recording has begun before the key arrives, and again afterwards, so
        // that the result is settled before it is checked.
        auto record = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(button, Qt::LeftButton);
            world.loop.runPending();
            QTest::keyClick(button, key, mods);
            world.loop.runPending();
        };
        record(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        // The model keeps its own key codes and not Qt's: D is stored as 2, and F, used further
        // down, is 3. Control and Alt become control and option. The checks that follow look for
        // this one value in the model, in the defaults and among the registered hot keys.
        const KeyCombo working{2, KeyCombo::control | KeyCombo::option};
        EXPECT_EQ(world.model->toggleShortcut(), working);
        EXPECT_EQ(world.defaults->object("toggleBarsShortcut"), Platform::PlistValue(working.encoded()));
        EXPECT_TRUE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers));
        EXPECT_EQ(button->text().toStdString(), r.shown);

        // Command-Q is the system's: refused with its message while recording goes on.
        record(Qt::Key_Q, Qt::MetaModifier);
        EXPECT_TRUE(button->isRecording());
        EXPECT_EQ(caption(), r.reserved);
        EXPECT_FALSE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers))
            << "paused while recording";
        // Escape gives up the recording, which registers the paused shortcut again. It also means
        // that the next click starts a new recording.
        QTest::keyClick(button, Qt::Key_Escape);
        world.loop.runPending();
        EXPECT_TRUE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers));

        // Taken by another app: the system refuses it and the old one stays.
        world.desk->hotKeys().setTakenByOtherApp(3, KeyCombo::control | KeyCombo::option, true);
        // Unlike the reserved one, this combination is refused only on registering it, so the old
        // shortcut has to be put back in the model, on the button and with the system.
        record(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(world.model->toggleShortcut(), working);
        EXPECT_EQ(caption(), r.refused);
        EXPECT_TRUE(world.desk->hotKeys().isRegistered(working.keyCode, working.modifiers));
        EXPECT_EQ(button->text().toStdString(), r.shown);
    }
}

TEST(GeneralPane, SaysOnceThatDamagedSettingsWereSetAsideAndWhatIsInForce) {
    World world;
    world.defaults->set("iconSize", 56);
    world.openDefaults(); // a start that reads the file keeps it as the last good generation
    {
        // The window has a block of its own, so it is gone before the defaults are opened again.
        Window clean(world);
        clean.show(SettingsPane::general);
        EXPECT_EQ(clean.find("damagedSettings"), nullptr);
    }
    // Writes out what is still pending. A later write would replace the damaged file that is put
    // in place next.
    world.defaults->flush();
    world.loop.runPending();
    TestSupport::writeFile(world.dir / "settings.json", "{\"iconSize\": 5");
    world.openDefaults();
    // 56 is from the last good generation; the 5 in the broken file must not get through.
    EXPECT_EQ(world.prefs->iconSize(), 56);
    {
        Window window(world);
        window.show(SettingsPane::general);
        auto* row = window.find<SettingsRow>("damagedSettings");
        ASSERT_TRUE(row);
        const std::string text = row->subtitleLabel()->text().toStdString();
        // The name of the kept file is taken from the recovery record, as the test does not choose
        // it.
        const std::string aside = world.defaults->recovery()->setAside;
        EXPECT_NE(text.find("at line 1, column 14"), std::string::npos) << text;
        EXPECT_NE(text.find("It was kept as " + aside), std::string::npos) << text;
        EXPECT_NE(text.find("The settings last read without damage are in force"), std::string::npos) << text;
    }
    // The next start found nothing damaged: nothing more is said.
    world.openDefaults();
    Window later(world);
    later.show(SettingsPane::general);
    EXPECT_EQ(later.find("damagedSettings"), nullptr);
}

TEST(GeneralPane, SaysWhenChangesAreNotSavedAndWhy) {
    struct Row {
        const char* name;
        /// A settings file too large to read is there at the start; else a change makes them too large.
        bool largeAtStart;
        const char* said;
    };
    const Row rows[] = {
        {"a file larger than is read", true, "is larger than 1 MB, so Tavrelin leaves it as it is"},
        {"a change that would make it larger", false, "would be larger than 1 MB"},
    };
    // A smaller limit than the app's keeps the sanitized encoding of such files short.
    const std::size_t limit = 1024 * 1024;
    // One character more than the limit, so the encoded file is too large even before its key and
    // quotes are counted.
    const std::string large(limit + 1, 'x');
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        World world;
        {
            Window clean(world);
            clean.show(SettingsPane::general);
            EXPECT_EQ(clean.find("unsavedSettings"), nullptr);
        }
        // Set before either branch opens the defaults again, so both of them run under the smaller
        // limit.
        world.defaultsLimit = limit;
        // The first branch flushes before it plants the large file, so that no pending write
        // replaces it. The second starts from a file of normal size and goes over the limit with a
        // single change, which is met when the pending work runs.
        if (r.largeAtStart) {
            world.defaults->flush();
            TestSupport::writeFile(world.dir / "settings.json",
                                   Platform::PlistJson::encodeDomain({{"notes", large}}));
            world.openDefaults();
        } else {
            world.openDefaults();
            world.defaults->set("notes", large);
            world.loop.runPending();
        }
        Window window(world);
        window.show(SettingsPane::general);
        auto* row = window.find<SettingsRow>("unsavedSettings");
        ASSERT_TRUE(row);
        const std::string text = row->subtitleLabel()->text().toStdString();
        EXPECT_NE(text.find(r.said), std::string::npos) << text;
    }
}

} // namespace GeneralPaneTestFile
