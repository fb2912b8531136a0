/*
 * Registers shortcuts with a simulated hot-key system and follows a press from there to the
 * callback. The router receives the press from the system and passes it to a hot key, which queues
 * its work on the manual loop. So onPress runs only once a test calls runPending, and the tests
 * use that gap to look at the state in between.
 */
#include "Engine/Actions/GlobalHotKey.h"

#include <gtest/gtest.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimHotKeys.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace GlobalHotKeyTestFile {

using Platform::ManualRunLoop;
using Platform::VirtualClock;
using Platform::Sim::SimHotKeys;

namespace {

// The two combinations with control and option are accepted by set, while the one with command
// alone is refused.
constexpr KeyCombo ctrlOptT{17, KeyCombo::control | KeyCombo::option};
constexpr KeyCombo ctrlOptB{11, KeyCombo::control | KeyCombo::option};
constexpr KeyCombo cmdQ{12, KeyCombo::command};

// The router is built on the keys and so is declared after them. Tests create their hot keys after
// this world, so these are torn down first and can still unregister.
struct HotKeyWorld {
    VirtualClock clock;
    ManualRunLoop loop{clock};
    SimHotKeys keys;
    GlobalHotKey::Router router{keys};
};

} // namespace

TEST(GlobalHotKey, AComboWithAProblemRegistersNothingAndAnswersFalse) {
    HotKeyWorld w;
    GlobalHotKey hotKey(w.loop, w.router);
    EXPECT_FALSE(hotKey.set(cmdQ));
    EXPECT_FALSE(hotKey.set(KeyCombo{0, KeyCombo::shift}));
    EXPECT_TRUE(w.keys.registered().empty());
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_EQ(hotKey.combo(), std::nullopt);

    // The same refusal again, now with a working registration that has to survive it.
    ASSERT_TRUE(hotKey.set(ctrlOptT));
    EXPECT_FALSE(hotKey.set(cmdQ));
    EXPECT_EQ(hotKey.combo(), ctrlOptT) << "the working shortcut stays";
    EXPECT_TRUE(w.keys.isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers));
}

TEST(GlobalHotKey, ARefusedNewComboKeepsTheOldOneWorking) {
    HotKeyWorld w;
    GlobalHotKey hotKey(w.loop, w.router);
    int presses = 0;
    hotKey.onPress = [&] { ++presses; };
    ASSERT_TRUE(hotKey.set(ctrlOptT));
    // From here the system itself turns this combination down, so the refusal comes from the
    // registration and not from a rule about combinations. Once it is free again, the same call
    // succeeds.
    w.keys.setTakenByOtherApp(ctrlOptB.keyCode, ctrlOptB.modifiers, true);

    EXPECT_FALSE(hotKey.set(ctrlOptB)) << "the caller learns of the refusal";
    EXPECT_EQ(hotKey.combo(), ctrlOptT);
    // Exactly one entry: the failed attempt left nothing behind and did not cost the old
    // registration.
    ASSERT_EQ(w.keys.registered().size(), 1u);
    EXPECT_TRUE(w.keys.press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    w.loop.runPending();
    EXPECT_EQ(presses, 1);

    w.keys.setTakenByOtherApp(ctrlOptB.keyCode, ctrlOptB.modifiers, false);
    EXPECT_TRUE(hotKey.set(ctrlOptB));
    EXPECT_FALSE(w.keys.isRegistered(ctrlOptT.keyCode, ctrlOptT.modifiers)) << "the old one is given up";
    EXPECT_TRUE(w.keys.isRegistered(ctrlOptB.keyCode, ctrlOptB.modifiers));
}

TEST(GlobalHotKey, APressReachesOnPressOnALaterTurnOfTheMainLoop) {
    HotKeyWorld w;
    GlobalHotKey hotKey(w.loop, w.router);
    int presses = 0;
    bool onMain = false;
    hotKey.onPress = [&] {
        ++presses;
        // Read inside the callback, since only there does it tell which thread the callback runs
        // on.
        onMain = w.loop.isMainThread();
    };
    ASSERT_TRUE(hotKey.set(ctrlOptT));
    EXPECT_TRUE(w.keys.press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    EXPECT_EQ(presses, 0) << "not inside the system's dispatch";
    w.loop.runPending();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(w.keys.press(ctrlOptB.keyCode, ctrlOptB.modifiers)) << "an unregistered combination";
    w.loop.runPending();
    EXPECT_EQ(presses, 1);
}

TEST(GlobalHotKey, ClearingAndSettingTheSameComboAgain) {
    HotKeyWorld w;
    GlobalHotKey hotKey(w.loop, w.router);
    ASSERT_TRUE(hotKey.set(ctrlOptT));
    // Copied now, because setting the combination again replaces this entry.
    const auto firstRef = w.keys.registered().at(0).ref;
    EXPECT_TRUE(hotKey.set(ctrlOptT));
    ASSERT_EQ(w.keys.registered().size(), 1u);
    EXPECT_NE(w.keys.registered()[0].ref, firstRef) << "registered anew";
    // The number is 1 even after a second registration, so it does not count registrations; only
    // the ref tells them apart.
    EXPECT_EQ(w.keys.registered()[0].id, (Platform::HotKeyID{GlobalHotKey::signature, 1}));
    // Clearing is a successful change, so it answers true, unlike a refused combination.
    EXPECT_TRUE(hotKey.set(std::nullopt));
    EXPECT_TRUE(w.keys.registered().empty());
    EXPECT_EQ(hotKey.combo(), std::nullopt);
    EXPECT_EQ(w.keys.handlerCount(), 1) << "the handler is installed once";
}

TEST(GlobalHotKey, OtherPressesAreLeftToOtherHandlersAndAGoneHolderIsNotCalled) {
    HotKeyWorld w;
    // Lives outside the inner scope so that it can still be read after the hot key and its
    // callback are gone.
    int presses = 0;
    {
        GlobalHotKey hotKey(w.loop, w.router);
        hotKey.onPress = [&] { ++presses; };
        ASSERT_TRUE(hotKey.set(ctrlOptT));
        // Answering false leaves a press that cannot be read to other handlers.
        EXPECT_FALSE(w.keys.pressUnreadable());
        ASSERT_TRUE(w.keys.press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    } // torn down with a press still queued
    EXPECT_TRUE(w.keys.registered().empty()) << "unregistered on teardown";
    // The queued press runs now and must notice that its hot key no longer exists.
    w.loop.runPending();
    EXPECT_EQ(presses, 0);
    // Each character fills one byte, the first one highest: T is 0x54, V 0x56, L 0x4C and N 0x4E.
    EXPECT_EQ(Platform::fourCharCode("TVLN"), 0x54564C4Eu);
}

TEST(GlobalHotKey, PressesGoToTheLastInstanceThatSetAComboOverItsRouter) {
    HotKeyWorld w;
    int firstPresses = 0, secondPresses = 0;
    GlobalHotKey first(w.loop, w.router);
    first.onPress = [&] { ++firstPresses; };
    ASSERT_TRUE(first.set(ctrlOptT));
    GlobalHotKey second(w.loop, w.router);
    second.onPress = [&] { ++secondPresses; };
    ASSERT_TRUE(second.set(ctrlOptB));
    // This is the combination of the first hot key, still registered, yet the second one is
    // called: the router has one receiver, whichever set a combination last.
    ASSERT_TRUE(w.keys.press(ctrlOptT.keyCode, ctrlOptT.modifiers));
    w.loop.runPending();
    EXPECT_EQ(firstPresses, 0);
    EXPECT_EQ(secondPresses, 1);
    EXPECT_EQ(w.keys.handlerCount(), 1);

    // A second facility with its own router is a world of its own: no state is shared between them.
    SimHotKeys otherKeys;
    GlobalHotKey::Router otherRouter(otherKeys);
    GlobalHotKey other(w.loop, otherRouter);
    int otherPresses = 0;
    other.onPress = [&] { ++otherPresses; };
    ASSERT_TRUE(other.set(ctrlOptT));
    // The other hot key set its combination last of all, but over its own router, so this press
    // still reaches the second one and raises its count from 1 to 2.
    ASSERT_TRUE(w.keys.press(ctrlOptB.keyCode, ctrlOptB.modifiers));
    w.loop.runPending();
    EXPECT_EQ(secondPresses, 2);
    EXPECT_EQ(otherPresses, 0);
}

} // namespace GlobalHotKeyTestFile
