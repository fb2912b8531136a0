// The Settings panes as a person without a pointer or without sight meets them: every checkable
// control does what it shows, however it is worked; every control is read by what it is for; Tab
// goes down the page; the keyboard's place shows on every button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>

#include "AccessibilityEvents.h"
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

// Turning the login item on was told to screen readers as "not checked", then "checked": the switch
// showed the old status while the new one was being read back. It is told once, as read back.
TEST(SettingsView, TheLoginSwitchIsAnnouncedOnlyWithTheStatusReadBack) {
    World world;
    Window window(world);
    window.show(SettingsPane::general);
    auto* login = window.find<QCheckBox>("openAtLogin");
    ASSERT_TRUE(login);
    world.loop.runPending();
    TestSupport::AccessibilityEvents heard;
    ASSERT_NO_FATAL_FAILURE(workOn(login, Way::assistiveTool));
    ASSERT_TRUE(world.login.isRegistered());
    EXPECT_THAT(heard.checkedAsTold(login),
                ::testing::AllOf(::testing::Not(::testing::IsEmpty()), ::testing::Each(true)))
        << "told as not checked on the way";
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

namespace {

/// The Bar pane's lists filled: two pinned apps, a folder, the built-in shortcuts and two displays.
void fillLists(World& world) {
    world.folders->set({{"/home/u/Documents", std::nullopt}}, FolderScope::shared());
    world.model->addPinnedAppPaths({"/Applications/Notes.app", "/Applications/Mail.app"});
    world.loop.runPending();
}

/// Every control of the view that a person can reach, shown now.
std::vector<QWidget*> controlsShown(QWidget* view) {
    std::vector<QWidget*> out;
    for (auto* w : view->findChildren<QWidget*>())
        if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)) &&
            w->isVisibleTo(view))
            out.push_back(w);
    return out;
}

bool hasWords(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

// Switches were read as check boxes with no name, sliders had none, drop-downs were read by the
// entry they show and list buttons by their glyphs. Each is read by what it is for.
TEST(SettingsView, EveryControlIsReadByWhatItIsFor) {
    for (SettingsPane pane : allSettingsPanes) {
        World world;
        world.makeModel();
        fillLists(world);
        Window window(world);
        window.show(pane);
        for (QWidget* control : controlsShown(window.controller.hosting()))
            EXPECT_TRUE(hasWords(readName(control)))
                << control->metaObject()->className() << " " << control->objectName().toStdString() << " on "
                << rawValue(pane) << " is read as \"" << readName(control).toStdString() << "\"";
    }

    struct Named {
        SettingsPane pane;
        /// The row holding the control (none: the pane) and the control's own name.
        const char* row;
        const char* control;
        const char* read;
    };
    const QString display = QString("display:%1").arg(mainDisplay);
    const Named named[] = {
        {SettingsPane::general, nullptr, "openAtLogin", "Open Tavrelin at login"},
        {SettingsPane::general, nullptr, "glassEffect", "Glass effect"},
        {SettingsPane::bar, nullptr, "showTrash", "Show Trash"},
        {SettingsPane::bar, nullptr, "iconSize", "Icon size"},
        {SettingsPane::bar, nullptr, "recentAppCount", "Number of recent apps"},
        {SettingsPane::bar, nullptr, "hidingMode", "Hiding"},
        {SettingsPane::bar, nullptr, "selectedBar", "Pinned apps for"},
        {SettingsPane::bar, nullptr, "folderDisplay", "Folders for"},
        {SettingsPane::bar, "pinned:com.example.notes", "moveDown", "Move Notes down"},
        {SettingsPane::bar, "pinned:com.example.mail", "moveUp", "Move Mail up"},
        {SettingsPane::bar, "pinned:com.example.mail", "remove", "Remove Mail from Tavrelin"},
        {SettingsPane::bar, "folder:/home/u/Documents", "remove", "Remove Documents from the bar"},
        {SettingsPane::bar, "builtin:missionControl", "moveDown", "Move Mission Control down"},
        {SettingsPane::bar, "builtin:missionControl", "remove", "Remove Mission Control from the panel"},
        {SettingsPane::bar, "display:1", "edge", "Edge for Built-in"},
        {SettingsPane::bar, "display:1", "spot", "Spot for Built-in"},
        {SettingsPane::bar, "display:2", "reset", "Reset position of Studio"},
        {SettingsPane::windows, nullptr, "showMinimized", "Show minimized windows"},
        {SettingsPane::windows, nullptr, "appScope", "Apps to include"},
        {SettingsPane::clicks, nullptr, "secondClick", "Clicking the icon of the window already in front"},
    };
    World world;
    world.makeModel();
    fillLists(world);
    Window window(world);
    for (const auto& n : named) {
        SCOPED_TRACE(n.control);
        window.show(n.pane);
        QWidget* in = n.row ? window.find(n.row) : window.controller.hosting();
        ASSERT_TRUE(in) << n.row;
        auto* control = in->findChild<QWidget*>(n.control);
        ASSERT_TRUE(control);
        EXPECT_EQ(readName(control), n.read);
    }
}

// A slider was read as the step it stood at (4 for 48 pt). It is read as its value, with its unit
// as the text beside it shows it, and an assistive tool sets it at the stops the slider has.
TEST(SettingsView, ASliderIsReadAndSetInItsOwnUnits) {
    World world;
    Window window(world);
    window.show(SettingsPane::bar);
    auto* slider = window.find<QSlider>("iconSize");
    ASSERT_TRUE(slider);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(a && a->valueInterface());
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 48);
    EXPECT_EQ(a->text(QAccessible::Description), "48 pt");
    const std::pair<int, double> sets[] = {{60, 60}, {50, 52}, {33, 32}};
    for (const auto& [asked, stored] : sets) {
        a->valueInterface()->setCurrentValue(asked);
        world.loop.runPending();
        EXPECT_EQ(world.model->iconSize(), stored) << asked;
        EXPECT_EQ(a->valueInterface()->currentValue().toInt(), int(stored)) << asked;
        EXPECT_EQ(a->text(QAccessible::Description), QString("%1 pt").arg(stored)) << asked;
    }
    // Its unit is told to screen readers when the value changes, and only then.
    TestSupport::AccessibilityEvents heard;
    world.model->showTrash = !world.model->showTrash();
    EXPECT_FALSE(heard.has(QAccessible::DescriptionChanged, slider)) << "the size did not change";
    world.model->iconSize = 40;
    EXPECT_TRUE(heard.has(QAccessible::DescriptionChanged, slider));
    EXPECT_EQ(a->text(QAccessible::Description), "40 pt");
    auto* count = window.find<QSlider>("recentAppCount");
    QAccessibleInterface* c = QAccessible::queryAccessibleInterface(count);
    EXPECT_EQ(c->valueInterface()->currentValue().toInt(), 8);
    EXPECT_EQ(c->text(QAccessible::Description), "8");
}

// After "Reset All" Tab went back up to the Shortcuts list, then to the positions: rows rebuilt from
// the model came after the rest of the pane. Tab goes down the page, and reaches every control.
TEST(SettingsView, TabGoesDownTheBarPaneAndReachesEveryControl) {
    World world;
    world.makeModel();
    fillLists(world);
    ShownWindow window(world);
    SettingsView& view = window.show(SettingsPane::bar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<QWidget*> reachable;
    for (QWidget* w : controlsShown(&view))
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) reachable.push_back(w);
    ASSERT_GT(reachable.size(), 30u);
    QWidget* first = window.find("showBarOnMain");
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());
    std::vector<QWidget*> visited{first};
    for (std::size_t i = 0; i < 2 * reachable.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || !view.isAncestorOf(now) || now == first) break;
        visited.push_back(now);
    }
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(&view, QPoint(0, 0)), w->size()); };
    for (std::size_t i = 1; i < visited.size(); ++i) {
        const QRect before = place(visited[i - 1]), now = place(visited[i]);
        EXPECT_GE(now.center().y(), before.top())
            << visited[i]->objectName().toStdString() << " (" << readName(visited[i]).toStdString()
            << ") comes after " << readName(visited[i - 1]).toStdString() << " but stands above it";
    }
    EXPECT_EQ(visited.size(), reachable.size());
}

// A flat list button showed nothing when Tab reached it.
TEST(SettingsView, AListButtonShowsWhenTheKeyboardIsOnIt) {
    World world;
    world.makeModel();
    fillLists(world);
    ShownWindow window(world);
    window.show(SettingsPane::bar);
    auto* down = window.find("pinned:com.example.notes")->findChild<QPushButton*>("moveDown");
    ASSERT_TRUE(down);
    EXPECT_EQ(ringPixels(down->grab().toImage()), 0);
    down->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(down->hasFocus());
    EXPECT_GT(ringPixels(down->grab().toImage()), 2 * (down->width() + down->height()));
}

} // namespace SettingsViewAccessTestFile
