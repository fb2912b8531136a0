/*
 * Feeds an ObserverBook process ids and hand-picked times, so no clock and no real attachment is
 * involved. A plan call takes the wanted ids and the time and answers with the ids to attach and
 * those to detach; attachFinished then reports how an attachment ended. The tests look into the
 * book's attaching, attached and failures records between these calls.
 */
#include "Engine/Sensing/ObserverBook.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ObserverBookTestFile {

using Plan = ObserverBook::Plan;

TEST(ObserverBook, PlansAttachmentsAndDetachmentsInAscendingOrder) {
    ObserverBook book;
    EXPECT_EQ(book.plan({30, 10, 20}, 0), (Plan{{10, 20, 30}, {}}));
    EXPECT_EQ(book.attaching, (std::set<int32_t>{10, 20, 30}));
    EXPECT_EQ(book.plan({10, 20, 30}, 1), Plan{}) << "attachments in progress are not planned twice";

    EXPECT_TRUE(book.attachFinished(10, true, 1));
    EXPECT_TRUE(book.attachFinished(30, true, 1));
    EXPECT_TRUE(book.attachFinished(20, true, 1));
    // 20 stays attached, 40 is new, and 10 and 30 are attached but no longer wanted, so they are
    // the ones to detach.
    EXPECT_EQ(book.plan({20, 40}, 2), (Plan{{40}, {10, 30}}));
    EXPECT_EQ(book.attached, (std::set<int32_t>{20}));
}

TEST(ObserverBook, FailedAppsWaitTwoFourEightSixteenThenThirtySeconds) {
    ObserverBook book;
    double now = 100;
    ASSERT_EQ(book.plan({7}, now).attachPIDs, std::vector<int32_t>{7});
    const double waits[] = {2, 4, 8, 16, 30, 30, 30};
    for (int failure = 1; failure <= 7; ++failure) {
        EXPECT_FALSE(book.attachFinished(7, false, now));
        EXPECT_EQ(book.failures.at(7).count, failure);
        const double wait = waits[failure - 1];
        // The third failure comes at 106 and waits 8 s: a plan at 113.9 is empty, and one at 114
        // offers the app again.
        EXPECT_TRUE(book.plan({7}, now + wait - 0.1).attachPIDs.empty()) << "failure " << failure;
        now += wait;
        EXPECT_EQ(book.plan({7}, now).attachPIDs, std::vector<int32_t>{7}) << "failure " << failure;
    }
    EXPECT_TRUE(book.attachFinished(7, true, now));
    EXPECT_TRUE(book.failures.empty()) << "a success forgets the failures";
}

TEST(ObserverBook, AppsLeavingTheScopeLoseTheirRecords) {
    ObserverBook book;
    book.plan({5, 6}, 0);
    EXPECT_FALSE(book.attachFinished(5, false, 0));
    book.plan({6}, 1);
    EXPECT_FALSE(book.failures.count(5)) << "failure records are kept only for wanted apps";

    // An app that quit while its attachment ran: no longer wanted, so neither attached nor failed.
    book.plan({}, 2);
    EXPECT_FALSE(book.attachFinished(6, true, 2));
    EXPECT_TRUE(book.attached.empty());
    EXPECT_TRUE(book.attaching.empty());
    EXPECT_TRUE(book.failures.empty());
}

} // namespace ObserverBookTestFile
