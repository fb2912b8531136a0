/*
 * Drives SetupFlow through its public calls and checks which step it lands on, what it stores and
 * whom it notifies. The flow tests build a new store from makeDefaults, a Preferences on it and
 * then the flow, so no stored key passes from one test to another. Calls to chooseMode, advance,
 * goBack and finish change the step, and the store's per-key write counts show whether a key was
 * touched needlessly. The last test needs no flow and checks the wording for bar positions and for
 * features lost without Accessibility.
 */
#include <gtest/gtest.h>

#include "Settings/Preferences.h"
#include "Setup/SetupFeature.h"
#include "Setup/SetupFlow.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupText.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace SetupFlowTestFile {

using SetupTestSupport::makeDefaults;

namespace {

// Gives nullopt both when the key is absent and when it holds something other than text. The text
// is copied out because asString only points into the local value.
std::optional<std::string> resumeKey(const Preferences& p) {
    const auto v = p.defaults()->object(Preferences::Keys::setupResumeStep);
    if (const auto* s = v.asString()) return *s;
    return std::nullopt;
}

/// Walks Continue until it stops moving; the steps passed, the start included.
std::vector<SetupStep> walkForward(SetupFlow& flow) {
    std::vector<SetupStep> seen{flow.step()};
    // The done check comes before advance because Continue on done finishes the flow instead of
    // moving. The limit of ten is above the five steps that exist, so a flow that went round in
    // circles would still end the loop and fail the comparison.
    for (int i = 0; i < 10 && flow.step() != SetupStep::done; ++i) {
        flow.advance();
        // A blocked step leaves the flow where it was, so it ends the walk and is listed once, not
        // twice.
        if (flow.step() == seen.back()) break;
        seen.push_back(flow.step());
    }
    return seen;
}

// Needs no special last step as walkForward does: Back on the first step changes nothing, and that
// ends the walk.
std::vector<SetupStep> walkBack(SetupFlow& flow) {
    std::vector<SetupStep> seen{flow.step()};
    for (int i = 0; i < 10; ++i) {
        flow.goBack();
        if (flow.step() == seen.back()) break;
        seen.push_back(flow.step());
    }
    return seen;
}

} // namespace

TEST(SetupFlow, StepsAndSkipsPerModeAndFeatureSet) {
    using S = SetupStep;
    struct Row {
        const char* name;
        // nullopt means chooseMode is never called, which is not the same as choosing strict,
        // although both rows show the same four steps.
        std::optional<OperatingMode> mode;
        std::vector<SetupStep> visible;
        std::vector<SetupStep> forward; // from mode, Continue until it stops
        std::vector<SetupStep> back;    // from done, Back until it stops
        int featuresAvailable;          // rows of the comparison this mode has
    };
    const Row rows[] = {
        {"no mode chosen: Continue stays on mode",
         std::nullopt,
         {S::mode, S::appearance, S::startup, S::done},
         {S::mode},
         {S::done, S::startup, S::appearance, S::mode},
         0},
        {"strict skips permissions",
         OperatingMode::strict,
         {S::mode, S::appearance, S::startup, S::done},
         {S::mode, S::appearance, S::startup, S::done},
         {S::done, S::startup, S::appearance, S::mode},
         0},
        {"normal stops at permissions until Accessibility is granted",
         OperatingMode::normal,
         {S::mode, S::permissions, S::appearance, S::startup, S::done},
         {S::mode, S::permissions},
         {S::done, S::startup, S::appearance, S::permissions, S::mode},
         5},
    };
    for (const auto& r : rows) {
        auto defaults = makeDefaults();
        Preferences prefs(defaults);
        SetupFlow flow(prefs);
        if (r.mode) flow.chooseMode(*r.mode);
        EXPECT_EQ(flow.visibleSteps(), r.visible) << r.name;
        EXPECT_EQ(walkForward(flow), r.forward) << r.name;
        // Sets the step directly, because the forward walk stops early in two of the three rows.
        // Back is thereby tested from done in each mode, even where Continue could not have
        // reached it.
        flow.step = SetupStep::done;
        EXPECT_EQ(walkBack(flow), r.back) << r.name;
        int available = 0;
        // An empty mode does not compare equal to normal, so the row without a mode counts the
        // strict column, as the strict row does. Both expect 0, while normal expects 5.
        for (const auto& f : SetupFeature::all(Platform::DesktopWords::original()))
            available += r.mode == OperatingMode::normal ? f.normal : f.strict;
        EXPECT_EQ(available, r.featuresAvailable) << r.name;
    }
}

// Screen recording is never granted here, so reaching appearance shows that Accessibility alone
// opens the step.
TEST(SetupFlow, PermissionsStepOpensOnlyWithAccessibilityAndScreenRecordingNeverBlocks) {
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    SetupFlow flow(prefs);
    flow.chooseMode(OperatingMode::normal);
    flow.advance();
    ASSERT_EQ(flow.step(), SetupStep::permissions);
    EXPECT_FALSE(flow.canContinue());
    flow.advance();
    EXPECT_EQ(flow.step(), SetupStep::permissions);
    // Granting only unlocks Continue; it does not move the flow. Had it moved to appearance by
    // itself, the advance below would have gone on to startup.
    flow.accessibilityGranted = true;
    EXPECT_TRUE(flow.canContinue());
    flow.advance();
    EXPECT_EQ(flow.step(), SetupStep::appearance);
}

// A stored step is resumed only if its text is "permissions", the mode is normal and setup is not
// completed. The rows break one condition at a time; in those cases the flow starts at mode and
// removes the key.
TEST(SetupFlow, ResumeRule) {
    struct Row {
        const char* name;
        Platform::PlistValue::Dictionary stored;
        SetupStep start;
        bool keyKept;
        // A removal counts as a write. Expected are 0 when there is no key or it is kept, and 1
        // when a leftover key is dropped.
        int resumeWrites;
    };
    using V = Platform::PlistValue;
    const Row rows[] = {
        {"first start", {}, SetupStep::mode, false, 0},
        {"interrupted normal setup resumes without rewriting",
         {{"setupResumeStep", V(std::string("permissions"))}, {"operatingMode", V(std::string("normal"))}},
         SetupStep::permissions,
         true,
         0},
        {"strict mode starts over and drops the key",
         {{"setupResumeStep", V(std::string("permissions"))}, {"operatingMode", V(std::string("strict"))}},
         SetupStep::mode,
         false,
         1},
        {"completed setup starts over and drops the key",
         {{"setupResumeStep", V(std::string("permissions"))},
          {"operatingMode", V(std::string("normal"))},
          {"setupCompleted", V(true)}},
         SetupStep::mode,
         false,
         1},
        {"another resume text starts over and is removed",
         {{"setupResumeStep", V(std::string("appearance"))}, {"operatingMode", V(std::string("normal"))}},
         SetupStep::mode,
         false,
         1},
    };
    for (const auto& r : rows) {
        // The stored values are in place before the flow exists, since its constructor alone
        // applies the rule. Seeding them does not count as writes, or the resumed row could not
        // expect 0.
        auto defaults = makeDefaults(r.stored);
        Preferences prefs(defaults);
        SetupFlow flow(prefs);
        EXPECT_EQ(flow.step(), r.start) << r.name;
        EXPECT_EQ(resumeKey(prefs).has_value(), r.keyKept) << r.name;
        EXPECT_EQ(defaults->writes["setupResumeStep"], r.resumeWrites) << r.name;
    }
}

TEST(SetupFlow, ResumeKeyExistsExactlyWhileOnPermissions) {
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    SetupFlow flow(prefs);
    std::vector<SetupStep> heard;
    // Set after construction and before the first choice, so that heard holds every step change
    // made below.
    flow.onStepChanged = [&](SetupStep s) { heard.push_back(s); };
    flow.chooseMode(OperatingMode::normal);
    flow.advance();
    EXPECT_EQ(resumeKey(prefs), std::optional<std::string>("permissions"));
    // Leaving permissions backwards must remove the key just as leaving it forwards does, or a
    // restart would resume on a step the user had left.
    flow.goBack();
    EXPECT_EQ(resumeKey(prefs), std::nullopt);
    flow.advance();
    flow.accessibilityGranted = true;
    flow.advance();
    EXPECT_EQ(flow.step(), SetupStep::appearance);
    EXPECT_EQ(resumeKey(prefs), std::nullopt);
    // Four moves give four entries. Choosing the mode adds none, because it leaves the step alone.
    EXPECT_EQ(heard, (std::vector<SetupStep>{SetupStep::permissions, SetupStep::mode, SetupStep::permissions,
                                             SetupStep::appearance}));
    // Two entries, two removals: never a write that changes nothing.
    EXPECT_EQ(defaults->writes["setupResumeStep"], 4);
}

TEST(SetupFlow, ChoosingAModeStoresAndNotifiesEveryTime) {
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    SetupFlow flow(prefs);
    int notified = 0;
    flow.onModeChanged = [&] { ++notified; };
    EXPECT_FALSE(flow.canContinue());
    flow.chooseMode(OperatingMode::normal);
    // Choosing the same mode again is deliberately not filtered out: it is stored and announced a
    // second time, hence 2 in both counts below.
    flow.chooseMode(OperatingMode::normal);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(defaults->writes["operatingMode"], 2);
    EXPECT_EQ(flow.step(), SetupStep::mode);
    flow.chooseMode(OperatingMode::strict);
    EXPECT_EQ(*defaults->object("operatingMode").asString(), "strict");
    // Strict leaves out permissions, so four of the five steps remain.
    EXPECT_EQ(flow.visibleSteps().size(), 4u);
    // A new flow reads the stored choice.
    SetupFlow again(prefs);
    EXPECT_EQ(again.mode(), OperatingMode::strict);
}

TEST(SetupFlow, FinishesOnceAndOnlyFromDone) {
    auto defaults = makeDefaults();
    Preferences prefs(defaults);
    SetupFlow flow(prefs);
    int finished = 0;
    flow.onFinish = [&] { ++finished; };
    flow.chooseMode(OperatingMode::strict);
    // The flow is still on mode here, so finish must neither call back nor mark setup as
    // completed.
    flow.finish();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(prefs.setupCompleted());
    // Strict has no permissions step, so three moves lead from mode through appearance and startup
    // to done.
    flow.advance();
    flow.advance();
    flow.advance();
    ASSERT_EQ(flow.step(), SetupStep::done);
    // Strict mode never enters permissions and so never writes this key. It is planted by hand to
    // show that finishing removes it.
    defaults->set("setupResumeStep", Platform::PlistValue(std::string("permissions")));
    flow.advance(); // "Start Using Tavrelin"
    // The advance above has already finished the flow. This one and the direct finish must both be
    // ignored, or the count would be 3.
    flow.advance();
    flow.finish();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(flow.isFinished());
    EXPECT_TRUE(prefs.setupCompleted());
    EXPECT_TRUE(defaults->object("setupResumeStep").isAbsent());
}

// The word for a spot depends on its edge. On the left and right edges start reads "Top" and end
// reads "Bottom"; on the top and bottom edges they read "Left" and "Right".
TEST(SetupFlow, PositionNames) {
    const std::pair<SnapPosition, const char*> rows[] = {
        {{BarEdge::bottom, BarSpot::middle}, "Bottom, Middle"},
        {{BarEdge::left, BarSpot::start}, "Left, Top"},
        {{BarEdge::top, BarSpot::end}, "Top, Right"},
        {{BarEdge::right, BarSpot::end}, "Right, Bottom"},
        {{BarEdge::bottom, BarSpot::start}, "Bottom, Left"},
    };
    for (const auto& [p, name] : rows)
        EXPECT_EQ(SetupText::positionName(p), name);
    const auto original = SetupText::accessibilityMissingFeatures(Platform::DesktopWords::original());
    // An assertion that stops the test, because the next lines index entries 3 and 4.
    ASSERT_EQ(original.size(), 5u);
    // The text contains a non-breaking hyphen, U+2011. An ordinary hyphen would make the
    // comparison fail.
    EXPECT_EQ(original[3], "New Window command in the right\u2011click menu");
    EXPECT_EQ(original[4], "Notification badges from the Dock");
    // A desktop without app menus promises no New Window command, and it has no Dock to read from.
    const auto x11 = SetupText::accessibilityMissingFeatures(Platform::DesktopWords::freedesktop({}));
    // Compares the whole list, so an entry that is left over, missing or out of order fails too.
    EXPECT_EQ(x11, (std::vector<std::string>{"Bring a specific window to the front",
                                             "Send back or minimize a window with a second click",
                                             "Show minimized windows in the bar", "Notification badges"}));
}

} // namespace SetupFlowTestFile
