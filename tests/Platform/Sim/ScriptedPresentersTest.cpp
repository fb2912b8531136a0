/*
 * Drives the scripted menu, alert and status item doubles the way a person would, and checks what
 * they answer and what they record. A test queues choices by title, then shows a menu or alert;
 * each showing takes the next queued choice and keeps a copy of what was shown. A title that could
 * not have been chosen gives no answer and goes into the misses, which is how a script that no
 * longer fits the menu is told from a plain dismissal. The status item has no queue: trigger opens
 * its menu and picks by title at once.
 */
#include <gtest/gtest.h>

#include "Platform/Sim/ScriptedPresenters.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ScriptedPresentersTestFile {

using namespace Platform;
using Platform::Sim::ScriptedAlertPresenter;
using Platform::Sim::ScriptedMenuPresenter;
using Platform::Sim::SimStatusItem;
using Platform::Sim::visibleMenuTitles;

namespace {

// An app's icon menu: a submenu of recent files, a disabled item, and "Quit" with its alternate.
MenuSpec appMenu() {
    // Built apart from the list below because item() takes just a title and a tag, so enabled has
    // to be changed afterwards.
    MenuItemSpec disabled = MenuItemSpec::item("Show All Windows", 3);
    disabled.enabled = false;
    return {"Mail",
            {MenuItemSpec::menu("Recent Files",
                                {MenuItemSpec::item("a.txt", 10), MenuItemSpec::item("b.txt", 11)}),
             MenuItemSpec::separator(), disabled, MenuItemSpec::item("Hide", 4),
             MenuItemSpec::item("Quit", 5), MenuItemSpec::alternate("Force Quit…", 6)}};
}

} // namespace

TEST(ScriptedMenuPresenter, RecordsTheMenuAndAnswersTheChosenTag) {
    ScriptedMenuPresenter menus;
    menus.chooseNext("Hide");
    EXPECT_EQ(menus.popUp(appMenu(), {120, 300}), std::optional<int>(4));
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].menu, appMenu());
    EXPECT_EQ(menus.shown()[0].topLeft, (Point{120, 300}));
    // The menu comes out flat: children follow their submenu with " > " between the titles, a
    // separator is "-", and the alternate is left out because Alt is not held. The disabled item
    // is still listed, since it can be seen though not chosen.
    EXPECT_EQ(visibleMenuTitles(menus.shown()[0].menu),
              (std::vector<std::string>{"Recent Files", "Recent Files > a.txt", "Recent Files > b.txt", "-",
                                        "Show All Windows", "Hide", "Quit"}));
}

TEST(ScriptedMenuPresenter, AnswersOnlyWhatAPersonCouldChoose) {
    struct Row {
        const char* name;
        bool altHeld;
        std::optional<std::string> choose; // none: dismissed
        std::optional<int> want;
        bool missed;
    };
    // An empty want alone does not tell a wrong script from a dismissal, so missed is checked as
    // well: "Minimize" answers nothing and counts as a miss, while the dismissed row answers
    // nothing and counts as none.
    const Row rows[] = {
        {"item in a submenu", false, "b.txt", 11, false},
        {"disabled item", false, "Show All Windows", std::nullopt, true},
        {"submenu itself", false, "Recent Files", std::nullopt, true},
        {"alternate hidden without Alt", false, "Force Quit…", std::nullopt, true},
        {"alternate shown with Alt", true, "Force Quit…", 6, false},
        {"item replaced by its alternate", true, "Quit", std::nullopt, true},
        {"missing title", false, "Minimize", std::nullopt, true},
        {"dismissed", false, std::nullopt, std::nullopt, false},
    };
    for (const auto& row : rows) {
        ScriptedMenuPresenter menus;
        menus.setAltHeld(row.altHeld);
        if (row.choose)
            menus.chooseNext(*row.choose);
        else
            menus.dismissNext();
        EXPECT_EQ(menus.popUp(appMenu(), {}), row.want) << row.name;
        EXPECT_EQ(menus.misses().size(), row.missed ? 1u : 0u) << row.name;
    }
}

TEST(ScriptedMenuPresenter, AnswersScriptedChoicesInOrderAndSizesTheMenuByItsRows) {
    ScriptedMenuPresenter menus;
    menus.chooseNext("Quit");
    menus.chooseNext("a.txt");
    int openCalls = 0;
    // The hook runs for each popUp, also for the third one, which has no scripted choice; hence
    // three calls for two choices.
    menus.onShow = [&](const MenuSpec& m) {
        ++openCalls;
        EXPECT_EQ(m.title, "Mail");
    };
    EXPECT_EQ(menus.popUp(appMenu(), {}), std::optional<int>(5));
    EXPECT_EQ(menus.popUp(appMenu(), {}), std::optional<int>(10));
    EXPECT_EQ(menus.popUp(appMenu(), {}), std::nullopt) << "nothing scripted: closed without a choice";
    EXPECT_EQ(openCalls, 3);
    // Four rows and one separator: the alternate shares the row of the item it stands in for.
    EXPECT_EQ(menus.menuSize(appMenu()), (Size{200, 10 + 4 * 22 + 10}));
}

// Response codes start at 1000 for the first button, so "Cancel", at index 1, answers 1001. The
// text passed to answerNext comes back with either button, also with "Cancel".
TEST(ScriptedAlertPresenter, AnswersByButtonTitleWithTheFieldsText) {
    AlertSpec rename;
    rename.message = "Rename Group";
    rename.buttons = {"Rename", "Cancel"};
    rename.textField = "Work";
    AlertSpec trash;
    trash.message = "Empty the Trash?";
    trash.buttons = {"Empty Trash", "Cancel"};
    // Both fields are button indexes: 0 is "Empty Trash" and 1 is "Cancel", so the Return key
    // leads away from the destructive choice.
    trash.destructiveButton = 0;
    trash.returnKeyButton = 1;

    ScriptedAlertPresenter alerts;
    alerts.answerNext("Rename", "Projects");
    alerts.answerNext("Cancel", "ignored");
    EXPECT_EQ(alerts.run(rename), (AlertResponse{1000, "Projects"}));
    EXPECT_EQ(alerts.run(rename), (AlertResponse{1001, "ignored"}));
    EXPECT_EQ(alerts.run(trash).code, 1001)
        << "unscripted: Return chooses its button, never the destructive one";
    EXPECT_EQ(alerts.unscripted(), 1);
    // No button of this alert has that title, so the response maps to no index and the title is
    // kept as a miss.
    alerts.answerNext("Delete");
    EXPECT_EQ(alerts.run(trash).buttonIndex(), std::nullopt);
    EXPECT_EQ(alerts.misses(), std::vector<std::string>{"Delete"});
    // Unscripted and missed runs are recorded too: two renames and two trash alerts. Index 2 is
    // the run that had no script.
    EXPECT_EQ(alerts.shown().size(), 4u);
    EXPECT_EQ(alerts.shown()[2], trash);
}

TEST(SimStatusItem, TriggersAnItemByTitleAfterTheWillOpenHook) {
    SimStatusItem item;
    item.setMenu({"", {MenuItemSpec::item("Settings…", 1), MenuItemSpec::item("Quit Tavrelin", 2)}});
    std::vector<std::string> calls;
    item.onWillOpen = [&] {
        // trigger calls this hook before it looks for the title, so the lookup sees the menu set
        // here. That is why "About Tavrelin" is found and "Quit Tavrelin" is not.
        calls.push_back("open");
        // The owner may refresh the menu just before it shows.
        item.setMenu({"", {MenuItemSpec::item("Settings…", 1), MenuItemSpec::item("About Tavrelin", 3)}});
    };
    item.onChoose = [&](int tag) { calls.push_back("tag " + std::to_string(tag)); };
    EXPECT_FALSE(item.trigger("Settings…")) << "an item not shown cannot be clicked";
    item.setVisible(true);
    EXPECT_TRUE(item.trigger("About Tavrelin"));
    EXPECT_FALSE(item.trigger("Quit Tavrelin"));
    // The list starts with the second trigger, as the hidden item never ran the hook. The last
    // "open" belongs to the failed "Quit Tavrelin": its menu opened, but nothing was chosen.
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "tag 3", "open"}));
}

} // namespace ScriptedPresentersTestFile
