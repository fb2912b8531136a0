#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(NotificationCenter, SenderFilterAndRemovableTokens) {
    NotificationCenter center;
    int a = 0, b = 0, any = 0;
    const int senderA = 0, senderB = 0;
    auto ta = center.observe("changed", &senderA, [&](const Notification&) { ++a; });
    auto tb = center.observe("changed", &senderB, [&](const Notification&) { ++b; });
    auto tany = center.observe("changed", nullptr, [&](const Notification&) { ++any; });

    center.post("changed", &senderA);
    center.post("other", &senderA);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(any, 1);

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
    token.reset();
}
