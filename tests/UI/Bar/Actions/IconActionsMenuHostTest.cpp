// An app's icon menu as the real menu host shows it, and what a menu of many windows costs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "Platform/Qt/QtMenus.h"
#include "TestSupport.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsMenuHostTestFile {

using namespace IconActionsWorld;

namespace {

/// Mail with its inbox on the main display.
Platform::Sim::SimWorld mailWithWindows(int count) {
    auto w = world();
    for (int i = 0; i < count; ++i)
        w.windows.push_back(window(20000 + uint32_t(i), mailPID, Rect{300.0 + i % 200, 200, 500, 400},
                                   mainDesk, "Letter " + std::to_string(i)));
    return w;
}

std::vector<QAction*> shownActions(QMenu& menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu.actions())
        if (a->isVisible()) out.push_back(a);
    return out;
}

/// Notes the heap and the rows while a menu is open, answers no item and keeps nothing of it.
class HeapWatchingMenus final : public Platform::MenuPresenter {
  public:
    long long heapWhileOpen = 0;
    std::size_t rows = 0;
    std::optional<int> popUp(const Platform::MenuSpec& menu, Point) override {
        heapWhileOpen = TestSupport::heapBytes();
        rows = menu.items.size();
        return std::nullopt;
    }
    Size menuSize(const Platform::MenuSpec&) override { return {200, 400}; }
};

} // namespace

TEST(IconActions, AltPressedInTheOpenMenuOffersForceQuitWhichAsksBeforeItQuits) {
    World w(mailWithWindows(1));
    Platform::QtMenuPresenter realMenus;
    w.panelMenus = &realMenus;
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0);

    std::vector<std::string> withAlt;
    bool openWithAlt = false;
    // Inside the menu's own loop: Alt goes down, and the row in Quit's place is chosen with it held.
    QTimer person;
    person.setInterval(0);
    int step = 0;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (step++ == 0) {
            QTest::keyPress(menu, Qt::Key_Alt, Qt::AltModifier);
            return;
        }
        person.stop();
        openWithAlt = menu->isVisible();
        const auto shown = shownActions(*menu);
        for (QAction* a : shown)
            withAlt.push_back(a->text().toStdString());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::AltModifier, menu->actionGeometry(shown.back()).center());
        // Let go, so that no later test finds Alt held.
        QTest::keyRelease(menu, Qt::Key_Alt, Qt::NoModifier);
    });
    person.start();
    w.alerts.answerNext("Force Quit");
    w.actions->showIconMenu(w.panel(mainDisplay), slot, Point{});
    w.settle();

    EXPECT_TRUE(openWithAlt);
    ASSERT_FALSE(withAlt.empty());
    EXPECT_EQ(withAlt.back(), "Force Quit…");
    EXPECT_EQ(std::count(withAlt.begin(), withAlt.end(), "Quit"), 0);
    ASSERT_EQ(w.alerts.shown().size(), 1u) << "force quitting asks first";
    EXPECT_EQ(w.alerts.shown()[0].message, "Force quit Mail?");
    EXPECT_FALSE(w.desk->app(mailPID).has_value());
    EXPECT_FALSE(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
}

TEST(IconActions, AMenuOfManyWindowsCostsWhatItsRowsCostAndGivesItBackWhenItCloses) {
    constexpr int windows = 1000;
    World w(mailWithWindows(windows));
    HeapWatchingMenus menus;
    w.panelMenus = &menus;
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0);
    // Once, so that what any first opening sets up is there before the count.
    w.actions->showIconMenu(w.panel(mainDisplay), slot, Point{});
    w.settle();

    const long long before = TestSupport::heapBytes();
    w.actions->showIconMenu(w.panel(mainDisplay), slot, Point{});
    w.settle();
    const long long after = TestSupport::heapBytes();
    EXPECT_GE(menus.rows, std::size_t(windows));
    // A row holds its title and its action, a few hundred bytes whatever the window count; rows that
    // each held a copy of all the rows would take a hundred times that.
    EXPECT_LT(menus.heapWhileOpen - before, windows * 2048LL);
    EXPECT_LT(after - before, 64 * 1024LL) << "the menu's memory is given back when it closes";
}

} // namespace IconActionsMenuHostTestFile
