// The Settings panes as a person without a pointer or without sight meets them: every checkable
// control does what it shows, however it is worked.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>

#include "SettingsPaneWorld.h"
#include "UI/AccessibilityProbe.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SettingsViewAccessTestFile {

using namespace SettingsWorld;
using namespace AccessibilityProbe;
using Platform::PlistValue;

namespace {

/// The Settings window shown and active, so that the keyboard reaches its controls.
struct ShownWindow : Window {
    explicit ShownWindow(World& w) : Window(w) {
        controller.showWindow();
        QApplication::setActiveWindow(controller.window());
    }
};

struct CheckableRow {
    SettingsPane pane;
    const char* control;
    /// The setting the control's mark shows, read where it is kept.
    std::function<bool(World&)> setting;
    /// Stored before the window opens.
    std::vector<std::pair<const char*, PlistValue>> preset = {};
    /// Set before the window opens (a failing login service).
    std::function<void(World&)> prepare = {};
    /// The change cannot be made (the system refuses it, or the segment is the chosen one): the
    /// mark must then stay as it was.
    bool refused = false;
};

/// A desktop with no login items to register with.
void withoutLoginItems(World& w) {
    auto services = w.services();
    services.loginItems = nullptr;
    w.model = std::make_unique<SettingsModel>(*w.prefs, *w.bars, services);
    w.loop.runPending();
}

std::vector<CheckableRow> checkableRows() {
    using P = SettingsPane;
    auto mode = [](OperatingMode m) { return [m](World& w) { return w.model->operatingMode() == m; }; };
    auto field = [](Observable<bool> SettingsModel::*f) {
        return [f](World& w) { return ((*w.model).*f)(); };
    };
    auto registered = [](World& w) { return w.login.isRegistered(); };
    return {
        {P::general, "mode.Strict", mode(OperatingMode::strict), {{"operatingMode", "normal"}}},
        {P::general, "mode.Normal", mode(OperatingMode::normal), {{"operatingMode", "strict"}}},
        {P::general, "mode.Normal", mode(OperatingMode::normal), {{"operatingMode", "normal"}}, {}, true},
        {P::general, "openAtLogin", registered},
        {P::general, "openAtLogin", registered, {}, [](World& w) { w.login.setFailure("denied"); }, true},
        {P::general, "openAtLogin", registered, {}, withoutLoginItems, true},
        {P::general, "glassEffect", field(&SettingsModel::glassEffect)},
        {P::general, "betaUpdates", field(&SettingsModel::betaUpdates)},
        {P::bar, "showBarOnMain", field(&SettingsModel::showBarOnMain)},
        {P::bar, "showBadges", field(&SettingsModel::showBadges), {{"operatingMode", "normal"}}},
        {P::bar, "showRecentApps", field(&SettingsModel::showRecentApps)},
        {P::bar, "showTrash", field(&SettingsModel::showTrash)},
        {P::bar, "showShortcuts", field(&SettingsModel::showShortcuts)},
        {P::bar, "sameFolders", [](World& w) { return !w.model->foldersPerDisplay(); }},
        {P::bar, "leaveStrip", field(&SettingsModel::leaveStrip), {{"hidingMode", "autoHide"}}},
        {P::bar, "fadeUntilHovered", field(&SettingsModel::fadeUntilHovered)},
        {P::windows, "showMinimized", field(&SettingsModel::showMinimized), {{"operatingMode", "normal"}}},
        {P::windows, "onlyRealWindows", field(&SettingsModel::onlyRealWindows)},
    };
}

} // namespace

// A screen reader's Toggle once marked a segment or a switch without changing the setting behind
// it. However it is worked, a control changes its setting and shows it, or shows no change.
TEST(SettingsView, EveryCheckableControlActsTheSameByClickSpaceAndAssistiveTools) {
    for (const auto& row : checkableRows())
        for (const Way way : everyWay) {
            SCOPED_TRACE(std::string(row.control) + (row.refused ? " (refused)" : "") + " by " + name(way));
            World world;
            for (const auto& [k, v] : row.preset)
                world.defaults->set(k, v);
            if (row.prepare) row.prepare(world);
            ShownWindow window(world);
            window.show(row.pane);
            auto* control = window.find<QAbstractButton>(row.control);
            ASSERT_TRUE(control);
            ASSERT_TRUE(control->isCheckable());
            ASSERT_TRUE(control->isEnabled());
            world.loop.runPending(); // what opening the window set going, done first
            const bool before = row.setting(world);
            ASSERT_EQ(control->isChecked(), before);

            ASSERT_NO_FATAL_FAILURE(workOn(control, way));
            world.loop.runPending();
            const bool after = row.refused ? before : !before;
            EXPECT_EQ(row.setting(world), after) << "the setting";
            EXPECT_EQ(control->isChecked(), after) << "the mark";
            EXPECT_EQ(readAsChecked(control), after) << "what a screen reader reads";
        }
}

// The table above holds every checkable control of every pane.
TEST(SettingsView, EveryCheckableControlIsInTheTableOfWays) {
    const auto rows = checkableRows();
    for (SettingsPane pane : allSettingsPanes) {
        World world;
        world.defaults->set("operatingMode", "normal");
        Window window(world);
        window.show(pane);
        for (auto* b : window.controller.hosting()->findChildren<QAbstractButton*>()) {
            if (!b->isCheckable()) continue;
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const CheckableRow& r) {
                return r.pane == pane && b->objectName() == r.control;
            });
            EXPECT_TRUE(listed) << b->objectName().toStdString() << " on " << rawValue(pane);
        }
    }
}

} // namespace SettingsViewAccessTestFile
