#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "Platform/Qt/QtMenus.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtMenusAlertsTestFile {

/// The Empty Trash alert: Return answers Cancel.
inline Platform::AlertSpec trashAlert() {
    Platform::AlertSpec trash;
    trash.message = "Are you sure you want to permanently erase the item in the Trash?";
    trash.buttons = {"Empty Trash", "Cancel"};
    trash.destructiveButton = 0;
    trash.returnKeyButton = 1;
    return trash;
}

/// The alert that renames a group, with its text field.
inline Platform::AlertSpec renameAlert() {
    Platform::AlertSpec rename;
    rename.message = "Rename Group";
    rename.buttons = {"Rename", "Cancel"};
    rename.textField = "Work";
    return rename;
}

} // namespace QtMenusAlertsTestFile

namespace QtMenusTestFile {

using namespace Platform;

namespace {

std::vector<QAction*> visibleQtActions(QMenu& menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu.actions())
        if (a->isVisible()) out.push_back(a);
    return out;
}

/// Clicks the button titled `title` of the modal window once it is up, after typing `text` into
/// its line edit when it has one.
void answerModal(const QString& title, const QString& text = {}) {
    QTimer::singleShot(0, [title, text] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        if (auto* field = modal->findChild<QLineEdit*>(); field && !text.isNull()) field->setText(text);
        for (auto* b : modal->findChildren<QPushButton*>())
            if (b->text() == title) return b->click();
        ADD_FAILURE() << "no button " << title.toStdString();
    });
}

} // namespace

TEST(QtMenuPresenter, BuildsItemsWithTagsAndSwapsAlternatesWhileAltIsHeld) {
    MenuItemSpec disabled = MenuItemSpec::item("Show All Windows", 3);
    disabled.enabled = false;
    MenuItemSpec checked = MenuItemSpec::item("Keep in Bar", 7);
    checked.checked = true;
    QMenu menu;
    fillQtMenu(menu, {MenuItemSpec::menu("Recent Files", {MenuItemSpec::item("a.txt", 10)}),
                      MenuItemSpec::separator(), disabled, checked, MenuItemSpec::item("Quit", 5),
                      MenuItemSpec::alternate("Force Quit…", 6)});
    auto shown = visibleQtActions(menu);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0]->menu()->actions().at(0)->data().toInt(), 10);
    EXPECT_TRUE(shown[1]->isSeparator());
    EXPECT_FALSE(shown[2]->isEnabled());
    EXPECT_TRUE(shown[3]->isChecked());
    EXPECT_EQ(shown[4]->text(), "Quit");
    EXPECT_EQ(shown[4]->data().toInt(), 5);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(&menu, &press);
    shown = visibleQtActions(menu);
    EXPECT_EQ(shown.back()->text(), "Force Quit…");
    EXPECT_EQ(shown.back()->data().toInt(), 6);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&menu, &release);
    EXPECT_EQ(visibleQtActions(menu).back()->text(), "Quit");
}

/// Runs `step` on each turn of the menu's own loop while a menu is open, until it returns false.
class WhileMenuIsOpen {
  public:
    explicit WhileMenuIsOpen(std::function<bool(QMenu&)> step) : step_(std::move(step)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && !step_(*menu)) timer_.stop();
        });
        timer_.start();
    }

  private:
    std::function<bool(QMenu&)> step_;
    QTimer timer_;
};

std::vector<std::string> visibleTitles(QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : visibleQtActions(menu))
        out.push_back(a->text().toStdString());
    return out;
}

TEST(QtMenuPresenter, HoldingAltInTheOpenMenuShowsTheAlternateAndTheMenuStaysOpen) {
    QtMenuPresenter menus;
    const MenuSpec spec{"",
                        {MenuItemSpec::item("Hide", 1), MenuItemSpec::item("Quit", 2),
                         MenuItemSpec::alternate("Force Quit…", 3)}};
    using Titles = std::vector<std::string>;
    std::vector<Titles> seen;
    std::vector<bool> open;
    int step = 0;
    WhileMenuIsOpen person([&](QMenu& menu) {
        switch (step++) {
        case 0:
            seen.push_back(visibleTitles(menu));
            QTest::keyPress(&menu, Qt::Key_Alt, Qt::AltModifier);
            return true;
        case 1:
            open.push_back(menu.isVisible());
            seen.push_back(visibleTitles(menu));
            QTest::keyRelease(&menu, Qt::Key_Alt, Qt::NoModifier);
            return true;
        case 2:
            open.push_back(menu.isVisible());
            seen.push_back(visibleTitles(menu));
            QTest::keyPress(&menu, Qt::Key_Alt, Qt::AltModifier);
            return true;
        default: {
            // Chosen with Alt still held, as a person does.
            const auto shown = visibleQtActions(menu);
            EXPECT_EQ(shown.back()->text(), "Force Quit…");
            QTest::mouseClick(&menu, Qt::LeftButton, Qt::AltModifier,
                              menu.actionGeometry(shown.back()).center());
            // Let go, so that no later test finds Alt held.
            QTest::keyRelease(&menu, Qt::Key_Alt, Qt::NoModifier);
            return false;
        }
        }
    });
    EXPECT_EQ(menus.popUp(spec, Point{100, 500}), 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Titles{"Hide", "Quit"}));
    EXPECT_EQ(seen[1], (Titles{"Hide", "Force Quit…"}));
    EXPECT_EQ(seen[2], (Titles{"Hide", "Quit"}));
    EXPECT_EQ(open, (std::vector<bool>{true, true})) << "Alt pressed and released left the menu open";
    EXPECT_FALSE(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
}

TEST(QtMenuPresenter, AMenuTallerThanTheScreenScrollsInOneColumnWithinIt) {
    QtMenuPresenter menus;
    MenuSpec spec;
    constexpr int rows = 5000;
    for (int i = 0; i < rows; ++i)
        spec.items.push_back(MenuItemSpec::item("Window " + std::to_string(i), i));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(menus.menuSize(spec).height, screen.height());
    std::optional<QRect> frame;
    bool oneColumn = false;
    WhileMenuIsOpen person([&](QMenu& menu) {
        frame = menu.geometry();
        const auto actions = menu.actions();
        oneColumn = menu.actionGeometry(actions.front()).x() == menu.actionGeometry(actions.back()).x();
        // It can be put away as any menu.
        QTest::keyClick(&menu, Qt::Key_Escape);
        return false;
    });
    EXPECT_EQ(menus.popUp(spec, Point{100, 500}), std::nullopt);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(screen.contains(*frame)) << frame->width() << "x" << frame->height();
    EXPECT_TRUE(oneColumn);
}

TEST(QtAlertPresenter, AnswersTheClickedButtonAndTheFieldsText) {
    QtAlertPresenter alerts;
    const AlertSpec trash = QtMenusAlertsTestFile::trashAlert();
    answerModal("Cancel");
    EXPECT_EQ(alerts.run(trash), (AlertResponse{1001, ""}));
    answerModal("Empty Trash");
    EXPECT_EQ(alerts.run(trash).code, 1000);

    const AlertSpec rename = QtMenusAlertsTestFile::renameAlert();
    answerModal("Rename", "Projects");
    EXPECT_EQ(alerts.run(rename), (AlertResponse{1000, "Projects"}));
}

} // namespace QtMenusTestFile

namespace QtMenusReturnTestFile {

using namespace Platform;

/// Types `text` into the modal window's field once it is up and presses Return there, as a person does.
void typeAndPressReturn(const QString& text) {
    QTimer::singleShot(0, [text] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* field = modal->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

TEST(QtAlertPresenter, ReturnInTheTextFieldChoosesTheReturnKeyButton) {
    QtAlertPresenter alerts;
    const AlertSpec rename = QtMenusAlertsTestFile::renameAlert();
    typeAndPressReturn("Projects");
    EXPECT_EQ(alerts.run(rename), (AlertResponse{1000, "Projects"}));
}

/// Presses `key` in the modal window once it is up (in its text field where it has one); should the
/// window still be up after that, clicks its button titled `otherwise`.
void pressInModal(Qt::Key key, const QString& otherwise) {
    QTimer::singleShot(0, [key, otherwise] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* field = modal->findChild<QLineEdit*>();
        QTest::keyClick(field ? static_cast<QWidget*>(field) : modal, key);
        if (!modal->isVisible()) return;
        for (auto* b : modal->findChildren<QPushButton*>())
            if (b->text() == otherwise) return b->click();
        ADD_FAILURE() << "no button " << otherwise.toStdString();
    });
}

// Esc did nothing in an alert with a Cancel button; only Return reached Cancel, and only where
// Cancel was the Return-key button. Esc answers Cancel, and Return still its own button.
TEST(QtAlertPresenter, EscAnswersTheCancelButtonAndReturnItsOwn) {
    QtAlertPresenter alerts;
    const AlertSpec trash = QtMenusAlertsTestFile::trashAlert(),
                    rename = QtMenusAlertsTestFile::renameAlert();
    AlertSpec reset;
    reset.message = "Reset all bar positions?";
    reset.buttons = {"Reset All", "Cancel"};
    AlertSpec noCancel;
    noCancel.message = "No email app found";
    noCancel.buttons = {"Copy Address", "OK"};
    struct Row {
        const char* name;
        const AlertSpec& alert;
        Qt::Key key;
        /// The button clicked when the key left the alert up: never the one the key should answer.
        const char* otherwise;
        int answer;
    };
    const Row rows[] = {
        {"Empty Trash, Esc", trash, Qt::Key_Escape, "Empty Trash", 1},
        {"Empty Trash, Return", trash, Qt::Key_Return, "Empty Trash", 1},
        {"Reset All, Esc", reset, Qt::Key_Escape, "Reset All", 1},
        {"Reset All, Return", reset, Qt::Key_Return, "Cancel", 0},
        {"Rename, Esc", rename, Qt::Key_Escape, "Rename", 1},
        {"Rename, Return", rename, Qt::Key_Return, "Cancel", 0},
        // Without a Cancel button Esc leaves the alert up for a button to be chosen.
        {"no Cancel, Esc", noCancel, Qt::Key_Escape, "Copy Address", 0},
    };
    for (const auto& r : rows) {
        pressInModal(r.key, r.otherwise);
        EXPECT_EQ(alerts.run(r.alert).buttonIndex(), r.answer) << r.name;
    }
}

} // namespace QtMenusReturnTestFile

namespace QtMenusKeysTestFile {

using namespace Platform;

TEST(QtMenus, AnItemsKeyEquivalentIsShownAsThisDesktopWritesIt) {
    QMenu menu;
    MenuItemSpec quit = MenuItemSpec::item("Quit Tavrelin", 14);
    quit.keyEquivalent = "q";
    MenuItemSpec settings = MenuItemSpec::item("Settings…", 5);
    settings.keyEquivalent = ",";
    fillQtMenu(menu, {settings, MenuItemSpec::item("About Tavrelin", 1), quit});
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->shortcut().toString(QKeySequence::NativeText), "Ctrl+,");
    EXPECT_TRUE(actions[1]->shortcut().isEmpty());
    EXPECT_EQ(actions[2]->shortcut().toString(QKeySequence::NativeText), "Ctrl+Q");
    EXPECT_TRUE(actions[2]->isShortcutVisibleInContextMenu());
}

} // namespace QtMenusKeysTestFile
