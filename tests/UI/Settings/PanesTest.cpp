/*
 * Checks the windows, clicks and permissions panes, and then the wording of all the panes on two
 * kinds of desktop. The first tests change the mode and the permissions and read the rows' titles,
 * subtitles and badges, mostly through widgets found once at the start, so the panes must update
 * them in place. The last test gathers the texts of each pane in both modes and searches them for
 * words that belong to the other desktop. What a pane says depends on the words given to the
 * simulated desktop, which are set before the window is built.
 */
#include <gtest/gtest.h>

#include "SettingsPaneWorld.h"
#include "UI/Settings/SettingsSymbols.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PanesTestFile {

using namespace SettingsWorld;

namespace {
// Gives an empty text for a null widget, for one that is not a row and for a hidden subtitle
// alike. Visibility is asked relative to the row, so the pane need not be on screen.
QString subtitleOf(QWidget* row) {
    auto* r = dynamic_cast<SettingsRow*>(row);
    return r && r->subtitleLabel()->isVisibleTo(r) ? r->subtitleLabel()->text() : QString();
}
// Climbs from the control, itself included, to the nearest row around it. The result is null when
// there is none, which subtitleOf accepts.
SettingsRow* rowOf(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* r = dynamic_cast<SettingsRow*>(w)) return r;
    return nullptr;
}
} // namespace

TEST(WindowsPane, StrictModeGreysMinimizedAndExplainsBothRows) {
    World world;
    world.desk->setAccessibilityTrusted(false);
    Window window(world);
    window.show(SettingsPane::windows);
    world.model->operatingMode = OperatingMode::normal;
    auto* minimized = window.find<QCheckBox>("showMinimized");
    EXPECT_TRUE(subtitleOf(rowOf(minimized)).isEmpty());
    // The missing permission matters only once minimized windows are wanted, so the explanation
    // appears with this click and not before.
    minimized->click();
    EXPECT_EQ(subtitleOf(rowOf(minimized)),
              "Minimized windows can be found only when Accessibility permission is "
              "granted. See the Permissions tab.");
    // The permission is still missing, but the strict explanation takes the place of the one about
    // it. The other row is explained as well, yet it stays enabled.
    world.model->operatingMode = OperatingMode::strict;
    EXPECT_FALSE(minimized->isEnabled());
    EXPECT_TRUE(subtitleOf(rowOf(minimized)).startsWith("Not available in Strict Mode."));
    EXPECT_TRUE(
        subtitleOf(rowOf(window.find("onlyRealWindows"))).startsWith("In Strict Mode, Tavrelin cannot"));
    EXPECT_TRUE(window.find("onlyRealWindows")->isEnabled());
}

TEST(ClicksPane, TheStrictFootnoteAndThreeChoicesEach) {
    World world;
    Window window(world);
    window.show(SettingsPane::clicks);
    auto* host = window.controller.hosting();
    EXPECT_FALSE(window.find("strictNote")->isVisibleTo(host));
    world.model->operatingMode = OperatingMode::strict;
    EXPECT_TRUE(window.find("strictNote")->isVisibleTo(host));
    // The loop runs in Strict Mode: the note appears, but both pickers keep their three choices
    // and stay usable.
    for (const char* name : {"multiWindowClick", "secondClick"}) {
        auto* picker = window.find<QComboBox>(name);
        ASSERT_EQ(picker->count(), 3) << name;
        EXPECT_EQ(picker->itemText(2), "Do nothing") << name;
        EXPECT_TRUE(picker->isEnabled()) << name;
    }
}

TEST(PermissionsPane, ShowsEachPermissionAndTheGuideOnlyInNormalMode) {
    World world;
    world.desk->setScreenRecordingGranted(true);
    // The mode is stored before the window is built, so the pane opens in normal mode, where the
    // permissions count and the guide is offered.
    world.defaults->set("operatingMode", "normal");
    Window window(world);
    int guides = 0;
    world.model->onOpenPermissionsGuide = [&] { ++guides; };
    window.show(SettingsPane::permissions);
    auto* host = window.controller.hosting();
    auto* ax = dynamic_cast<SettingsRow*>(window.find("accessibilityRow"));
    ASSERT_TRUE(ax);
    auto* sr = dynamic_cast<SettingsRow*>(window.find("screenRecordingRow"));
    EXPECT_EQ(ax->titleLabel()->text(), "Accessibility: granted");
    EXPECT_EQ(ax->badge()->color(), SettingsSymbols::color("green"));
    EXPECT_EQ(sr->titleLabel()->text(), "Screen Recording: granted");
    window.click("openGuide");
    EXPECT_EQ(guides, 1);

    world.desk->setAccessibilityTrusted(false);
    world.desk->setScreenRecordingGranted(false);
    // The grants changed outside the app, and the rows ask for them again when the window becomes
    // active. The change of mode further down goes through the model and needs no such call.
    window.controller.windowDidBecomeKey();
    EXPECT_EQ(ax->titleLabel()->text(), "Accessibility: missing");
    EXPECT_EQ(ax->badge()->color(), SettingsSymbols::color("red"));
    EXPECT_EQ(sr->titleLabel()->text(), "Screen Recording: missing");

    world.model->operatingMode = OperatingMode::strict;
    EXPECT_EQ(ax->titleLabel()->text(), "Accessibility: not used in Strict Mode");
    EXPECT_EQ(ax->badge()->color(), SettingsSymbols::color("gray"));
    EXPECT_FALSE(window.find("guideRow")->isVisibleTo(host));
    // The button still works in Strict Mode. The list holds exactly one page, so opening the guide
    // earlier did not open a settings page as well.
    window.click("openScreenRecording");
    EXPECT_EQ(world.desk->openedSettingsPanes(), std::vector{Platform::SettingsPane::screenRecording});
}

// Where the desktop cannot open its settings at a permission, the row that offered to says the way
// by hand, as Setup and the Permissions window do; a page that opens needs no words.
TEST(PermissionsPane, AnOpenButtonWhosePageCannotOpenSaysTheWayByHand) {
    // Ties a button to the row that must give the directions and to the permission it asks for.
    // The same permission can be offered in two panes, as Accessibility is here.
    struct Row {
        const char* name;
        SettingsPane pane;
        const char* button;
        const char* row;
        Platform::SettingsPane permission;
    };
    const Row rows[] = {
        {"Permissions: Accessibility", SettingsPane::permissions, "openAccessibility", "accessibilityRow",
         Platform::SettingsPane::accessibility},
        {"Permissions: Screen Recording", SettingsPane::permissions, "openScreenRecording",
         "screenRecordingRow", Platform::SettingsPane::screenRecording},
        {"General: the Accessibility warning", SettingsPane::general, "openAccessibilitySettings",
         "accessibilityWarning", Platform::SettingsPane::accessibility},
    };
    const Platform::DesktopWords desktops[] = {Platform::DesktopWords::original(),
                                               Platform::DesktopWords::freedesktop({"PCManFM", ""})};
    for (const auto& r : rows)
        for (const auto& words : desktops)
            for (bool pagesOpen : {false, true}) {
                // Three rows, two wordings and two outcomes make twelve runs, each in a World of
                // its own, so the trace has to name all three.
                SCOPED_TRACE(std::string(r.name) + (words.isOriginal() ? ", first words" : ", X11 words") +
                             (pagesOpen ? ", the page opens" : ", no page"));
                World world;
                world.desk->useWords(words);
                world.desk->setAccessibilityTrusted(false);
                world.desk->setScreenRecordingGranted(false);
                world.desk->setSettingsPanesOpen(pagesOpen);
                world.defaults->set("operatingMode", "normal");
                Window window(world);
                window.show(r.pane);
                auto* row = dynamic_cast<SettingsRow*>(window.find(r.row));
                ASSERT_TRUE(row);
                // Kept from before the click, because this text must stay when the page opens and
                // must return after a later success.
                const QString before = subtitleOf(row);
                window.click(r.button);
                // The request is recorded whether or not the page could open, so this holds in
                // both cases.
                EXPECT_EQ(world.desk->openedSettingsPanes(), std::vector{r.permission});
                const QString steps =
                    QString::fromStdString(words.text(r.permission == Platform::SettingsPane::accessibility
                                                          ? Platform::Phrase::accessibilityManualSteps
                                                          : Platform::Phrase::screenRecordingManualSteps));
                // A hidden subtitle reads as empty, so empty steps would match a row that says
                // nothing and the comparison below would prove nothing.
                ASSERT_FALSE(steps.isEmpty());
                EXPECT_EQ(subtitleOf(row), pagesOpen ? before : steps);
                if (!pagesOpen) {
                    // A later page that opens takes the words away again.
                    world.desk->setSettingsPanesOpen(true);
                    window.click(r.button);
                    EXPECT_EQ(subtitleOf(row), before);
                }
            }
}

} // namespace PanesTestFile

namespace PanesWordsTestFile {

using namespace SettingsWorld;

/// Every text of every pane, with the strict and normal variants and Accessibility missing.
QStringList paneTexts(Platform::DesktopWords words) {
    World world;
    world.desk->useWords(std::move(words));
    world.desk->setAccessibilityTrusted(true);
    Window window(world);
    QStringList texts;
    // Both modes are walked because some rows and notes have a text for one mode only. The mode is
    // set before the pane is shown and read.
    for (OperatingMode mode : {OperatingMode::strict, OperatingMode::normal})
        for (SettingsPane pane : allSettingsPanes) {
            world.model->operatingMode = mode;
            auto& view = window.show(pane);
            // The written way to a permission shows only after its settings page failed to open.
            for (const char* open : {"openAccessibility", "openScreenRecording", "openAccessibilitySettings"})
                if (view.findChild<QWidget*>(open)) window.click(open);
            // findChildren also returns hidden widgets, so texts that are not on view at the
            // moment are collected too.
            for (auto* l : view.findChildren<QLabel*>())
                texts << l->text();
            // The base class takes in check boxes as well as push buttons.
            for (auto* b : view.findChildren<QAbstractButton*>())
                texts << b->text();
        }
    return texts;
}

TEST(SettingsView, OnX11EveryPaneSpeaksOfThisDesktop) {
    const QStringList texts = paneTexts(Platform::DesktopWords::freedesktop({"PCManFM", ""}));
    // The built-in shortcuts' rows are named by the places table, which this world leaves as first written.
    const QStringList places{"Mission Control", "Launchpad", "Screenshot", "System Settings"};
    // The exemption compares whole texts while the search looks inside them: a row titled just
    // System Settings is excused, but a sentence that mentions it still fails. The search minds
    // upper and lower case.
    for (const char* word : {"macOS", "Finder", "menu bar", "System Settings", "Privacy & Security", "Dock",
                             "Liquid Glass", "Mission Control"})
        for (const QString& t : texts)
            if (!places.contains(t)) {
                EXPECT_FALSE(t.contains(word)) << word << " in: " << t.toStdString();
            }
    // The file manager's name comes from the words handed to the desktop above and must reach the
    // sentence.
    EXPECT_TRUE(texts.contains("You can also drag a folder from PCManFM onto the end of a bar."));
    // No update service: no beta versions to offer; the system pages are shown the way by hand.
    EXPECT_FALSE(texts.contains("Get beta versions"));
    // The title ends in the single ellipsis character; three dots would not match.
    EXPECT_TRUE(texts.contains("Show How\u2026"));

    // The same walk with the original words is the counter-check: it finds the texts that must be
    // absent on X11, so their absence there is due to the wording and not to a pane that was never
    // read.
    const QStringList first = paneTexts(Platform::DesktopWords::original());
    EXPECT_TRUE(first.contains("You can also drag a folder from Finder onto the end of a bar."));
    EXPECT_TRUE(first.contains("Get beta versions"));
    EXPECT_TRUE(
        std::any_of(first.begin(), first.end(), [](const QString& t) { return t.contains("macOS"); }));
}

} // namespace PanesWordsTestFile
