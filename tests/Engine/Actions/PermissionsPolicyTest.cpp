/*
 * Feeds series of permission readings to the policy and compares the page that each poll asks for.
 * The policy remembers the previous readings, and a page is due only when one goes from granted to
 * not granted. If both are lost at once, Accessibility wins. Since every poll changes that memory,
 * the order of the checks is part of each case.
 */
#include "Engine/Actions/PermissionsPolicy.h"

#include <gtest/gtest.h>

#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PermissionsPolicyTestFile {

namespace {

// One poll: the two readings passed in and the page expected, where an empty want means that
// nothing is shown.
struct Check {
    bool accessibility;
    bool screenRecording;
    std::optional<PermissionsPage> want;
};

// Runs the checks in order from a policy seeded the way launch seeds it.
void runChecks(const char* name, PermissionsPolicy policy, const std::vector<Check>& checks) {
    // All checks go to the same policy object, a copy owned by this run, so memory lasts within a
    // case but not between cases.
    for (size_t i = 0; i < checks.size(); ++i) {
        const auto& c = checks[i];
        EXPECT_EQ(policy.poll(c.accessibility, c.screenRecording), c.want) << name << ", check " << i;
    }
}

// Sets the previous readings directly, so that the first poll already has something to compare
// with.
PermissionsPolicy seeded(bool accessibility, bool screenRecording) {
    PermissionsPolicy p;
    p.lastAccessibility = accessibility;
    p.lastScreenRecording = screenRecording;
    return p;
}

} // namespace

TEST(PermissionsPolicy, ReportsEachLossOnceAndNeverAGrantThatWasNeverGiven) {
    using P = PermissionsPage;
    // The readings go from true to true, to false, to false and back to true; only the second step
    // is a loss.
    runChecks("accessibility lost once", seeded(true, false),
              {{true, false, {}}, {false, false, P::accessibility}, {false, false, {}}, {true, false, {}}});
    runChecks("lost again after a new grant", seeded(true, true),
              {{false, true, P::accessibility}, {true, true, {}}, {false, true, P::accessibility}});
    runChecks("screen recording lost while accessibility stays", seeded(true, true),
              {{true, false, P::screenRecording}, {true, false, {}}});
    // The screen recording loss is stored in silence with the first check, so it is not reported
    // late when Accessibility returns.
    runChecks("both lost: accessibility only, the other recorded", seeded(true, true),
              {{false, false, P::accessibility}, {false, false, {}}, {true, false, {}}});
    runChecks("never granted, never reported", seeded(false, false),
              {{false, false, {}}, {false, false, {}}, {true, false, {}}});
    // An unseeded policy treats both as not granted, so the first refusal is no loss; the grant in
    // the second check makes the third one.
    runChecks("before the first check nothing was granted", PermissionsPolicy{},
              {{false, false, {}}, {true, true, {}}, {true, false, P::screenRecording}});
    // Accessibility is missing throughout, but as that is no new loss it does not hide the other
    // one.
    runChecks("a screen recording gain and loss in one stretch", seeded(false, false),
              {{false, true, {}}, {false, false, P::screenRecording}});
}

TEST(PermissionsPolicy, BothLostRecordsTheScreenRecordingLoss) {
    PermissionsPolicy p = seeded(true, true);
    EXPECT_EQ(p.poll(false, false), PermissionsPage::accessibility);
    EXPECT_EQ(p.lastAccessibility, false);
    EXPECT_EQ(p.lastScreenRecording, false);
}

TEST(PermissionsPolicy, AScreenRecordingGrantClearsTheDeclinedFlag) {
    PermissionsPolicy p = seeded(true, false);
    p.screenRecordingDeclined = true;
    p.onboardingCompleted = true;
    // A poll without the grant leaves the flag as it is.
    p.poll(true, false);
    EXPECT_TRUE(p.screenRecordingDeclined);
    p.poll(false, true); // cleared even on the check that reports an Accessibility loss
    EXPECT_FALSE(p.screenRecordingDeclined);
    EXPECT_TRUE(p.onboardingCompleted);
}

TEST(PermissionsPolicy, PagesByNumber) {
    for (auto page : allPermissionsPages)
        EXPECT_EQ(permissionsPageFromRaw(rawValue(page)), page);
    // Pins the number itself, which the round trip above would not notice if it changed.
    EXPECT_EQ(permissionsPageFromRaw(2), PermissionsPage::screenRecording);
    EXPECT_EQ(permissionsPageFromRaw(4), std::nullopt);
    EXPECT_EQ(permissionsPageFromRaw(-1), std::nullopt);
}

} // namespace PermissionsPolicyTestFile
