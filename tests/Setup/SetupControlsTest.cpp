// Setup's own controls (mode cards, disclosures, the position picker) as a person without a pointer
// meets them: reached by Tab, pressed by Space and Return, and read and pressed by a screen reader
// through the accessible interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include "AccessibilityEvents.h"
#include "Platform/Support/MemoryDefaultsProvider.h"
#include "Settings/Preferences.h"
#include "Setup/SetupPositionPicker.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupText.h"
#include "Setup/SetupWindowWorld.h"
#include "UI/AccessibilityProbe.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SetupControlsTestFile {

namespace {

using SetupTestSupport::flushDeletes;

/// The Setup window over the small simulated desktop, shown and active, with bar actions that only
/// record.
struct Fixture : SetupTestSupport::SetupWindowWorld {
    explicit Fixture(std::vector<SetupDisplay> displays = {}) : SetupWindowWorld(std::move(displays)) {
        controller->showWindow();
        QApplication::setActiveWindow(controller->window());
    }
    template <class Screen> Screen* screenAt(SetupStep step) {
        model().flow.step = step;
        flushDeletes();
        return dynamic_cast<Screen*>(view().screen());
    }
};

/// How a control is pressed without a pointer.
enum class Press { byScreenReader, bySpace, byReturn };

const char* name(Press how) {
    switch (how) {
    case Press::byScreenReader:
        return "the screen reader's Press";
    case Press::bySpace:
        return "Space";
    case Press::byReturn:
        return "Return";
    }
    return "";
}

/// Presses `control` as `how` says: the keys go to it once it has the keyboard's focus.
void press(QWidget* control, Press how) {
    if (how == Press::byScreenReader) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return;
    }
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    QTest::keyClick(control, how == Press::bySpace ? Qt::Key_Space : Qt::Key_Return);
}

/// What a screen reader is told of a control that is a button.
void expectButton(QWidget* control, const QString& name) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button) << name.toStdString();
    EXPECT_EQ(a->text(QAccessible::Name), name);
    EXPECT_TRUE(a->state().focusable) << name.toStdString();
    ASSERT_NE(a->actionInterface(), nullptr);
    const QStringList actions = a->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()))
        << actions.join(",").toStdString();
    // A toggle would change the mark without doing what the control is for.
    EXPECT_FALSE(actions.contains(QAccessibleActionInterface::toggleAction())) << name.toStdString();
    EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << name.toStdString();
}

bool selectedForScreenReader(QWidget* control) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a && a->state().selectable && a->state().selected;
}

constexpr Press everyWay[] = {Press::byScreenReader, Press::bySpace, Press::byReturn};

} // namespace

TEST(SetupModeCard, IsAButtonWhosePressChoosesItsModeAndWhichIsSelectedWhileChosen) {
    for (const Press how : everyWay) {
        SCOPED_TRACE(name(how));
        Fixture f;
        auto* step = dynamic_cast<SetupModeStep*>(f.view().screen());
        ASSERT_NE(step, nullptr);
        SetupModeCard* strict = step->card(OperatingMode::strict);
        SetupModeCard* normal = step->card(OperatingMode::normal);
        expectButton(strict, "Strict Mode");
        expectButton(normal, "Normal Mode");
        EXPECT_FALSE(selectedForScreenReader(strict));
        EXPECT_FALSE(selectedForScreenReader(normal));

        ASSERT_NO_FATAL_FAILURE(press(normal, how));
        EXPECT_EQ(f.model().flow.mode(), OperatingMode::normal);
        EXPECT_TRUE(selectedForScreenReader(normal));
        EXPECT_FALSE(selectedForScreenReader(strict));
        EXPECT_TRUE(f.view().continueButton()->isEnabled());
        EXPECT_EQ(f.model().flow.step(), SetupStep::mode) << "a card chooses; Continue moves on";

        ASSERT_NO_FATAL_FAILURE(press(strict, how));
        ASSERT_EQ(f.model().flow.step(), SetupStep::mode);
        EXPECT_EQ(f.model().flow.mode(), OperatingMode::strict);
        EXPECT_TRUE(selectedForScreenReader(strict));
        EXPECT_FALSE(selectedForScreenReader(normal));
        EXPECT_TRUE(step->strictNote()->isVisibleTo(step));
    }
}

// The first step with the keyboard alone: Tab reaches the cards, Space chooses one, Tab reaches
// Continue and Return takes it, as a person without a pointer does it.
TEST(SetupWindowController, KeyboardAloneGetsPastTheFirstStep) {
    Fixture f;
    QWidget* window = f.controller->window();
    const auto tab = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Tab);
    };
    const auto tabTo = [&](QWidget* wanted) {
        for (int i = 0; i < 20 && QApplication::focusWidget() != wanted; ++i)
            tab();
        return QApplication::focusWidget() == wanted;
    };
    auto* step = dynamic_cast<SetupModeStep*>(f.view().screen());
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(tabTo(step->card(OperatingMode::normal)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(f.model().flow.mode(), OperatingMode::normal);
    ASSERT_TRUE(tabTo(f.view().continueButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    flushDeletes();
    EXPECT_EQ(f.model().flow.step(), SetupStep::permissions);
    // On the next step the keyboard reaches the permission's disclosure.
    auto* content = dynamic_cast<SetupPermissionsContent*>(f.view().screen());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(tabTo(content->accessibilityCard()->disclosure()));
}

TEST(SetupDisclosure, IsAButtonWhosePressOpensAndClosesItsSection) {
    struct Row {
        const char* name;
        SetupStep step;
        /// The disclosure and the section it opens, on the step's screen.
        std::function<std::pair<SetupDisclosure*, QWidget*>(SetupScreen*)> find;
    };
    const Row rows[] = {
        {"Experimental Features", SetupStep::startup,
         [](SetupScreen* s) {
             auto* startup = dynamic_cast<SetupStartupStep*>(s);
             if (!startup) return std::pair<SetupDisclosure*, QWidget*>{};
             return std::pair<SetupDisclosure*, QWidget*>{startup->experimental(), startup->betaGroup()};
         }},
        {"More About This Permission", SetupStep::permissions,
         [](SetupScreen* s) {
             auto* content = dynamic_cast<SetupPermissionsContent*>(s);
             if (!content) return std::pair<SetupDisclosure*, QWidget*>{};
             SetupPermissionCard* card = content->screenRecordingCard();
             return std::pair<SetupDisclosure*, QWidget*>{card->disclosure(), card->details()};
         }},
    };
    for (const auto& row : rows)
        for (const Press how : everyWay) {
            SCOPED_TRACE(std::string(row.name) + " by " + name(how));
            Fixture f;
            f.model().flow.chooseMode(OperatingMode::normal);
            auto* screen = f.screenAt<SetupScreen>(row.step);
            ASSERT_NE(screen, nullptr);
            const auto [disclosure, section] = row.find(screen);
            ASSERT_NE(disclosure, nullptr);
            expectButton(disclosure, row.name);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(disclosure);
            EXPECT_TRUE(a->state().expandable);
            EXPECT_FALSE(a->state().expanded);
            EXPECT_EQ(a->text(QAccessible::Value), "Collapsed");
            EXPECT_FALSE(section->isVisibleTo(screen));

            ASSERT_NO_FATAL_FAILURE(press(disclosure, how));
            // Still on the same step (Return must not reach Continue), with the section open.
            ASSERT_EQ(f.model().flow.step(), row.step);
            screen = f.view().screen();
            const auto [shown, opened] = row.find(screen);
            ASSERT_NE(shown, nullptr);
            a = QAccessible::queryAccessibleInterface(shown);
            EXPECT_TRUE(opened->isVisibleTo(screen));
            EXPECT_TRUE(a->state().expanded);
            EXPECT_EQ(a->text(QAccessible::Value), "Expanded");
            EXPECT_EQ(shown->accessibleDescription(), "Expanded");

            ASSERT_NO_FATAL_FAILURE(press(shown, how));
            ASSERT_EQ(f.model().flow.step(), row.step);
            EXPECT_FALSE(opened->isVisibleTo(screen));
            EXPECT_EQ(a->text(QAccessible::Value), "Collapsed");
        }
}

// A refresh of the step told screen readers again that the section was collapsed; they hear of the
// section when it opens or closes, and then as a change of its checked state, which the bridge
// carries.
TEST(SetupDisclosure, IsAnnouncedWhenItOpensOrClosesAndOnlyThen) {
    Fixture f;
    auto* startup = f.screenAt<SetupStartupStep>(SetupStep::startup);
    ASSERT_NE(startup, nullptr);
    SetupDisclosure* disclosure = startup->experimental();
    ASSERT_NE(disclosure, nullptr);
    TestSupport::AccessibilityEvents heard;
    f.model().betaUpdates = true; // the step refreshes
    EXPECT_FALSE(heard.has(QAccessible::DescriptionChanged, disclosure));
    EXPECT_FALSE(heard.has(QAccessible::StateChanged, disclosure));
    ASSERT_NO_FATAL_FAILURE(press(disclosure, Press::byScreenReader));
    EXPECT_TRUE(heard.has(QAccessible::StateChanged, disclosure,
                          [](const QAccessible::State& s) { return s.expanded && s.checked; }));
    EXPECT_TRUE(heard.has(QAccessible::DescriptionChanged, disclosure));
    EXPECT_EQ(disclosure->accessibleDescription(), "Expanded");
}

// The appearance step's picker as a screen reader and the keyboard use it: a press moves the bars
// there and leaves exactly one position selected.
TEST(SetupPositionPicker, APressChoosesThePositionAndMovesTheBars) {
    const SnapPosition bottomMiddle{BarEdge::bottom, BarSpot::middle}, leftEnd{BarEdge::left, BarSpot::end};
    for (const Press how : everyWay) {
        SCOPED_TRACE(name(how));
        Fixture f({{1, "Built-in", bottomMiddle}, {2, "Side", bottomMiddle}});
        auto* appearance = f.screenAt<SetupAppearanceStep>(SetupStep::appearance);
        ASSERT_NE(appearance, nullptr);
        SetupPositionPicker* picker = appearance->picker();
        for (const auto& p : SnapPosition::all()) {
            SCOPED_TRACE(SetupText::positionName(p));
            expectButton(picker->button(p), QString::fromStdString(SetupText::positionName(p)));
            EXPECT_EQ(selectedForScreenReader(picker->button(p)), p == bottomMiddle);
        }
        f.bars.takeActions();

        ASSERT_NO_FATAL_FAILURE(press(picker->button(leftEnd), how));
        ASSERT_EQ(f.model().flow.step(), SetupStep::appearance) << "Return must not reach Continue";
        EXPECT_EQ(f.bars.takeActions(), std::vector<std::string>{"setPosition"});
        for (const auto& d : f.bars.list)
            EXPECT_EQ(d.position, leftEnd) << d.name;
        picker = dynamic_cast<SetupAppearanceStep*>(f.view().screen())->picker();
        EXPECT_EQ(picker->selection(), leftEnd);
        for (const auto& p : SnapPosition::all())
            EXPECT_EQ(selectedForScreenReader(picker->button(p)), p == leftEnd) << SetupText::positionName(p);
    }
}

namespace {

using AccessibilityProbe::Way;

/// The button of `screen` read by `name` (its title, or its name where it has no title).
QAbstractButton* buttonNamed(SetupScreen* screen, const QString& name) {
    if (!screen) return nullptr;
    for (auto* b : screen->findChildren<QAbstractButton*>())
        if (b->text() == name || b->accessibleName() == name) return b;
    return nullptr;
}

struct CheckableRow {
    const char* name;
    SetupStep step;
    /// The setting the control's mark shows, read where it is kept.
    std::function<bool(Fixture&)> setting;
    /// Set before the step is shown (a failing login service).
    std::function<void(Fixture&)> prepare = {};
    /// The change cannot be made (the system refuses it, or the segment is the chosen one): the
    /// mark must then stay as it was.
    bool refused = false;
};

std::vector<CheckableRow> setupCheckableRows() {
    auto registered = [](Fixture& f) { return f.w.desk->loginItems().isRegistered(); };
    return {
        {"Show bar on main display", SetupStep::appearance,
         [](Fixture& f) { return f.model().showBarOnMain(); }},
        {"Fade until hovered", SetupStep::appearance,
         [](Fixture& f) { return f.model().fadeUntilHovered(); }},
        {"Solid", SetupStep::appearance, [](Fixture& f) { return !f.model().glassEffect(); }},
        {"Glass", SetupStep::appearance, [](Fixture& f) { return f.model().glassEffect(); }, {}, true},
        {"Open Tavrelin at login", SetupStep::startup, registered},
        {"Open Tavrelin at login", SetupStep::startup, registered,
         [](Fixture& f) { f.w.desk->loginItems().setFailure("denied"); }, true},
        {"Get beta versions", SetupStep::startup, [](Fixture& f) { return f.model().betaUpdates(); },
         [](Fixture& f) { f.model().experimentalOpen = true; }},
    };
}

} // namespace

// A screen reader's Toggle once marked "Solid" and "Open Tavrelin at login" without changing the
// setting: the bars stayed glass and no login item was written. However it is worked, a control
// changes its setting and shows it, or shows no change.
TEST(SetupView, EveryCheckableControlActsTheSameByClickSpaceAndAssistiveTools) {
    namespace Probe = AccessibilityProbe;
    for (const auto& row : setupCheckableRows())
        for (const Way way : Probe::everyWay) {
            SCOPED_TRACE(std::string(row.name) + (row.refused ? " (refused)" : "") + " by " +
                         Probe::name(way));
            Fixture f;
            if (row.prepare) row.prepare(f);
            auto* screen = f.screenAt<SetupScreen>(row.step);
            QAbstractButton* control = buttonNamed(screen, row.name);
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(control->isCheckable());
            const bool before = row.setting(f);
            ASSERT_EQ(control->isChecked(), before);

            ASSERT_NO_FATAL_FAILURE(Probe::workOn(control, way));
            f.w.settle();
            ASSERT_EQ(f.view().screen(), screen) << "the step stays";
            const bool after = row.refused ? before : !before;
            EXPECT_EQ(row.setting(f), after) << "the setting";
            EXPECT_EQ(control->isChecked(), after) << "the mark";
            EXPECT_EQ(Probe::readAsChecked(control), after) << "what a screen reader reads";
        }
}

// The table above holds every checkable control of every step. The cards, disclosures and position
// buttons are not checkable: they are the buttons of the tests above, with Press alone.
TEST(SetupView, EveryCheckableControlIsInTheTableOfWays) {
    const auto rows = setupCheckableRows();
    for (const SetupStep step : {SetupStep::mode, SetupStep::permissions, SetupStep::appearance,
                                 SetupStep::startup, SetupStep::done}) {
        Fixture f;
        f.model().flow.chooseMode(OperatingMode::normal);
        f.model().experimentalOpen = true;
        auto* screen = f.screenAt<SetupScreen>(step);
        ASSERT_NE(screen, nullptr);
        for (auto* b : screen->findChildren<QAbstractButton*>()) {
            if (!b->isCheckable()) continue;
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const CheckableRow& r) {
                return r.step == step && buttonNamed(screen, r.name) == b;
            });
            EXPECT_TRUE(listed) << (b->text().isEmpty() ? b->accessibleName() : b->text()).toStdString();
        }
    }
}

// Turning the login item on was told to screen readers as "not checked", then "checked": the switch
// showed the old status while the new one was being read back. It is told once, as read back.
TEST(SetupStartupStep, TheLoginSwitchIsAnnouncedOnlyWithTheStatusReadBack) {
    Fixture f;
    auto* startup = f.screenAt<SetupStartupStep>(SetupStep::startup);
    ASSERT_NE(startup, nullptr);
    QCheckBox* login = startup->loginSwitch();
    TestSupport::AccessibilityEvents heard;
    ASSERT_NO_FATAL_FAILURE(AccessibilityProbe::workOn(login, AccessibilityProbe::Way::assistiveTool));
    ASSERT_TRUE(f.w.desk->loginItems().isRegistered());
    EXPECT_THAT(heard.checkedAsTold(login),
                ::testing::AllOf(::testing::Not(::testing::IsEmpty()), ::testing::Each(true)))
        << "told as not checked on the way";
}

// The drop-downs were read by the entry they show; the slider's value is read in points.
TEST(SetupAppearanceStep, TheDropDownsAndTheSliderAreReadByWhatTheyAreFor) {
    using AccessibilityProbe::readName;
    Fixture f;
    auto* appearance = f.screenAt<SetupAppearanceStep>(SetupStep::appearance);
    ASSERT_NE(appearance, nullptr);
    const auto combos = appearance->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    QStringList names;
    for (auto* c : combos)
        names << readName(c);
    names.sort();
    EXPECT_EQ(names, (QStringList{"Display", "Hiding"}));
    auto* slider = appearance->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Icon Size");
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 48);
    EXPECT_EQ(a->text(QAccessible::Description), "48 pt");
    a->valueInterface()->setCurrentValue(56);
    EXPECT_EQ(f.model().iconSize(), 56);
    EXPECT_EQ(a->text(QAccessible::Description), "56 pt");
}

// Continue is the default button: its frame looked the same with the keyboard on it or not.
TEST(SetupView, TheKeyboardsPlaceOnContinueShows) {
    using AccessibilityProbe::ringPixels;
    Fixture f;
    f.model().flow.chooseMode(OperatingMode::strict);
    QPushButton* next = f.view().continueButton();
    ASSERT_TRUE(next->isEnabled());
    ASSERT_TRUE(next->isDefault());
    EXPECT_EQ(ringPixels(next->grab().toImage()), 0);
    next->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(next->hasFocus());
    EXPECT_GT(ringPixels(next->grab().toImage()), 2 * (next->width() + next->height()));
}

} // namespace SetupControlsTestFile
