/*
 * Checks what a click on an app's icon does, in two ways. Tables feed hand-made situations to
 * ClickDecision::decide and recordAfter, each row changing a few fields of a common base. Then
 * ClickBench runs whole click sequences on a simulated desktop, where the record left by one click
 * is read by the next. That record is what allows a second click to send the user back to the
 * previous app and window.
 */
#include "Engine/Rules/ClickDecision.h"
#include "Engine/Sensing/FrontWindowProbe.h"
#include "Engine/SimOneDisplay.h"

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"
#include "Settings/ClickRecordStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ClickDecisionTestFile {

using ClickDecision::Plan;
using ClickDecision::Situation;
using Entry = FrontWindowProbe::Entry;
using Ids = std::vector<uint32_t>;

namespace {

constexpr int32_t app = 200, previous = 300, other = 400;

// The clicked app has windows 11 and 12 on this display (front to back) and 21 on another one; the
// previous app's front window is 91. Not frontmost, normal mode, default settings, no record.
Situation base() {
    Situation s;
    s.windowsHere = {11, 12};
    // The app's windows on all displays, front to back. The first entries show what is really on
    // top, while windowsHere above holds the only windows a click may act on.
    s.appWindows = {11, 12, 21};
    // Front to back across all apps, as id and owner. Window 91 comes before 92, so it counts as
    // the front window of the previous app.
    s.normalWindows = {Entry{91, previous, {}, {}}, Entry{11, app, {}, {}}, Entry{12, app, {}, {}},
                       Entry{21, app, {}, {}}, Entry{92, previous, {}, {}}};
    s.isRunningApp = [](int32_t pid) { return pid == app || pid == previous || pid == other; };
    return s;
}

// A record that still holds: window 91 of the previous app was in front and no other app has been
// activated since. Rows spoil one field at a time.
ClickRecord recordOf(Ids targets) {
    return ClickRecord{app, std::move(targets), previous, 91, false};
}

// The app in front with 11 on top; the record of the click that put it there.
Situation inFront() {
    // Everything is set for a second click: the app is frontmost, its top window 11 is the target
    // under the default setting, and the record names that same target.
    Situation s = base();
    s.isFrontmost = true;
    s.record = recordOf({11});
    return s;
}

Plan run(ClickAction a) {
    return Plan{Plan::Step::execute, std::move(a)};
}
// Reopening is a step of its own and carries no action, which is why its action is "nothing".
const Plan reopen{Plan::Step::reopen, ClickAction::nothing()};

// Takes the situation by value, so a row edits its own copy and cannot affect the rows after it.
template <class F> Situation but(Situation s, F change) {
    change(s);
    return s;
}

} // namespace

TEST(ClickDecision, PlanByWindowsSettingsFrontStateMinimizedAndMode) {
    using MW = MultiWindowClick;
    using SC = SecondClick;
    // The second number tells the order of minimizing: 5 is later than 1, so window 32 is the one
    // to restore when both are there.
    const MinimizedRestore::Candidate older{31, 1}, newer{32, 5};
    struct Row {
        const char* name;
        Situation s;
        Plan want;
    };
    const Row rows[] = {
        // First clicks.
        {"most recent raises the front window here", base(), run(ClickAction::raise({11}))},
        {"all windows raises them back to front",
         but(base(), [](auto& s) { s.multiWindowClick = MW::allWindows; }),
         run(ClickAction::raise({12, 11}))},
        {"'nothing' with two windows does nothing",
         but(base(), [](auto& s) { s.multiWindowClick = MW::nothing; }), run(ClickAction::nothing())},
        {"'nothing' with one window raises it",
         but(base(),
             [](auto& s) {
                 // The "nothing" setting is meant for a choice between several windows. With a
                 // single window here it does not apply, and the click raises it.
                 s.multiWindowClick = MW::nothing;
                 s.windowsHere = {12};
             }),
         run(ClickAction::raise({12}))},
        {"frontmost, but another display's window is in front",
         but(inFront(),
             [](auto& s) {
                 // Being frontmost is not enough for a second click. The target is 11 but the
                 // app's top window is 21 on the other display, so the click still has to bring 11
                 // up.
                 s.appWindows = {21, 11, 12};
             }),
         run(ClickAction::raise({11}))},
        {"all windows, frontmost, but not those on top",
         but(inFront(),
             [](auto& s) {
                 // The targets are 11 and 12, but the top two of the app are 11 and 21. The sets
                 // differ, so this is again a first click and raises both.
                 s.multiWindowClick = MW::allWindows;
                 s.appWindows = {11, 21, 12};
             }),
         run(ClickAction::raise({12, 11}))},
        {"fewer app windows than targets cannot be a second click",
         but(inFront(),
             [](auto& s) {
                 // Two targets cannot be compared with the top two of a list of one. The shorter
                 // list must count as no match and must not be read past its end.
                 s.multiWindowClick = MW::allWindows;
                 s.appWindows = {11};
             }),
         run(ClickAction::raise({12, 11}))},

        // No windows here.
        {"minimized here: the last minimized is restored",
         but(base(),
             [&](auto& s) {
                 s.windowsHere = {};
                 s.minimizedHere = {older, newer};
             }),
         run(ClickAction::restore(32))},
        {"minimized here but also windows here: raise",
         but(base(), [&](auto& s) { s.minimizedHere = {newer}; }), run(ClickAction::raise({11}))},
        {"minimized restore wins over a full-screen window",
         but(base(),
             [&](auto& s) {
                 // Both rules apply here, so this row fixes their order: restoring is tried before
                 // the full-screen check.
                 s.windowsHere = {};
                 s.minimizedHere = {older};
                 s.inFullScreenHere = true;
             }),
         run(ClickAction::restore(31))},
        {"full-screen window here only activates",
         but(base(),
             [](auto& s) {
                 s.windowsHere = {};
                 s.inFullScreenHere = true;
             }),
         run(ClickAction::activateOnly())},
        {"pinned app without windows here is reopened",
         but(base(),
             [](auto& s) {
                 // Reopening needs both a pinned app and no windows here. The next rows take away
                 // one condition each.
                 s.windowsHere = {};
                 s.isPinned = true;
             }),
         reopen},
        {"open app without windows here: nothing", but(base(), [](auto& s) { s.windowsHere = {}; }),
         run(ClickAction::nothing())},
        {"pinned with windows here but set to nothing: not reopened",
         but(base(),
             [](auto& s) {
                 s.isPinned = true;
                 s.multiWindowClick = MW::nothing;
             }),
         run(ClickAction::nothing())},

        // Strict mode.
        {"strict only activates", but(base(), [](auto& s) { s.mode = EffectiveMode::strict; }),
         run(ClickAction::activateOnly())},
        {"strict never restores: pinned app is reopened",
         but(base(),
             [&](auto& s) {
                 // Strict mode skips the restore and falls through to the pinned rule, even though
                 // window 32 could be restored.
                 s.mode = EffectiveMode::strict;
                 s.windowsHere = {};
                 s.minimizedHere = {newer};
                 s.isPinned = true;
             }),
         reopen},
        {"strict second click only activates",
         but(inFront(),
             [](auto& s) {
                 // The mode is looked at before the second-click setting, so nothing is minimized.
                 s.mode = EffectiveMode::strict;
                 s.secondClick = SC::minimize;
             }),
         run(ClickAction::activateOnly())},

        // Second clicks.
        {"second click sends back to the previous app", inFront(), run(ClickAction::sendBack(previous, 91))},
        {"second click minimizes", but(inFront(), [](auto& s) { s.secondClick = SC::minimize; }),
         run(ClickAction::minimize({11}))},
        {"second click set to nothing", but(inFront(), [](auto& s) { s.secondClick = SC::nothing; }),
         run(ClickAction::nothing())},
        {"all windows: second click minimizes them in target order",
         but(inFront(),
             [](auto& s) {
                 // The top two are 12 and 11, the targets 11 and 12. They match as a set, and the
                 // windows are then minimized in the order of windowsHere, not in stacking order.
                 s.multiWindowClick = MW::allWindows;
                 s.appWindows = {12, 11, 21};
                 s.secondClick = SC::minimize;
             }),
         run(ClickAction::minimize({11, 12}))},
        {"all windows: record targets compared as a set",
         but(inFront(),
             [](auto& s) {
                 // A raise of all windows is recorded back to front, as 12 then 11, while the
                 // targets are listed front to back. Comparing them in order would refuse each
                 // send back after such a click.
                 s.multiWindowClick = MW::allWindows;
                 s.record = recordOf({12, 11});
             }),
         run(ClickAction::sendBack(previous, 91))},
        {"the record's clicked app is not compared",
         but(inFront(), [](auto& s) { s.record->clickedPID = other; }),
         run(ClickAction::sendBack(previous, 91))},

        // Send back only on a sound record.
        {"no record", but(inFront(), [](auto& s) { s.record.reset(); }), run(ClickAction::nothing())},
        {"another app was activated since",
         but(inFront(), [](auto& s) { s.record->otherAppActivated = true; }), run(ClickAction::nothing())},
        {"the previous app quit",
         but(inFront(), [](auto& s) { s.isRunningApp = [](int32_t p) { return p == app; }; }),
         run(ClickAction::nothing())},
        {"no way to ask which apps run", but(inFront(), [](auto& s) { s.isRunningApp = nullptr; }),
         run(ClickAction::nothing())},
        {"the recorded targets differ", but(inFront(), [](auto& s) { s.record = recordOf({12}); }),
         run(ClickAction::nothing())},
        {"the previous window closed",
         but(inFront(), [](auto& s) { s.normalWindows.erase(s.normalWindows.begin()); }),
         run(ClickAction::nothing())},
        {"the previous window id now belongs to another app",
         but(inFront(), [](auto& s) { s.normalWindows[0].pid = other; }), run(ClickAction::nothing())},
    };
    // Step and outcome are compared before the whole action, so a failure shows at once whether
    // the wrong kind of thing was decided or only the wrong windows.
    for (const auto& r : rows) {
        const Plan got = ClickDecision::decide(r.s);
        EXPECT_EQ(got.step, r.want.step) << r.name;
        EXPECT_EQ(got.action.outcome(), r.want.action.outcome()) << r.name;
        EXPECT_EQ(got.action, r.want.action) << r.name;
    }
}

// Only a raise or a restore leaves a record, and only if another app with a normal window was in
// front. Each other case returns nothing, which clears the old record when the caller stores the
// result.
TEST(ClickDecision, RecordAfterRemembersTheAppThatWasInFront) {
    // The previous app has two windows behind those of other apps. The record must take its first
    // one, 91, and neither the overall front window 11 nor 92.
    const std::vector<Entry> windows = {Entry{11, app, {}, {}}, Entry{95, other, {}, {}},
                                        Entry{91, previous, {}, {}}, Entry{92, previous, {}, {}}};
    struct Row {
        const char* name;
        ClickAction action;
        std::optional<int32_t> frontmost;
        std::optional<ClickRecord> want;
    };
    const Row rows[] = {
        {"raise", ClickAction::raise({12, 11}), previous, ClickRecord{app, {12, 11}, previous, 91, false}},
        {"restore", ClickAction::restore(32), previous, ClickRecord{app, {32}, previous, 91, false}},
        {"the clicked app was already in front", ClickAction::raise({11}), app, std::nullopt},
        {"no frontmost app", ClickAction::raise({11}), std::nullopt, std::nullopt},
        {"the frontmost app has no normal window", ClickAction::raise({11}), 777, std::nullopt},
        {"minimize", ClickAction::minimize({11}), previous, std::nullopt},
        {"send back", ClickAction::sendBack(previous, 91), previous, std::nullopt},
        {"nothing", ClickAction::nothing(), previous, std::nullopt},
        {"activate only", ClickAction::activateOnly(), previous, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ClickDecision::recordAfter(r.action, app, r.frontmost, windows), r.want) << r.name;
}

namespace {

using namespace Platform;
using namespace Platform::Sim;

// A coordinator in miniature: looks at the simulated desktop, decides, records and carries out
// the click the way the bars do.
struct ClickBench {
    // The order of these members matters: the loop is built on the clock, the desktop on both, and
    // the store on the desktop's workspace. Destruction runs the other way, so the store goes
    // before the desktop it was built on.
    VirtualClock clock;
    ManualRunLoop loop{clock};
    std::unique_ptr<SimDesktop> desk;
    std::unique_ptr<ClickRecordStore> store;
    uint32_t editorWindow = 0, mailWindow = 0;

    ClickBench() {
        SimWorld world = oneDisplayWorld();
        for (auto [pid, id] :
             {std::pair{100, "com.tavrelin.app"}, std::pair{app, "com.example.editor"},
              std::pair{previous, "com.example.mail"}, std::pair{other, "com.example.music"}}) {
            SimApp a;
            a.pid = pid;
            a.bundleID = id;
            world.apps.push_back(a);
        }
        world.ownPID = 100;
        desk = std::make_unique<SimDesktop>(loop, clock, world);
        // The store gets the workspace because a record also has to notice apps activated between
        // clicks, which click() itself never sees.
        store = std::make_unique<ClickRecordStore>(desk->workspace());
        editorWindow = desk->openWindow(window(app));
        mailWindow = desk->openWindow(window(previous));
        // Mail is activated last, so each test starts with it in front and the editor behind.
        desk->activateApp(previous);
        loop.runPending();
    }
    static SimWindow window(int32_t pid) {
        SimWindow w;
        w.pid = pid;
        w.frame = Rect{100, 100, 600, 400};
        return w;
    }

    // Plays one click: read the desktop, decide, store the new record, then act. The desktop is
    // read in full before anything moves, because the record must name the app and window that
    // were in front before the click.
    ClickAction click(int32_t pid) {
        const auto normal = FrontWindowProbe::normalWindows(desk->windowServer());
        Situation s;
        for (const auto& e : normal)
            if (e.pid == pid) s.windowsHere.push_back(e.id);
        // There is one display, so the app's windows here are all of its windows.
        s.appWindows = s.windowsHere;
        const auto front = desk->workspace().frontmostApplication();
        s.isFrontmost = front && front->pid == pid;
        s.record = store->memory;
        s.normalWindows = normal;
        // A process that can still be found but has terminated must count as gone, or a click
        // could send the user back to an app that quit.
        s.isRunningApp = [this](int32_t p) {
            const auto a = desk->workspace().runningApplication(p);
            return a && !a->isTerminated;
        };
        const Plan plan = ClickDecision::decide(s);
        // The bench has no way to reopen an app, so any other step fails the test here.
        EXPECT_EQ(plan.step, Plan::Step::execute);
        const ClickAction& a = plan.action;
        // Stored before the action runs, so the activation that follows meets the new record and
        // not the old one. Actions that leave no record empty the memory at this point.
        store->memory =
            ClickDecision::recordAfter(a, pid, front ? std::optional(front->pid) : std::nullopt, normal);
        if (a.kind == ClickAction::Kind::raise) {
            // Each raise puts its window on top, so the list has to come back to front for the
            // first target to end up in front.
            for (uint32_t w : a.windows)
                desk->raiseWindow(w);
            desk->activateApp(pid);
        } else if (a.kind == ClickAction::Kind::sendBack) {
            desk->raiseWindow(a.windows.front());
            desk->activateApp(a.otherPID);
        }
        // Handles what the activation has queued, so the next click sees the result of this one.
        loop.runPending();
        return a;
    }
    // Needs some app in front, as the optional is read without a check.
    int32_t frontmost() { return desk->workspace().frontmostApplication()->pid; }
};

} // namespace

// The record is used up by the send back: the second click empties the memory and puts mail in
// front again. The third click therefore starts afresh as a first click and raises the editor.
TEST(ClickDecision, FirstClickRaisesSecondSendsBackThirdRaisesAgain) {
    ClickBench b;
    ASSERT_EQ(b.frontmost(), previous);

    EXPECT_EQ(b.click(app), ClickAction::raise({b.editorWindow}));
    EXPECT_EQ(b.frontmost(), app);
    EXPECT_EQ(b.store->memory, (ClickRecord{app, {b.editorWindow}, previous, b.mailWindow, false}));

    EXPECT_EQ(b.click(app), ClickAction::sendBack(previous, b.mailWindow));
    EXPECT_EQ(b.frontmost(), previous);
    EXPECT_EQ(b.desk->onScreenWindowIDs().front(), b.mailWindow);
    EXPECT_EQ(b.store->memory, std::nullopt);

    EXPECT_EQ(b.click(app), ClickAction::raise({b.editorWindow}));
    EXPECT_EQ(b.frontmost(), app);
}

TEST(ClickDecision, SecondClickDoesNothingOnceAThirdAppWasActive) {
    ClickBench b;
    b.click(app);
    // The editor ends up in front again, so the desktop looks as it did after the first click.
    // Only the record knows that music was active in between, and that alone stops the send back.
    b.desk->activateApp(other);
    b.desk->activateApp(app);
    b.loop.runPending();
    EXPECT_EQ(b.click(app), ClickAction::nothing());
    EXPECT_EQ(b.frontmost(), app);
    EXPECT_EQ(b.store->memory, std::nullopt);
}

TEST(ClickDecision, SecondClickDoesNothingWhenThePreviousAppQuit) {
    ClickBench b;
    b.click(app);
    b.desk->quitApp(previous);
    b.loop.runPending();
    // If the editor were not in front, the next click would be a first click and would say nothing
    // about the quit app.
    ASSERT_EQ(b.frontmost(), app);
    EXPECT_EQ(b.click(app), ClickAction::nothing());
}

} // namespace ClickDecisionTestFile
