/*
 * Opens Settings panes over a simulated desktop and checks each binding both ways: a value stored
 * beforehand shows in its control, and working the control stores the new value and reaches the
 * bars. That test is a table: each row gets a fresh World, has its presets written, opens its
 * pane, is read with shownBy and worked with actOn, and then has the defaults and the recorded
 * calls compared. Presets go in before the Window, whose constructor makes the model if there is
 * none yet. The other tests check the version text and the divider rule, first as a plain function
 * and then in a live group of rows.
 */
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionButton>

#include "SettingsPaneWorld.h"
#include "UI/Settings/SettingsDividedLayout.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SettingsViewTestFile {

using namespace SettingsWorld;
using Platform::PlistValue;

namespace {

// Decides which Qt class shownBy and actOn cast the widget to. The casts are unchecked, so a row's
// kind must match the class of its widget.
enum class Control { toggle, picker, slider, segment };

// One control's round trip: what is stored, what the control then shows, what is done to it, and
// what must come out in the defaults and at the bars.
struct ControlRow {
    SettingsPane pane;
    const char* control;
    Control kind;
    /// Stored before the window opens, so the control must show it.
    std::vector<std::pair<const char*, PlistValue>> preset;
    /// What the control shows: checked (1/0), the picker's index or the slider's value.
    int shown;
    /// The person's change: the index or value to choose (toggles and segments are clicked).
    int choose;
    // The defaults key the change must land under. It can differ from the control's name:
    // showBarOnMain is kept as showBarOnDockDisplay.
    const char* key;
    // Can be the opposite of the mark: sameFolders shows unchecked while foldersPerDisplay is
    // true, and clicking it stores false.
    PlistValue stored;
    // Compared whole, so order counts and an extra call fails the row. An empty list, as for
    // betaUpdates, means the change must cause no recorded call.
    std::vector<std::string> calls;
};

// Reduces each kind of control to one int, so that a single comparison with the row's shown value
// serves them all.
int shownBy(QWidget* w, Control kind) {
    switch (kind) {
    case Control::toggle:
        return static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
    case Control::picker:
        return static_cast<QComboBox*>(w)->currentIndex();
    case Control::slider:
        return static_cast<QSlider*>(w)->value();
    case Control::segment:
        return static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
    }
    // Each enumerator returns above, so only a value outside the enum gets here; no row expects
    // -1.
    return -1;
}

// Toggles and segments get a real mouse click and ignore choose. Pickers and sliders are set
// through their setters, which signal a change only when the value differs, so choose must not
// equal the row's shown value.
void actOn(QWidget* w, Control kind, int choose) {
    switch (kind) {
    case Control::toggle: {
        // A switch without a label answers only on its indicator.
        QStyleOptionButton opt;
        // The style works out the indicator's place from the rectangle and state that initFrom
        // copies from the widget. A click at the widget's own centre could miss the indicator when
        // the layout has made the widget wider.
        opt.initFrom(w);
        const QRect box = w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, w);
        QTest::mouseClick(w, Qt::LeftButton, {}, box.center());
        return;
    }
    case Control::segment:
        QTest::mouseClick(w, Qt::LeftButton);
        return;
    case Control::picker:
        static_cast<QComboBox*>(w)->setCurrentIndex(choose);
        return;
    case Control::slider:
        static_cast<QSlider*>(w)->setValue(choose);
        return;
    }
}

} // namespace

// Every control of every pane: it shows what is stored, and the person's change is stored under its key
// and reaches the bars.
TEST(SettingsView, EveryControlReadsItsStoredValueAndWritesTheChange) {
    using P = SettingsPane;
    using C = Control;
    // The call lists that rows share. The three hiding rows, hidingMode, leaveStrip and
    // fadeUntilHovered, expect the behavior to be applied before the poll.
    const std::vector<std::string> poll{"forcePoll"};
    const std::vector<std::string> behave{"applyBehavior", "forcePoll"};
    // The picker rows also fix the order of the entries: hidingMode stores hideWhenCovered and
    // must show index 2, then choosing index 1 must store autoHide.
    const ControlRow rows[] = {
        {P::general,
         "mode.Strict",
         C::segment,
         {{"operatingMode", "normal"}},
         0,
         0,
         "operatingMode",
         "strict",
         {"operatingModeChanged"}},
        {P::general,
         "glassEffect",
         C::toggle,
         {{"glassEffect", false}},
         0,
         0,
         "glassEffect",
         true,
         {"syncGlass", "forcePoll"}},
        {P::general, "betaUpdates", C::toggle, {{"betaUpdates", true}}, 1, 0, "betaUpdates", false, {}},
        {P::bar,
         "showBarOnMain",
         C::toggle,
         {{"showBarOnDockDisplay", false}},
         0,
         0,
         "showBarOnDockDisplay",
         true,
         poll},
        {P::bar,
         "showBadges",
         C::toggle,
         {{"showNotificationBadges", false}},
         0,
         0,
         "showNotificationBadges",
         true,
         poll},
        {P::bar, "iconSize", C::slider, {{"iconSize", 60.0}}, 60, 40, "iconSize", 40.0, poll},
        {P::bar,
         "showRecentApps",
         C::toggle,
         {{"showRecentApps", false}},
         0,
         0,
         "showRecentApps",
         true,
         poll},
        {P::bar,
         "recentAppCount",
         C::slider,
         {{"recentAppCount", 12}},
         12,
         3,
         "recentAppCount",
         int64_t{3},
         poll},
        {P::bar, "showTrash", C::toggle, {{"showTrash", true}}, 1, 0, "showTrash", false, poll},
        {P::bar, "showShortcuts", C::toggle, {{"showShortcuts", true}}, 1, 0, "showShortcuts", false, poll},
        {P::bar,
         "sameFolders",
         C::toggle,
         {{"foldersPerDisplay", true}},
         0,
         0,
         "foldersPerDisplay",
         false,
         poll},
        {P::bar,
         "hidingMode",
         C::picker,
         {{"hidingMode", "hideWhenCovered"}},
         2,
         1,
         "hidingMode",
         "autoHide",
         behave},
        {P::bar,
         "leaveStrip",
         C::toggle,
         {{"hidingMode", "autoHide"}, {"leaveStripVisible", false}},
         0,
         0,
         "leaveStripVisible",
         true,
         behave},
        {P::bar,
         "fadeUntilHovered",
         C::toggle,
         {{"fadeUntilHovered", true}},
         1,
         0,
         "fadeUntilHovered",
         false,
         behave},
        {P::windows,
         "showMinimized",
         C::toggle,
         {{"showMinimizedWindows", true}},
         1,
         0,
         "showMinimizedWindows",
         false,
         poll},
        {P::windows, "appScope", C::picker, {{"normalAppsOnly", false}}, 1, 0, "normalAppsOnly", true, poll},
        {P::windows,
         "onlyRealWindows",
         C::toggle,
         {{"onlyRealWindows", false}},
         0,
         0,
         "onlyRealWindows",
         true,
         poll},
        {P::clicks,
         "multiWindowClick",
         C::picker,
         {{"multiWindowClick", "nothing"}},
         2,
         1,
         "multiWindowClick",
         "allWindows",
         poll},
        {P::clicks,
         "secondClick",
         C::picker,
         {{"secondClick", "minimize"}},
         1,
         0,
         "secondClick",
         "sendBack",
         poll},
    };
    for (const auto& row : rows) {
        World world;
        for (const auto& [k, v] : row.preset)
            world.defaults->set(k, v);
        Window window(world);
        window.show(row.pane);
        QWidget* control = window.find(row.control);
        ASSERT_TRUE(control) << row.control;
        EXPECT_EQ(shownBy(control, row.kind), row.shown) << row.control << " does not show the stored value";
        ASSERT_TRUE(control->isEnabled()) << row.control;
        // Drops the calls recorded while the window opened, so that row.calls is compared with the
        // effect of the person's change alone.
        world.bars->calls.clear();
        actOn(control, row.kind, row.choose);
        world.loop.runPending();
        EXPECT_EQ(world.defaults->object(row.key), row.stored) << row.control;
        EXPECT_EQ(world.bars->calls, row.calls) << row.control;
    }
}

TEST(SettingsView, TheVersionTextNamesMissingPartsWithAQuestionMark) {
    using D = PlistValue::Dictionary;
    struct Row {
        PlistValue info;
        std::string want;
    };
    // A part of the wrong type counts as missing: the number 2 as short version gives "? (57)". A
    // value that is no dictionary at all loses both parts.
    const Row rows[] = {
        {D{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "57"}}, "2.1 (57)"},
        {D{{"CFBundleShortVersionString", "2.1"}}, "2.1 (?)"},
        {D{{"CFBundleShortVersionString", 2}, {"CFBundleVersion", "57"}}, "? (57)"},
        {PlistValue(), "? (?)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SettingsView::versionText(r.info), r.want);
}

TEST(SettingsDividedLayout, DividersSeparateExactlyTheRowsShown) {
    using V = std::vector<bool>;
    struct Row {
        V shown;
        V want;
    };
    // The answer has one entry for each row, true when that row is shown and a later one is too.
    // With rows 0 and 2 of four shown, only row 0 gets a divider: nothing shown follows row 2.
    for (const Row& r : {Row{{true}, {false}}, Row{{true, true, true}, {true, true, false}},
                         Row{{true, false, true, false}, {true, false, false, false}}, Row{{}, {}},
                         Row{{false, true}, {false, false}}})
        EXPECT_EQ(SettingsDividedLayout::dividersAfter(r.shown), r.want);
}

// Three rows have two dividers. Hiding C leaves the one after A, and hiding A leaves B alone with
// none. No loop runs in between, so the dividers must be right as soon as hide() returns.
TEST(SettingsGroup, HidingARowMovesTheDividers) {
    SettingsGroup group(QString("Header"));
    auto* a = group.add(new SettingsRow("pin", "orange", "A"));
    auto* b = group.add(new SettingsRow("pin", "orange", "B"));
    auto* c = group.add(new SettingsRow("pin", "orange", "C"));
    // Entries of dividers() may be null, where a row has no divider after it, so the count takes
    // the others rather than the size.
    auto count = [&] {
        int n = 0;
        for (auto* d : group.dividers())
            n += d != nullptr;
        return n;
    };
    EXPECT_EQ(count(), 2);
    c->hide();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(group.dividers()[0]);
    a->hide();
    EXPECT_EQ(count(), 0) << "one row shown: no divider";
    (void)b;
}

} // namespace SettingsViewTestFile
