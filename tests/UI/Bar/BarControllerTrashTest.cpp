/*
 * Checks the bar's Trash item: emptying through its menu, the alerts around that, the hover tip,
 * and the count that decides the icon. Tests put files in a simulated Trash folder and bring the
 * count up to date by asking for a look, by folder events or by a forced cycle. Counting runs in
 * the background, so settle() comes before a count is read. The count is optional: 0 means empty,
 * while no value means the folder could not be read, and the two must never be mixed up. The
 * alerts are scripted, so an answer has to be queued before the choice that asks for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "Platform/RunLoop.h"

#include "UI/Bar/Actions/FolderLists.h"
#include "UI/Bar/Actions/IconActions.h"
#include "UI/Bar/Actions/ShortcutNotice.h"
#include "UI/Bar/BarControllerWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarControllerTrashTestFile {

using namespace BarControllerWorld;

namespace {

// The preference is set before start(), so the Trash item is on the bar from the first cycle and
// the tests can ask for its slot at once.
struct TrashWorld : World {
    TrashWorld() {
        defaults->set(Preferences::Keys::showTrash, true);
        start();
    }
    int slot() { return tailSlot(mainDisplay, BarAccessory::trash()); }
    /// Opens the Trash menu, choosing `title`, and runs what the choice starts.
    void choose(const std::string& title) {
        // Queued before the menu opens, since the simulated menu answers at once. An alert that
        // the choice leads to needs its own answer queued before this call.
        menus.chooseNext(title);
        controller->actions().showIconMenu(panel(mainDisplay), slot(), Point{});
        advance(2.0); // the emptying, the recount at once and the one 1.5 s later
    }
    const Platform::MenuItemSpec* item(const std::string& title) {
        // Looks in the last menu shown. Null means that no menu was shown or that it has no such
        // title, so the tests rule out null before reading `enabled`.
        if (menus.shown().empty()) return nullptr;
        for (const auto& i : menus.shown().back().menu.items)
            if (i.title == title) return &i;
        return nullptr;
    }
};

} // namespace

TEST(IconActions, EmptyTrashIsShownDisabledWhileTheTrashIsEmpty) {
    TrashWorld w;
    w.choose("Open Trash");
    ASSERT_NE(w.item("Empty Trash…"), nullptr);
    EXPECT_FALSE(w.item("Empty Trash…")->enabled);
    ASSERT_EQ(w.desk->openedURLs().size(), 1u);
    EXPECT_EQ(w.desk->openedURLs()[0].first, trash);
}

TEST(IconActions, EmptyingAsksFirstAndCancelKeepsEverything) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    // Asks for a count, and settling waits for it. The count must be 1 before the menu opens, so
    // that the question is put in the singular.
    w.controller->content().lookAtTrash();
    w.settle();
    ASSERT_EQ(w.controller->content().trash().count(), 1);

    w.alerts.answerNext("Cancel");
    w.choose("Empty Trash…");
    ASSERT_EQ(w.alerts.shown().size(), 1u);
    const auto& ask = w.alerts.shown()[0];
    EXPECT_EQ(ask.message, "Are you sure you want to permanently erase the item in the Trash?");
    EXPECT_EQ(ask.informativeText, "You can't undo this action.");
    EXPECT_EQ(ask.buttons, (std::vector<std::string>{"Empty Trash", "Cancel"}));
    EXPECT_EQ(ask.destructiveButton, 0);
    EXPECT_EQ(ask.returnKeyButton, 1) << "Return chooses Cancel";
    EXPECT_TRUE(w.files.fileExists(trash + "/old.txt"));
    // Checked besides the file itself: a cancelled question must not reach the emptier at all.
    EXPECT_EQ(w.desk->trashEmptier().emptyCount(), 0);

    // No look is asked for after this file is added, yet the question must already speak of 2
    // items.
    w.files.addFile(trash + "/older.txt");
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    EXPECT_EQ(w.alerts.shown().back().message,
              "Are you sure you want to permanently erase the 2 items in the Trash?");
    EXPECT_FALSE(w.files.fileExists(trash + "/old.txt"));
    EXPECT_FALSE(w.files.fileExists(trash + "/older.txt"));
    EXPECT_EQ(w.controller->content().trash().count(), 0) << "the icon turns empty with the recount";
    EXPECT_EQ(w.alerts.shown().size(), 2u) << "a complete emptying says nothing more";
}

TEST(IconActions, TrashEmptiedElsewhereAsksNothing) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.controller->content().lookAtTrash();
    w.settle();
    // The removal is not followed by settle(), so the bar's count of 1 may be out of date when the
    // menu opens. The choice must find out for itself that nothing is left to ask about.
    w.files.remove(trash + "/old.txt");
    w.choose("Empty Trash…");
    EXPECT_TRUE(w.alerts.shown().empty());
    EXPECT_EQ(w.desk->trashEmptier().emptyCount(), 0);
}

TEST(IconActions, ItemsThatCouldNotBeRemovedAreReported) {
    TrashWorld w;
    w.files.addFile(trash + "/stuck.txt");
    w.files.addFile(trash + "/gone.txt");
    // A locked file cannot be removed, while the one beside it can. The emptying must go on past
    // the failure: gone.txt disappears, stuck.txt stays and the count ends at 1.
    w.files.setLocked(trash + "/stuck.txt", true);
    w.controller->content().lookAtTrash();
    w.settle();
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    // The question comes first and the report second.
    ASSERT_EQ(w.alerts.shown().size(), 2u);
    EXPECT_EQ(w.alerts.shown()[1].message, "The Trash could not be emptied: 1 item could not be removed.");
    EXPECT_EQ(w.alerts.shown()[1].informativeText, "Not removed: stuck.txt.");
    EXPECT_FALSE(w.files.fileExists(trash + "/gone.txt"));
    EXPECT_EQ(w.controller->content().trash().count(), 1);
}

TEST(IconActions, UnreadableTrashKeepsEmptyTrashUsableAndSaysWhatFailed) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.files.setAccessDenied(trash, true);
    w.controller->content().lookAtTrash();
    w.settle();
    // An unknown count must not disable the item as a count of 0 does. The question then names no
    // number, and the reason comes in the second alert.
    ASSERT_EQ(w.controller->content().trash().count(), std::nullopt);
    w.alerts.answerNext("Empty Trash");
    w.choose("Empty Trash…");
    ASSERT_NE(w.item("Empty Trash…"), nullptr);
    EXPECT_TRUE(w.item("Empty Trash…")->enabled);
    ASSERT_EQ(w.alerts.shown().size(), 2u);
    EXPECT_EQ(w.alerts.shown()[0].message,
              "Are you sure you want to permanently erase the items in the Trash?");
    EXPECT_EQ(w.alerts.shown()[1].message, "The Trash could not be emptied.");
    EXPECT_EQ(w.alerts.shown()[1].informativeText, "Tavrelin can't read the Trash folder " + trash + ".");
}

namespace {

/// The world's main loop, with a hook that runs when background work hands its result back:
/// what happens to the Trash after a count read it and before the count is back.
class HandBackHookLoop final : public Platform::RunLoop {
  public:
    // Keeps a reference to the wrapped loop, which must outlive this one. Everything but post() is
    // passed straight on.
    explicit HandBackHookLoop(Platform::RunLoop& inner) : inner_(inner) {}
    std::function<void()> beforeNextHandBack;

    void post(Platform::Task task) override {
        // A post from off the main thread is taken as background work handing back its result. The
        // hook is cleared before it runs, so it fires once, cannot set itself off again, and is
        // empty afterwards as proof that it ran. It runs before the task is passed on, so its
        // change comes before the result arrives.
        if (!inner_.isMainThread())
            if (auto hook = std::exchange(beforeNextHandBack, nullptr)) hook();
        inner_.post(std::move(task));
    }
    Platform::Cancellable postAfter(double s, Platform::Task task) override {
        return inner_.postAfter(s, std::move(task));
    }
    Platform::Cancellable timer(double i, double t, bool r, Platform::Task task) override {
        return inner_.timer(i, t, r, std::move(task));
    }
    Platform::SerialQueue& queue(const std::string& name) override { return inner_.queue(name); }
    void global(Platform::Task task) override { inner_.global(std::move(task)); }
    bool isMainThread() const override { return inner_.isMainThread(); }

  private:
    Platform::RunLoop& inner_;
};

// Reads the icon from the model of the bar on that display, so the tests compare what the panel
// was given and not just the count behind it.
Platform::ImageRef trashIconOf(TrashWorld& w, uint32_t display) {
    return w.activeBar(display)->panel->model().accessoryIcons().at(BarAccessory::trash());
}

} // namespace

TEST(BarController, HoveringTheTrashShowsItsCountBesideTheBarUntilThePointerLeaves) {
    TrashWorld w;
    w.files.addFile(trash + "/a.txt");
    w.files.addFile(trash + "/b.txt");
    w.controller->content().lookAtTrash();
    w.settle();
    ASSERT_EQ(w.controller->content().trash().count(), 2);
    DockPanel& bar = w.panel(mainDisplay); // bottom edge
    ASSERT_GE(w.slot(), 0);
    const Point trashCenter = bar.slotCenterOnScreen(w.slot());
    // Asks for the notice afresh at each call and gives null for one that exists but is hidden, so
    // one check covers both cases.
    auto tip = [&w]() -> ShortcutNotice* {
        ShortcutNotice* notice = w.controller->folders().notice();
        return notice && notice->isShown() ? notice : nullptr;
    };

    w.desk->movePointer(trashCenter);
    // The delay is pinned from both sides: nothing at 0.2 s, the tip at 0.2 + 0.1 = 0.3 s.
    w.advance(0.2);
    EXPECT_EQ(tip(), nullptr) << "a pointer passing over the Trash shows nothing";
    w.advance(0.1);
    ASSERT_NE(tip(), nullptr);
    EXPECT_EQ(tip()->text(), "Trash: 2 items");
    const Rect frame = tip()->window().frame();
    // Screen y grows upwards here, so the tip's lower edge lies 6 above the bar's upper edge: a
    // bar ending at 70 would put it at 76.
    EXPECT_EQ(frame.minY(), bar.frame().maxY() + 6) << "above the bar";
    EXPECT_DOUBLE_EQ(frame.midX(), trashCenter.x) << "over the Trash";
    const auto shown = w.desk->panelHost().visiblePanels();
    // The notice calling itself shown is not enough: its window must also be among the panels on
    // screen.
    EXPECT_NE(std::find(shown.begin(), shown.end(), &tip()->window()), shown.end());

    w.advance(10);
    EXPECT_NE(tip(), nullptr) << "the tip stays while the pointer rests";
    w.desk->movePointer({2400, 700}); // off every bar
    w.settle();
    EXPECT_EQ(tip(), nullptr);
}

TEST(BarContentBuilder, FollowsTheTrashFolderByItsEventsWithoutPolling) {
    TrashWorld w;
    ASSERT_TRUE(w.controller->content().trash().isWatching()) << "the Trash folder is watched";
    EXPECT_FALSE(w.controller->content().trash().isPolling()) << "no timer runs while events cover the Trash";
    // Kept from the empty state to compare with later: it must differ once a file is trashed and
    // match again after the emptying.
    const auto emptyIcon = trashIconOf(w, mainDisplay);

    w.files.addFile("/home/u/report.txt");
    ASSERT_TRUE(w.files.moveToTrash("/home/u/report.txt"));
    w.settle(); // the folder event and the count it starts; no time passes
    EXPECT_EQ(w.controller->content().trash().count(), 1);
    EXPECT_NE(trashIconOf(w, mainDisplay), emptyIcon) << "the icon shows the Trash full";
    EXPECT_NE(trashIconOf(w, sideDisplay), emptyIcon) << "on every display";

    w.files.addFile("/home/u/second.txt");
    ASSERT_TRUE(w.files.moveToTrash("/home/u/second.txt"));
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 2);

    // Empties through the emptier and not through the bar's menu, so the bar learns of it from the
    // folder's events.
    EXPECT_TRUE(w.desk->trashEmptier().emptyTrash().done);
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 0);
    EXPECT_EQ(trashIconOf(w, mainDisplay), emptyIcon);
}

TEST(BarContentBuilder, AChangeDuringACountCountsAgainWhenItEnds) {
    // Uses the plain World because TrashWorld starts in its constructor, and here the controller
    // must be replaced before the start.
    World w;
    HandBackHookLoop loop(w.loop);
    // A controller on `loop` from the start; it ends before `loop` does, so its teardown never
    // posts to a loop that is gone.
    auto services = w.services();
    services.loop = &loop;
    w.controller = std::make_unique<BarController>(services, w.positions, w.preferences, *w.clicks,
                                                   *w.recents, w.pinned, nullptr, false, nullptr, nullptr,
                                                   std::make_unique<RealBarContentSource>());
    // Declared after `loop`, so it is destroyed first, even when the test leaves early. Without it
    // the controller would live as long as `w`, which is destroyed after `loop`.
    struct Restore {
        World& w;
        ~Restore() { w.controller.reset(); }
    } restore{w};
    w.defaults->set(Preferences::Keys::showTrash, true);
    // The hook is set after the start, so that a count made while starting cannot use it up before
    // first.txt is added.
    w.start();
    // The count reads one item; a second one arrives before that count is back on the main loop.
    loop.beforeNextHandBack = [&] { w.files.addFile(trash + "/late.txt"); };
    w.files.addFile(trash + "/first.txt");
    w.settle();
    EXPECT_FALSE(loop.beforeNextHandBack) << "the change came while the count was under way";
    EXPECT_FALSE(w.controller->content().trash().isCounting());
    // The first count saw 1 item, so 2 can only come from counting again. Dropping an event that
    // arrives during a count would leave the bar at 1.
    EXPECT_EQ(w.controller->content().trash().count(), 2)
        << "the event that came during the count was not lost";
}

TEST(BarContentBuilder, ATrashFolderThatGoesAwayIsWatchedAgainAtTheNextCycle) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.settle();
    ASSERT_EQ(w.controller->content().trash().count(), 1);

    // Removes the folder itself, which also ends the watch on it.
    w.files.remove(trash);
    w.settle();
    EXPECT_FALSE(w.controller->content().trash().isWatching()) << "the ended watch was let go";
    EXPECT_EQ(w.controller->content().trash().count(), 0) << "no Trash folder holds nothing";

    // The cycle looks for the folder again, does not find it, and falls back to the timer.
    w.controller->forcePoll();
    w.settle();
    EXPECT_FALSE(w.controller->content().trash().isWatching()) << "nothing to watch yet";
    EXPECT_TRUE(w.controller->content().trash().isPolling()) << "looked at now and then meanwhile";

    w.files.addFile(trash + "/new.txt"); // trashing again makes the folder
    // No watch exists to report the new folder, so a cycle has to find it.
    w.controller->forcePoll();
    w.settle();
    ASSERT_TRUE(w.controller->content().trash().isWatching()) << "the folder is watched again";
    EXPECT_FALSE(w.controller->content().trash().isPolling()) << "and the timer is gone";
    EXPECT_EQ(w.controller->content().trash().count(), 1);
    // No cycle is forced this time: the count can reach 2 only if the new watch delivers events.
    w.files.addFile(trash + "/newer.txt");
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), 2) << "events of the new folder arrive";
}

TEST(BarContentBuilder, AnUnreadableTrashIsUnknownNotEmpty) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.settle();
    w.files.setAccessDenied(trash, true);
    // Adding a file brings the folder event that starts a new count, and that count now fails. The
    // earlier 1 must give way to unknown.
    w.files.addFile(trash + "/other.txt");
    w.settle();
    EXPECT_EQ(w.controller->content().trash().count(), std::nullopt);
    // Makes sure the panel was given a callback before the next line calls it.
    ASSERT_TRUE(w.panel(mainDisplay).trashItemCount);
    EXPECT_EQ(w.panel(mainDisplay).trashItemCount(), std::nullopt) << "the tip says it cannot be read";
    w.files.setAccessDenied(trash, false);
    w.files.addFile(trash + "/third.txt");
    w.settle();
    // old.txt, other.txt and third.txt: the file added while the folder was unreadable is counted
    // too.
    EXPECT_EQ(w.controller->content().trash().count(), 3) << "readable again, counted again";
}

} // namespace BarControllerTrashTestFile
