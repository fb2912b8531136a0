/*
 * Clicks app icons, the trash, minimized windows' cards and menu rows in a simulated desktop, and
 * checks which window or app ends up in front. The helpers build worlds in which Notes covers
 * Mail, and click() sends a click to the main bar, then lets a second pass and has the bars look
 * again. That look matters, because a later click depends on what the bars last saw and on the
 * click memory left by the one before. Minimized windows are known from a periodic scan, so tests
 * about them wait three seconds and look once more before clicking.
 */
#include <gtest/gtest.h>

#include "UI/Bar/Actions/IconActionsWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconActionsClicksTestFile {

using namespace IconActionsWorld;

namespace {

// All three lie on the main display. Window 1001 is Notes' and 2001 is Mail's on the side display;
// both come with world().
constexpr uint32_t mailHere = 2002, mailHere2 = 2003, mailHere3 = 2004;

/// Notes in front on the main display; Mail has a window behind it there and one on the side display.
Platform::Sim::SimWorld mailBehindNotes() {
    auto w = world();
    w.windows.push_back(window(mailHere, mailPID, Rect{300, 200, 500, 400}, mainDesk, std::string("Inbox")));
    // Listed front to back: Notes covers Mail's inbox, so a click on Mail has something to raise.
    w.zOrder = {1001, mailHere, 2001};
    return w;
}

/// The main display's bar shows both running apps, as the cycle would.
void showBoth(World& w) {
    // Notes comes before Mail; the test of a hidden app relies on that when it reads apps()[1].
    w.show(mainDisplay, {}, {w.openApp(notesPID), w.openApp(mailPID)});
}

/// As `mailBehindNotes`, and Mail's drafts in a second window on the main display.
Platform::Sim::SimWorld mailWithDrafts() {
    auto sim = mailBehindNotes();
    sim.windows.push_back(
        window(mailHere2, mailPID, Rect{320, 220, 500, 400}, mainDesk, std::string("Drafts")));
    // The drafts lie directly beneath the inbox, so the inbox is Mail's front window on this
    // display.
    sim.zOrder = {1001, mailHere, mailHere2, 2001};
    return sim;
}

/// With minimized windows shown, Mail's drafts and then its inbox are minimized, and listed so.
void minimizeDraftsThenInbox(World& w) {
    // The order of the two minimizings, a second apart, makes the inbox the newest. Tests that
    // restore the newest first depend on it.
    w.defaults->set(Preferences::Keys::showMinimizedWindows, true);
    w.desk->minimizeWindow(mailHere2);
    w.advance(1.0);
    w.desk->minimizeWindow(mailHere);
    showBoth(w);
    w.look();
    w.advance(3.0); // a scan of the minimized windows
    w.look();
}

// Takes the first window on screen that is not this program's own, since the bars are windows too.
// The ids come front to back, and 0 means no such window.
uint32_t frontWindow(World& w) {
    const auto ids = w.desk->onScreenWindowIDs();
    for (uint32_t id : ids) {
        const auto win = w.desk->window(id);
        if (win && win->pid != ownPID) return id;
    }
    return 0;
}

int32_t frontmost(World& w) {
    return w.desk->world().frontmost;
}

// A negative slot means the icon was not found. The assertion leaves this helper alone, so the
// calling test goes on with its own checks.
void click(World& w, int slot) {
    ASSERT_GE(slot, 0);
    w.actions->handleIconClick(w.panel(mainDisplay), slot);
    // The activator's follow-ups and the next look of the bars.
    w.advance(1.0);
    w.look();
}

} // namespace

TEST(IconActions, FirstClickRaisesSecondSendsBackThirdRaisesAgain) {
    World w(mailBehindNotes());
    showBoth(w);
    const int slot = w.openSlot(mainDisplay, mailPID);
    click(w, slot);
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_EQ(frontWindow(w), mailHere);
    // The first click keeps what was in front before it, here Notes and its window 1001. The
    // second click uses this record to go back there.
    ASSERT_TRUE(w.clicks->memory);
    EXPECT_EQ(w.clicks->memory->previousPID, notesPID);
    EXPECT_EQ(w.clicks->memory->previousWindow, 1001u);

    // The slot is looked up afresh for each click, because click() ends with another look of the
    // bars.
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_EQ(frontmost(w), notesPID);
    EXPECT_EQ(frontWindow(w), 1001u);
    EXPECT_FALSE(w.clicks->memory); // a send-back leaves no record

    // With the record gone this counts as a first click again, so it raises Mail.
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_EQ(frontWindow(w), mailHere);
}

TEST(IconActions, SecondClickMinimizesAndTheNextLookListsTheWindowAsMinimized) {
    World w(mailBehindNotes());
    // Changes what a second click does from sending back to minimizing. The first click still
    // raises, as the assertion after it requires.
    w.defaults->set(Preferences::Keys::secondClick, std::string("minimize"));
    w.defaults->set(Preferences::Keys::showMinimizedWindows, true);
    showBoth(w);
    w.look();
    click(w, w.openSlot(mainDisplay, mailPID));
    ASSERT_EQ(frontmost(w), mailPID);
    // Noted between the clicks, so looks asked for during the first one do not count.
    const int looks = w.looksAsked;
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_TRUE(w.desk->window(mailHere)->minimized);
    EXPECT_GT(w.looksAsked, looks) << "the bars look again at once";
    const auto snapshot = w.makeSnapshot();
    bool listed = false;
    for (const auto& m : snapshot.minimizedWindows)
        listed |= m.windowID == mailHere;
    EXPECT_TRUE(listed);
}

TEST(IconActions, RestoresTheNewestMinimizedWindowFirst) {
    World w(mailWithDrafts());
    minimizeDraftsThenInbox(w);
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_FALSE(w.desk->window(mailHere)->minimized);
    EXPECT_TRUE(w.desk->window(mailHere2)->minimized);
    EXPECT_EQ(frontWindow(w), mailHere);
    // Puts Notes in front before the inbox is minimized again, so the next click on Mail starts
    // from another app.
    click(w, w.openSlot(mainDisplay, notesPID));
    w.desk->minimizeWindow(mailHere);
    w.advance(3.0);
    w.look();
    // Minimized again, it is the newest once more.
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_FALSE(w.desk->window(mailHere)->minimized);
    EXPECT_TRUE(w.desk->window(mailHere2)->minimized);
}

TEST(IconActions, AMinimizedWindowsCardOrMenuRowBringsBackThatWindowAlone) {
    struct Row {
        const char* name;
        bool fromMenu;
        // `picked` must come back and `other` must stay minimized, which shows that the choice,
        // and not the minimizing order, decided.
        uint32_t picked, other;
        const char* row; // the menu row of the picked window
    };
    const Row rows[] = {
        {"the newest one's card", false, mailHere, mailHere2, ""},
        {"the older one's card", false, mailHere2, mailHere, ""},
        {"the older one's menu row", true, mailHere2, mailHere, "Drafts (minimized)"},
    };
    // A fresh world for each row, since a restored window would change the starting point of the
    // next one.
    for (const auto& r : rows) {
        World w(mailWithDrafts());
        minimizeDraftsThenInbox(w);
        if (r.fromMenu) {
            // The choice is set before the menu is shown, because the menu takes it while showing.
            // A title that matches no row is recorded as a miss.
            w.menus.chooseNext(r.row);
            w.actions->showIconMenu(w.panel(mainDisplay), w.openSlot(mainDisplay, mailPID), Point{});
            ASSERT_TRUE(w.menus.misses().empty()) << r.name;
        } else {
            // The card as the preview shows it.
            const auto cards = w.windowCards(w.makeSnapshot(), mailPID, mainDisplay);
            const auto card = std::find_if(cards.begin(), cards.end(),
                                           [&](const PreviewCard& c) { return c.windowID == r.picked; });
            // Checked before the card is used, as the search gives the end iterator when no card
            // has the window's id.
            ASSERT_NE(card, cards.end()) << r.name;
            ASSERT_TRUE(card->isMinimized) << r.name;
            w.actions->bringWindowForward(mailPID, *card);
        }
        w.advance(1.0);
        EXPECT_FALSE(w.desk->window(r.picked)->minimized) << r.name;
        EXPECT_TRUE(w.desk->window(r.other)->minimized) << r.name;
        EXPECT_EQ(frontWindow(w), r.picked) << r.name;
    }
}

TEST(IconActions, AllWindowsRaisesEveryWindowHereWithTheFrontmostOnTop) {
    auto sim = mailBehindNotes();
    sim.windows.push_back(window(mailHere2, mailPID, Rect{320, 220, 500, 400}, mainDesk));
    sim.windows.push_back(window(mailHere3, mailPID, Rect{340, 240, 500, 400}, mainDesk));
    // One Mail window already lies above Notes and two lie beneath, although Notes is the
    // frontmost app. Raising them all must keep their order: mailHere2, mailHere, mailHere3, then
    // 1001.
    sim.zOrder = {mailHere2, 1001, mailHere, mailHere3, 2001};
    sim.frontmost = notesPID;
    World w(sim);
    w.defaults->set(Preferences::Keys::multiWindowClick, std::string("allWindows"));
    showBoth(w);
    click(w, w.openSlot(mainDisplay, mailPID));
    // Front to back among the main display's windows.
    std::vector<uint32_t> front;
    // The space test drops Mail's window on the side display, and the process test drops the bars'
    // own windows.
    for (uint32_t id : w.desk->onScreenWindowIDs())
        if (w.desk->window(id)->space == mainDesk && w.desk->window(id)->pid != ownPID) front.push_back(id);
    const std::vector<uint32_t> want{mailHere2, mailHere, mailHere3, 1001};
    EXPECT_EQ(front, want);
    EXPECT_EQ(frontmost(w), mailPID);
}

TEST(IconActions, PinnedAppThatIsNotRunningIsLaunched) {
    auto sim = world();
    Platform::Sim::SimInstalledApp calc;
    calc.app = app(0, "com.example.calc", "Calc");
    calc.windows = {window(0, 0, Rect{50, 50, 300, 300}, mainDesk, std::string("Calc"))};
    sim.installed.push_back(calc);
    World w(sim);
    w.files.addFolder("/Applications/Calc.app");
    w.pinned.pin(std::string("com.example.calc"), "/Applications/Calc.app", BarKey{mainUUID, "first"});
    w.show(mainDisplay, {w.pinnedApp("com.example.calc", "/Applications/Calc.app")}, {w.openApp(notesPID)});
    click(w, w.pinnedSlot(mainDisplay, "com.example.calc"));
    bool running = false;
    // Searched by bundle identifier, since the process ID of an app that has yet to start is not
    // known here.
    for (const auto& a : w.desk->world().apps)
        running |= a.bundleID == std::string("com.example.calc");
    EXPECT_TRUE(running);
    const auto front = w.desk->app(frontmost(w));
    ASSERT_TRUE(front);
    EXPECT_EQ(front->bundleID, std::string("com.example.calc"));
}

TEST(IconActions, HiddenAppIsUnhiddenForgottenAndItsWindowHereRaised) {
    World w(mailBehindNotes());
    showBoth(w);
    w.desk->hideApp(mailPID);
    w.advance(1.0);
    showBoth(w); // a hidden app keeps its icon on the bar where it was
    const int slot = w.openSlot(mainDisplay, mailPID);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(w.panel(mainDisplay).model().apps()[1].isHidden);
    // Calls the handler without click(), so the unhiding and the forgetting are checked before any
    // time passes. Only the raising may wait for the second that follows.
    w.actions->handleIconClick(w.panel(mainDisplay), slot);
    EXPECT_FALSE(w.desk->app(mailPID)->hidden);
    EXPECT_EQ(w.forgottenHidden, std::vector<int32_t>{mailPID}) << "no longer kept as hidden";
    w.advance(1.0);
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_EQ(frontWindow(w), mailHere);
}

TEST(IconActions, StrictModeOnlyActivates) {
    auto sim = mailBehindNotes();
    sim.windows.push_back(window(mailHere2, mailPID, Rect{320, 220, 500, 400}, mainDesk));
    sim.zOrder = {1001, mailHere, mailHere2, 2001};
    World w(sim);
    w.desk->minimizeWindow(mailHere2);
    showBoth(w);
    w.look();
    // Taken away after the minimizing and the look, so the bar is set up as usual and the click
    // alone runs without Accessibility.
    w.desk->setAccessibilityTrusted(false);
    click(w, w.openSlot(mainDisplay, mailPID));
    EXPECT_EQ(frontmost(w), mailPID);
    EXPECT_TRUE(w.desk->window(mailHere2)->minimized); // never restored without Accessibility
}

TEST(IconActions, ClickOnTheTrashOpensTheTrashFolder) {
    World w;
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.show(mainDisplay, {}, {w.openApp(notesPID)}, {BarAccessory::trash()});
    click(w, w.tailSlot(mainDisplay, BarAccessory::trash()));
    const auto opened = w.desk->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, trash);
    // An empty app name leaves the folder to the default handler.
    EXPECT_EQ(opened[0].second, "");
}

TEST(IconActions, PinnedAppWithWindowsOnlyElsewhereIsReopened) {
    World w;
    w.pinned.pin(std::string("com.example.mail"), "/Applications/Mail.app", BarKey{mainUUID, "first"});
    w.show(mainDisplay, {w.pinnedApp("com.example.mail", "/Applications/Mail.app", mailPID)},
           {w.openApp(notesPID)});
    // Mail's only window is on the side display: the main bar's pinned icon reopens it.
    click(w, w.pinnedSlot(mainDisplay, "com.example.mail"));
    EXPECT_EQ(frontmost(w), mailPID);
}

TEST(IconActions, UnhiddenAppWithoutAWindowHereGetsItsNewestMinimizedOneBack) {
    World w(mailBehindNotes());
    w.defaults->set(Preferences::Keys::showMinimizedWindows, true);
    // Minimized and scanned before the app is hidden, so the window is already listed as minimized
    // when Mail is unhidden.
    w.desk->minimizeWindow(mailHere);
    showBoth(w);
    w.look();
    w.advance(3.0); // a scan of the minimized windows
    w.look();
    w.desk->hideApp(mailPID);
    w.advance(1.0);
    w.look();
    w.actions->unhideApp(mailPID, mainDisplay);
    // At 0.5 s about five of the eight checks have passed, so the window must still be minimized.
    // At 1.5 s in all the 0.8 s of checks are over and the restore has run.
    w.advance(0.5);
    EXPECT_TRUE(w.desk->window(mailHere)->minimized) << "it waits for a window to come back first";
    w.advance(1.0); // eight checks 0.1 s apart, then the restore
    EXPECT_FALSE(w.desk->window(mailHere)->minimized);
    EXPECT_EQ(frontWindow(w), mailHere);
}

} // namespace IconActionsClicksTestFile
