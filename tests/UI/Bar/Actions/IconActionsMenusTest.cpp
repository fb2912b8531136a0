/*
 * Opens icon menus on simulated bars, picks a row by its title and checks what became of the
 * desktop, the pins, the folder lists or the settings. The answer must be scripted before the menu
 * opens, because the presenter answers while the opening call still runs. The chosen action is
 * merely posted by then, so a test advances the virtual clock before it looks at the result. Slots
 * are looked up again after a change to the bar, since pinning and removing move icons. Menus and
 * alerts stay recorded in the World, so their titles can be read after they closed.
 */
#include <gtest/gtest.h>

#include "Engine/Icons/SmallIconCache.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimRecentDocuments.h"
#include "Settings/FolderListStore.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsMenusTestFile {

using namespace IconActionsWorld;
using Platform::Sim::visibleMenuTitles;

namespace {

using Titles = std::vector<std::string>;

/// Mail runs with its inbox on the main display and a menu bar that has "New Window".
Platform::Sim::SimWorld mailOnMain() {
    // Mail already has a window on the side display, so from here on it has one on each; menus
    // opened on the main bar are expected to list just the inbox.
    auto w = world();
    w.windows.push_back(window(2002, mailPID, Rect{300, 200, 500, 400}, mainDesk, std::string("Inbox")));
    w.zOrder = {1001, 2002, 2001};
    for (auto& a : w.apps)
        if (a.pid == mailPID) a.menuBar = Platform::Sim::standardMenuBar();
    return w;
}

// A hidden app still counts as running: the desktop goes on knowing its pid until the process is
// gone.
bool running(World& w, int32_t pid) {
    return w.desk->app(pid).has_value();
}

/// Opens the icon menu of `slot` on the main bar; the answer was scripted before.
void openMenu(World& w, int slot) {
    // A failed ASSERT leaves this helper, not the test that called it. A slot of -1 is thus
    // reported here, and the test runs on without a menu having been opened.
    ASSERT_GE(slot, 0);
    w.actions->showIconMenu(w.panel(mainDisplay), slot, Point{});
}

// Takes the desktop's window ids as ordered from the front and passes over those of our own
// process. The answer is 0 when no other app has a window on screen.
uint32_t frontWindow(World& w) {
    for (uint32_t id : w.desk->onScreenWindowIDs())
        if (w.desk->window(id)->pid != ownPID) return id;
    return 0;
}

// Reads the menu opened last, or gives an empty list when none was. Alt is applied to the recorded
// menu afterwards, so one opening can be read both with and without the key. Separators come out
// as "-", and a submenu's row as "Parent > Row".
Titles lastMenu(World& w, bool altHeld = false) {
    if (w.menus.shown().empty()) return {};
    return visibleMenuTitles(w.menus.shown().back().menu, altHeld);
}

/// Mail opens plain text, and a letter is among the recent documents.
void addRecentLetterOfMail(World& w) {
    // The link between app and file is the type: the bundle declares public.plain-text, and the
    // document below carries it as the first of its types. Without a shared type, nothing here
    // would tie the letter to Mail.
    Platform::PlistValue::Dictionary info{
        {"CFBundleIdentifier", Platform::PlistValue(std::string("com.example.mail"))},
        {"CFBundleDocumentTypes",
         Platform::PlistValue::Array{Platform::PlistValue::Dictionary{
             {"LSItemContentTypes", Platform::PlistValue::Array{"public.plain-text"}}}}}};
    w.desk->appBundles().addBundle("/Applications/Mail.app", {info, {}});
    w.files.addFile("/home/u/letter.txt");
    // The document is dated 60 seconds before the virtual clock's present, so its age is the same
    // in each run.
    w.desk->recentDocuments().addDocument(
        {"/home/u/letter.txt", {"public.plain-text", "public.text", "public.data"}, w.clock.now() - 60});
}

} // namespace

TEST(IconActions, RunningAppMenuListsItsWindowsPinItemAndQuit) {
    World w(mailOnMain());
    w.start();
    // Closing without a choice starts no action, yet the menu is still recorded for lastMenu().
    w.menus.dismissNext();
    openMenu(w, w.openSlot(mainDisplay, mailPID));
    // The groups run from the windows over the app's own command and the bar's items to hiding and
    // quitting. Mail is not pinned here, hence "Keep in" and not "Remove from". Its window on the
    // side display gets no row.
    const Titles want{"Inbox",          "-", "New Window", "-",   "Keep in Tavrelin",
                      "Show in Finder", "-", "Hide",       "Quit"};
    EXPECT_EQ(lastMenu(w), want);
    // Option held while the menu is open turns "Quit" into "Force Quit…".
    EXPECT_EQ(lastMenu(w, true).back(), "Force Quit…");
}

TEST(IconActions, PinnedAppThatIsNotRunningOffersOpenAndRemove) {
    World w;
    w.files.addFolder("/Applications/Calc.app");
    // The key must equal the one World::panel() gives the main display's bar, or the pin would
    // belong to a bar this test never opens. Pinning before start() lets the first look draw the
    // icon already.
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", BarKey{mainUUID, "first"});
    w.start();
    w.menus.dismissNext();
    openMenu(w, w.pinnedSlot(mainDisplay, "com.example.calc"));
    // With no process behind the icon there are no window rows, no "Hide" and no "Quit".
    const Titles want{"Open", "Show in Finder", "Remove from Tavrelin"};
    EXPECT_EQ(lastMenu(w), want);
}

TEST(IconActions, OwnIconShortcutsAndStackOpenNoMenu) {
    auto sim = world();
    // A window of our own process is what gives Tavrelin an icon among the open apps.
    sim.windows.push_back(window(7001, ownPID, Rect{200, 200, 400, 300}, mainDesk, std::string("Settings")));
    sim.apps.push_back(app(ownPID, "com.tavrelin.app", "Tavrelin"));
    World w(sim);
    w.defaults->set(Preferences::Keys::showShortcuts, true);
    w.start();
    const int own = w.openSlot(mainDisplay, ownPID);
    // An empty record of menus would prove nothing if the icons were missing. This stops the test
    // for our own icon, and openMenu() reports a missing shortcuts icon.
    ASSERT_GE(own, 0);
    openMenu(w, own);
    openMenu(w, w.tailSlot(mainDisplay, BarAccessory::shortcuts()));
    EXPECT_TRUE(w.menus.shown().empty());
}

TEST(IconActions, ActionsRunAfterTheMenuClosedWithTheValuesOfItsOpening) {
    World w(mailOnMain());
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);
    w.menus.chooseNext("Hide");
    openMenu(w, slot);
    // The choice has been made by now, but its action waits on the loop. settle() advances by 0
    // seconds, which is enough to run it.
    EXPECT_FALSE(w.desk->app(mailPID)->hidden) << "nothing happens while the menu is still closing";
    w.settle();
    EXPECT_TRUE(w.desk->app(mailPID)->hidden);
}

// One World goes through all the steps, and each step starts from what the one before left: Mail
// is pinned, gets a second window on this display, is brought back to its inbox, is unpinned and
// finally quits. Moving a step changes which slot Mail has.
TEST(IconActions, QuitHideKeepRemoveNewWindowAndWindowRows) {
    World w(mailOnMain());
    w.start();
    const BarKey key{mainUUID, "first"};

    w.menus.chooseNext("Keep in Tavrelin");
    openMenu(w, w.openSlot(mainDisplay, mailPID));
    // Besides running the action, this lets the pin list's change notice redraw the bar, so that
    // the next pinnedSlot() finds Mail's new place.
    w.advance(0.5);
    ASSERT_EQ(w.pinned.entries(key).size(), 1u);
    EXPECT_EQ(w.pinned.entries(key)[0].bundleID, "com.example.mail");

    // Now pinned, Mail's icon is its pinned one.
    w.menus.chooseNext("New Window");
    openMenu(w, w.pinnedSlot(mainDisplay, "com.example.mail"));
    // Counted between the menu's closing and the advance, while "New Window" has been chosen but
    // has not run yet.
    const auto windowsBefore = w.desk->world().windows.size();
    w.advance(0.5);
    EXPECT_EQ(w.desk->world().windows.size(), windowsBefore + 1);
    EXPECT_EQ(w.desk->world().frontmost, mailPID);

    // Mail is frontmost after "New Window". Notes is brought forward first, so that the checks
    // below can pass only if choosing the window's row really activates Mail.
    w.actions->handleIconClick(w.panel(mainDisplay), w.openSlot(mainDisplay, notesPID));
    w.advance(0.5);
    w.menus.chooseNext("Inbox");
    openMenu(w, w.pinnedSlot(mainDisplay, "com.example.mail"));
    w.advance(0.5);
    // Mail has several windows by now, so being frontmost is not enough: the row must raise the
    // very window it names.
    EXPECT_EQ(frontWindow(w), 2002u);
    EXPECT_EQ(w.desk->world().frontmost, mailPID);

    // Removing the pin leaves the process alone. Mail goes back among the open apps, which is why
    // the next step finds it with openSlot().
    w.menus.chooseNext("Remove from Tavrelin");
    openMenu(w, w.pinnedSlot(mainDisplay, "com.example.mail"));
    w.advance(0.5);
    EXPECT_TRUE(w.pinned.entries(key).empty());

    w.menus.chooseNext("Quit");
    openMenu(w, w.openSlot(mainDisplay, mailPID));
    w.advance(0.5);
    EXPECT_FALSE(running(w, mailPID));
}

TEST(IconActions, ForceQuitAsksFirstAndQuitsOnlyOnForceQuit) {
    auto sim = mailOnMain();
    // Makes the two ways of quitting tell apart: a plain quit is refused, so if Mail ends later,
    // it was forced.
    for (auto& a : sim.apps)
        if (a.pid == mailPID) a.refusesToQuit = true;
    World w(sim);
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);

    w.menus.chooseNext("Quit");
    openMenu(w, slot);
    w.advance(0.5);
    EXPECT_TRUE(running(w, mailPID)) << "an app may refuse a plain quit";

    // Stays set for the rest of the test, so the second forced quit below needs no call of its
    // own.
    w.menus.setAltHeld(true);
    w.menus.chooseNext("Force Quit…");
    w.alerts.answerNext("Cancel");
    openMenu(w, slot);
    w.advance(0.5);
    // A count of one also shows that the plain "Quit" before it asked nothing.
    ASSERT_EQ(w.alerts.shown().size(), 1u);
    EXPECT_EQ(w.alerts.shown()[0].message, "Force quit Mail?");
    const Titles buttons{"Force Quit", "Cancel"};
    EXPECT_EQ(w.alerts.shown()[0].buttons, buttons);
    EXPECT_TRUE(running(w, mailPID));
    EXPECT_EQ(w.desk->world().frontmost, ownPID) << "the app comes forward before its alert";

    w.menus.chooseNext("Force Quit…");
    w.alerts.answerNext("Force Quit");
    openMenu(w, slot);
    w.advance(0.5);
    EXPECT_FALSE(running(w, mailPID));
}

TEST(IconActions, OptionHeldAtOpeningOffersForceQuitInPlaceOfQuit) {
    World w(mailOnMain());
    // Replaces the key state the actions read when a menu opens. The presenter's own Alt stays up,
    // so lastMenu() below shows what the opening itself put in the menu and not a row swapped in
    // later.
    w.actions->setOptionHeld([] { return true; });
    w.start();
    w.menus.dismissNext();
    openMenu(w, w.openSlot(mainDisplay, mailPID));
    const Titles titles = lastMenu(w);
    EXPECT_EQ(titles.back(), "Force Quit…");
    // Whole titles are compared, so "Force Quit…" does not count as "Quit".
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Quit"), 0);
}

TEST(IconActions, RecentFileOfTheAppOpensWithThatApp) {
    World w(mailOnMain());
    addRecentLetterOfMail(w);
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);
    // The first opening starts the search; the menu shows what was found before it.
    w.menus.dismissNext();
    openMenu(w, slot);
    w.advance(1.0);
    // The script names the row by its own title, while the list of visible titles further down
    // gives it with its parent in front.
    w.menus.chooseNext("letter.txt");
    openMenu(w, slot);
    w.settle();
    const auto titles = lastMenu(w);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Recent Files > letter.txt"), titles.end());
    const auto opened = w.desk->openedURLs();
    ASSERT_FALSE(opened.empty());
    // The pair is the file and the app asked to open it. The app is the bundle whose icon was
    // used, so the choice is not left to a default app.
    EXPECT_EQ(opened.back(),
              std::make_pair(std::string("/home/u/letter.txt"), std::string("/Applications/Mail.app")));
}

TEST(IconActions, RecentFileIconsComeFromTheSmallIconCacheAtSixteenPoints) {
    World w(mailOnMain());
    addRecentLetterOfMail(w);
    w.start();
    const int slot = w.openSlot(mainDisplay, mailPID);
    w.menus.dismissNext();
    openMenu(w, slot);
    w.advance(1.0);
    // Three more openings: the file's icon is drawn once and then taken from the cache.
    Platform::ImageRef first;
    // The earlier opening only started the search, so the row is looked for from here on. It sits
    // one level down, in a submenu, and is found anew in each round's menu.
    for (int i = 0; i < 3; ++i) {
        w.menus.dismissNext();
        openMenu(w, slot);
        w.settle();
        ASSERT_FALSE(w.menus.shown().empty());
        const Platform::MenuItemSpec* item = nullptr;
        for (const auto& entry : w.menus.shown().back().menu.items)
            for (const auto& sub : entry.submenu)
                if (sub.title == "letter.txt") item = &sub;
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->icon);
        // 16 points at a scale of 2 make 32 pixels; the point size stays 16.
        EXPECT_EQ(item->icon->pixelWidth, 32);
        EXPECT_EQ(item->icon->pointSize.width, 16);
        if (!first) first = item->icon;
        EXPECT_EQ(item->icon.get(), first.get()) << "the same picture every time";
    }
    // One read covers all four openings. The cache is asked directly afterwards, with the same
    // path, size and scale, and must hand out the very picture the menu showed.
    EXPECT_EQ(w.desk->appBundles().fileIconReads("/home/u/letter.txt"), 1);
    EXPECT_EQ(w.services.smallIcons->image("/home/u/letter.txt", 16, 2).get(), first.get());
}

TEST(IconActions, GroupMenuUngroupsAndRenames) {
    World w;
    w.files.addFolder("/Applications/Calc.app");
    const BarKey key{mainUUID, "first"};
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", key);
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", key);
    // Calc joins Mail's place, so two stored entries share one icon and the group is slot 0.
    ASSERT_TRUE(w.pinned.group("com.example.calc", "com.example.mail", key));
    w.start();
    const auto& pinned = w.panel(mainDisplay).model().pinned();
    ASSERT_EQ(pinned.size(), 1u);
    // Copied out of the model, because the redraws after renaming and ungrouping replace the list
    // that `pinned` refers to.
    const std::string groupID = *pinned[0].groupID;
    const std::string shownName = pinned[0].name;

    w.menus.chooseNext("Rename Group…");
    w.alerts.answerNext("Rename", std::string("Work"));
    openMenu(w, 0);
    w.advance(0.5);
    ASSERT_EQ(w.alerts.shown().size(), 1u);
    EXPECT_EQ(w.alerts.shown()[0].message, "Rename Group");
    EXPECT_EQ(w.alerts.shown()[0].textField, shownName); // opens with the current name
    EXPECT_EQ(w.pinned.groupName(groupID), "Work");

    w.menus.chooseNext("Rename Group…");
    // A text is typed and then cancelled, so the check below tells a dropped name from one that
    // was never entered.
    w.alerts.answerNext("Cancel", std::string("Other"));
    openMenu(w, 0);
    w.advance(0.5);
    EXPECT_EQ(w.pinned.groupName(groupID), "Work");

    w.menus.chooseNext("Ungroup");
    openMenu(w, 0);
    w.advance(0.5);
    // Both apps come back as separate pins in the order they had in the group, Mail before Calc.
    const auto entries = w.pinned.entries(key);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].bundleID, "com.example.mail");
    EXPECT_EQ(entries[1].bundleID, "com.example.calc");
    EXPECT_FALSE(entries[0].group);
    EXPECT_FALSE(entries[1].group);
}

TEST(IconActions, DigitalClockFlipsTheSetting) {
    auto sim = world();
    sim.apps.push_back(app(300, "com.apple.clock", "Clock"));
    sim.windows.push_back(window(3001, 300, Rect{600, 100, 300, 300}, mainDesk, std::string("Clock")));
    sim.zOrder = {1001, 3001, 2001};
    World w(sim);
    w.start();
    const bool before = w.preferences.digitalClock();
    // Two rounds make the test independent of the default. If the clock starts analog, round 0
    // shows no check mark and turns digital on; round 1 shows the mark and turns it off again.
    for (int round = 0; round < 2; ++round) {
        w.menus.chooseNext("Digital Clock");
        openMenu(w, w.openSlot(mainDisplay, 300));
        // Makes sure the scripted title was found, as otherwise nothing would have been chosen.
        ASSERT_TRUE(w.menus.misses().empty());
        bool checked = false;
        for (const auto& item : w.menus.shown().back().menu.items)
            if (item.title == "Digital Clock") checked = item.checked;
        EXPECT_EQ(checked, round == 0 ? before : !before) << "the check mark shows the face in use";
        w.settle();
        EXPECT_EQ(w.preferences.digitalClock(), round == 0 ? !before : before);
    }
}

TEST(IconActions, RecentAppMenuPinsTheAppAndClosesTheGrid) {
    World w;
    w.files.addFolder("/Applications/Calc.app");
    w.start();
    // The app is handed over directly, not through a slot. The panel passed along decides which
    // bar gets the pin, here the main display's.
    RecentApp calc;
    calc.bundleID = "com.example.calc";
    calc.url = "/Applications/Calc.app";
    calc.name = "Calc";
    w.menus.chooseNext("Keep in Tavrelin");
    w.actions->showRecentMenu(calc, Point{100, 100}, w.panel(mainDisplay));
    EXPECT_EQ(lastMenu(w), (Titles{"Open", "Show in Finder", "Keep in Tavrelin"}));
    w.settle();
    const auto entries = w.pinned.entries(BarKey{mainUUID, "first"});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bundleID, "com.example.calc");
}

// Each row removes Projects on the side display from a shared list of Projects and Music. With one
// list for all, the shared list itself shrinks to Music. With lists per display, the shared list
// keeps both, and the side display gets a list of its own holding just Music.
TEST(IconActions, RemoveFromBarEditsTheFolderListInForce) {
    struct Row {
        const char* name;
        bool perDisplay;
        std::vector<std::string> shared, mainOwn;
        // No value means the display has no list of its own, which is not the same as an empty
        // one.
        std::optional<std::vector<std::string>> sideOwn;
    };
    const Row rows[] = {
        {"one list for all displays", false, {"/home/u/Music"}, {"/home/u/Music"}, std::nullopt},
        {"lists per display: the side display gets its own",
         true,
         {"/home/u/Projects", "/home/u/Music"},
         {"/home/u/Projects", "/home/u/Music"},
         std::vector<std::string>{"/home/u/Music"}},
    };
    for (const auto& r : rows) {
        World w;
        w.files.addFolder("/home/u/Projects");
        w.files.addFolder("/home/u/Music");
        w.defaults->set(Preferences::Keys::foldersPerDisplay, r.perDisplay);
        w.start();
        // Set on the shared scope in both rows, so the side display begins without a list of its
        // own.
        w.folderStore->set(
            {BarFolder{"/home/u/Projects", std::nullopt}, BarFolder{"/home/u/Music", std::nullopt}},
            FolderScope::shared());
        w.settle();
        const int slot = w.tailSlot(sideDisplay, BarAccessory::folder("/home/u/Projects"));
        ASSERT_GE(slot, 0) << r.name;
        w.menus.chooseNext("Remove from Bar");
        // Called directly because openMenu() is tied to the main display's bar.
        w.actions->showIconMenu(w.panel(sideDisplay), slot, Point{});
        w.settle();
        EXPECT_EQ(visibleMenuTitles(w.menus.shown().back().menu),
                  (Titles{"Open in Finder", "Remove from Bar"}))
            << r.name;
        auto paths = [](const std::vector<BarFolder>& list) {
            Titles out;
            for (const auto& f : list)
                out.push_back(f.path);
            return out;
        };
        EXPECT_EQ(paths(w.folderStore->sharedList()), r.shared) << r.name;
        // Asks for the list in force on the main display, which must follow the shared one in both
        // rows.
        EXPECT_EQ(paths(w.folderStore->list(FolderScope::display(mainUUID))), r.mainOwn) << r.name;
        const auto side = w.folderStore->ownList(sideUUID);
        EXPECT_EQ(side ? std::optional<Titles>(paths(*side)) : std::nullopt, r.sideOwn) << r.name;
        // Whichever list was edited, the folder must be gone from the bar it was removed on.
        EXPECT_EQ(w.tailSlot(sideDisplay, BarAccessory::folder("/home/u/Projects")), -1) << r.name;
    }
}

} // namespace IconActionsMenusTestFile
