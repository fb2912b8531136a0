/*
 * Checks how the end of a drag becomes an action: nothing, a new order of the open apps, or
 * pinning one at a given place. The planner gets the outcome, the ids of the open apps in their
 * present order, the index of the dragged one and two permissions.
 */
#include "Engine/Rules/OpenAppDropPlanner.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenAppDropPlannerTestFile {

using Outcome = OpenAppDragSession::Outcome;
using OpenAppDrag::Target;
using IDs = std::vector<std::optional<std::string>>;

TEST(OpenAppDropPlanner, Plan) {
    // Holds an absent id, an empty one and a repeated "mail", the three kinds of entry a new order
    // must leave out.
    const IDs ids = {"mail", std::nullopt, "web", "", "mail", "chat"};
    struct Row {
        const char* name;
        Outcome outcome;
        IDs ids;
        int dragged;
        // Pinning needs both flags and an id that is neither absent nor empty; with any of these
        // lacking, the drop does nothing.
        bool allowsPinning, canPin;
        OpenAppDropAction want;
    };
    // Targets past the end are clamped before the comparison with the old place, so 40 from the
    // last place, 5, changes nothing. Moving 5 to the front gives chat, mail, absent, web, empty,
    // mail, of which chat, mail and web remain.
    const Row rows[] = {
        {"click", Outcome::click(), ids, 0, true, true, OpenAppDropAction::none()},
        {"cancelled", Outcome::cancelled(), ids, 0, true, true, OpenAppDropAction::none()},
        {"dragged out of range", Outcome::landing(Target::open(0)), ids, 6, true, true,
         OpenAppDropAction::none()},
        {"negative dragged", Outcome::landing(Target::pinned(0)), ids, -1, true, true,
         OpenAppDropAction::none()},
        {"back on its own place", Outcome::landing(Target::open(2)), ids, 2, true, true,
         OpenAppDropAction::none()},
        {"past the end from the last place", Outcome::landing(Target::open(40)), ids, 5, true, true,
         OpenAppDropAction::none()},
        {"reorder drops absent, empty and repeated ids", Outcome::landing(Target::open(0)), ids, 5, true,
         true, OpenAppDropAction::reorder({"chat", "mail", "web"})},
        {"reorder forward",
         Outcome::landing(Target::open(2)),
         {"a", "b", "c"},
         0,
         true,
         true,
         OpenAppDropAction::reorder({"b", "c", "a"})},
        {"pin", Outcome::landing(Target::pinned(1)), ids, 2, true, true, OpenAppDropAction::pin("web", 1)},
        {"app refused", Outcome::landing(Target::pinned(1)), ids, 2, true, false, OpenAppDropAction::none()},
        {"bar refuses pinning", Outcome::landing(Target::pinned(1)), ids, 2, false, true,
         OpenAppDropAction::none()},
        {"no bundle identifier", Outcome::landing(Target::pinned(0)), ids, 1, true, true,
         OpenAppDropAction::none()},
        {"empty bundle identifier", Outcome::landing(Target::pinned(0)), ids, 3, true, true,
         OpenAppDropAction::none()},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OpenAppDropPlanner::plan(r.outcome, r.ids, r.dragged, r.allowsPinning, r.canPin), r.want)
            << r.name;
}

} // namespace OpenAppDropPlannerTestFile
