/*
 * Exercises observer registration, delivery and removal in the notification center. An observer is
 * matched by name and sender, and lives as long as both its token and the center do. Typed
 * notifications add a payload type to the name, which is checked at delivery. A center that is
 * given a run loop delivers posts from the main thread at once and hands those from other threads
 * to the loop, which the last tests follow with a manual loop and then with a real thread.
 */
#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Qt/QtRunLoop.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace NotificationCenterTestFile {

using namespace Platform;

TEST(NotificationCenter, SenderFilterAndRemovableTokens) {
    NotificationCenter center;
    int a = 0, b = 0, any = 0;
    // Senders are told apart by address, not by value: both hold 0, yet a post from one must not
    // reach an observer of the other.
    const int senderA = 0, senderB = 0;
    auto ta = center.observe("changed", &senderA, [&](const Notification&) { ++a; });
    auto tb = center.observe("changed", &senderB, [&](const Notification&) { ++b; });
    auto tany = center.observe("changed", nullptr, [&](const Notification&) { ++any; });

    center.post("changed", &senderA);
    center.post("other", &senderA);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(any, 1);

    // Dropping the token unregisters the observer, so the next post reaches only the unfiltered
    // one, and two registrations remain: ta and tany.
    tb.reset();
    center.post("changed", &senderB);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(center.observerCount("changed"), 2u);
    {
        ObserverToken scoped = center.observe("changed", nullptr, [&](const Notification&) { ++any; });
    }
    center.post("changed", &senderA);
    EXPECT_EQ(any, 3); // the scoped observer went with its token
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    // Declared ahead of the first observer, whose callback resets it. Observers are called in the
    // order they registered, so the removal happens before the second one's turn, and delivery has
    // to notice it midway.
    ObserverToken second;
    int secondCalls = 0;
    auto first = center.observe("n", nullptr, [&](const Notification&) { second.reset(); });
    second = center.observe("n", nullptr, [&](const Notification&) { ++secondCalls; });
    center.post("n");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, TokenOutlivingCenterIsHarmless) {
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.observe("n", nullptr, [](const Notification&) {});
        EXPECT_TRUE(token.isActive());
    }
    EXPECT_FALSE(token.isActive());
    // Resetting after the center is gone must do nothing, since there is no registration left to
    // remove.
    token.reset();
}

namespace {

struct Parcel {
    int weight = 0;
};
// Ties the name to its payload type, so that typed observers receive a Parcel directly. The name
// can also be used alone for an untyped post.
constexpr TypedNotification<Parcel> parcelArrived{"parcelArrived"};

} // namespace

TEST(NotificationCenter, TypedObserversGetTheTypedPayload) {
    NotificationCenter center;
    const int sender = 0;
    std::vector<int> weights;
    auto token =
        center.observe(parcelArrived, &sender, [&](const Parcel& p) { weights.push_back(p.weight); });
    // A null sender means any sender to an observer, but in a post it matches only unfiltered
    // observers. Weight 4 is therefore not heard here, while 3 and 5 are.
    center.post(parcelArrived, &sender, Parcel{3});
    center.post(parcelArrived, nullptr, Parcel{4}); // another sender
    // An untyped post of the right type is heard as well: both sides agree on the name and type.
    center.post(parcelArrived.name, &sender, std::any(Parcel{5}));
    EXPECT_EQ(weights, (std::vector<int>{3, 5}));
}

// The outcome depends on the build. With NDEBUG the mismatch is logged and the observer is
// skipped; without it the process ends, which takes a death test to observe.
TEST(NotificationCenter, APayloadOfTheWrongTypeIsReportedNotPassedOn) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.observe(parcelArrived, nullptr, [&](const Parcel&) { ++calls; });
#ifdef NDEBUG
    TestSupport::LogCapture log;
    center.post(parcelArrived.name, nullptr, std::any(std::string("not a parcel")));
    // A post with no payload at all is a separate case from one of the wrong type, and has its own
    // log text.
    center.post(parcelArrived.name);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.contains("Notification parcelArrived carries"));
    EXPECT_TRUE(log.contains("carries nothing"));
#else
    EXPECT_DEATH(center.post(parcelArrived.name, nullptr, std::any(42)), "wrong type");
#endif
}

TEST(NotificationCenter, APostFromAnotherThreadIsDeliveredOnTheMainLoop) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    NotificationCenter center(&loop);
    std::vector<int> heard;
    bool heardOnMain = true;
    auto token = center.observe(parcelArrived, nullptr, [&](const Parcel& p) {
        // Accumulates over all deliveries, so a single one off the main thread leaves the flag
        // false for good.
        heardOnMain = heardOnMain && loop.isMainThread();
        heard.push_back(p.weight);
    });
    // From the main thread: at once.
    center.post(parcelArrived, nullptr, Parcel{1});
    EXPECT_EQ(heard, std::vector<int>{1});

    // A copy of what had been heard at the moment post returned inside the task. It holds only 1,
    // while the same runPending call goes on to deliver 2 before it returns.
    std::vector<int> heardWhenPostReturned;
    loop.queue("com.tavrelin.app.test").async([&] {
        center.post(parcelArrived, nullptr, Parcel{2});
        heardWhenPostReturned = heard;
    });
    loop.runPending();
    EXPECT_EQ(heardWhenPostReturned, std::vector<int>{1}) << "not delivered inside the background task";
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_TRUE(heardOnMain);
}

TEST(NotificationCenter, APostQueuedFromAnotherThreadIsDroppedWithTheCenter) {
    VirtualClock clock;
    ManualRunLoop loop(clock);
    int calls = 0;
    // Held by pointer so that the background task can destroy the center after posting and before
    // the loop delivers.
    auto center = std::make_unique<NotificationCenter>(&loop);
    auto token = center->observe("n", nullptr, [&](const Notification&) { ++calls; });
    loop.queue("q").async([&] {
        center->post("n");
        center.reset();
    });
    loop.runPending();
    EXPECT_FALSE(token.isActive());
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, ARealThreadsPostArrivesOnTheQtMainLoop) {
    // Declared before the center that is given its address, so it is destroyed after it.
    QtRunLoop loop;
    NotificationCenter center(&loop);
    const auto mainThread = std::this_thread::get_id();
    std::thread::id deliveredOn;
    bool delivered = false;
    auto token = center.observe(parcelArrived, nullptr, [&](const Parcel&) {
        deliveredOn = std::this_thread::get_id();
        delivered = true;
    });
    std::thread poster([&] { center.post(parcelArrived, nullptr, Parcel{1}); });
    // Joining first means the post has been made in full, and the main loop has not turned yet, so
    // the flag must still be false.
    poster.join();
    EXPECT_FALSE(delivered) << "not inside the posting thread";
    TestSupport::waitUntil([&] { return delivered; });
    EXPECT_TRUE(delivered);
    EXPECT_EQ(deliveredOn, mainThread);
}

} // namespace NotificationCenterTestFile
