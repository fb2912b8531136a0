/*
 * Checks when an Observable field calls its observers and how long an observer stays attached.
 * Plain assignment, set() and modify() announce even an equal value, while setIfChanged() stays
 * silent for one. Observers may come and go during a delivery, and a token may outlive its field.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Base/Observable.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ObservableTestFile {

TEST(Observable, AnnouncesEveryAssignmentOnceEvenOfAnEqualValue) {
    Observable<int> field(1);
    std::vector<int> heard;
    auto token = field.observe([&](const int& v) { heard.push_back(v); });
    field = 2;
    field.set(2);
    EXPECT_FALSE(field.setIfChanged(2));
    EXPECT_TRUE(field.setIfChanged(3));
    field.modify([](int& v) { v += 10; });
    // The assignment gives 2 and set(2) gives it again; setIfChanged(2) adds nothing,
    // setIfChanged(3) gives 3, and modify() announces 3 + 10 = 13 once.
    EXPECT_EQ(heard, (std::vector<int>{2, 2, 3, 13}));
    EXPECT_EQ(field.get(), 13);
}

TEST(Observable, AnObserverRemovedDuringDeliveryIsNotCalled) {
    Observable<std::string> field;
    Platform::ObserverToken second;
    int firstCalls = 0, secondCalls = 0;
    auto first = field.observe([&](const std::string&) {
        ++firstCalls;
        // The second observer was added later and is still waiting for its turn in this delivery,
        // so the removal must take effect at once.
        second.reset();
    });
    second = field.observe([&](const std::string&) { ++secondCalls; });
    field = "a";
    field = "b";
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(field.observerCount(), 1u);
}

TEST(Observable, AnObserverAddedDuringDeliveryHearsTheNextAssignment) {
    Observable<int> field;
    std::vector<int> late;
    Platform::ObserverToken lateToken;
    auto token = field.observe([&](const int&) {
        // The check keeps the observer from being added again on the second assignment. Being
        // added while 1 is delivered, it hears only 2.
        if (!lateToken.isActive()) lateToken = field.observe([&](const int& v) { late.push_back(v); });
    });
    field = 1;
    field = 2;
    EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST(Observable, ATokenMayOutliveTheFieldAndAReleasedTokenStopsDelivery) {
    std::vector<int> heard;
    Platform::ObserverToken token;
    {
        Observable<int> field;
        token = field.observe([&](const int& v) { heard.push_back(v); });
        field = 1;
        token.reset();
        field = 2;
        // Attached again so that the field is destroyed while the token is still active.
        token = field.observe([&](const int& v) { heard.push_back(v); });
    }
    EXPECT_FALSE(token.isActive());
    token.reset(); // the field is gone: nothing to detach from, and no crash
    EXPECT_EQ(heard, (std::vector<int>{1}));
}

} // namespace ObservableTestFile
