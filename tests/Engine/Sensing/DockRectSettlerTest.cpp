/*
 * Feeds a settler the Dock rectangle reads from a table and checks the outcome of each read, then
 * the rectangle it holds at the end of the row. Every row starts with a new settler, so reads
 * build on each other within a row but not across rows. The table requires a changed read to come
 * twice in a row, with the pointer off the Dock, before it replaces the accepted one.
 */
#include <gtest/gtest.h>

#include "Engine/Sensing/DockRectSettler.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DockRectSettlerTestFile {

namespace {
using Kind = DockRectSettler::Outcome::Kind;
const Rect dockA{400, 0, 600, 64};
// Differs from dockA in the third value alone, so a change of one number already has to be
// confirmed.
const Rect dockB{400, 0, 700, 64};
} // namespace

TEST(DockRectSettler, TwoEqualReadsAccept) {
    struct Feed {
        std::optional<Rect> read;
        bool pointerOnDock;
        Kind want;
    };
    struct Row {
        const char* name;
        std::vector<Feed> feeds;
        // Expected s.accepted after the last feed. It is nullopt both when nothing was accepted
        // and when a missing Dock was.
        std::optional<Rect> accepted;
    };
    const Row rows[] = {
        {"A, A accepts A", {{dockA, false, Kind::pending}, {dockA, false, Kind::accepted}}, dockA},
        {"A accepted, then B, A: A stays",
         {{dockA, false, Kind::pending},
          {dockA, false, Kind::accepted},
          {dockB, false, Kind::pending},
          {dockA, false, Kind::unchanged},
          {dockB, false, Kind::pending}},
         dockA},
        {"A accepted, then B, B accepts B",
         {{dockA, false, Kind::pending},
          {dockA, false, Kind::accepted},
          {dockB, false, Kind::pending},
          {dockB, false, Kind::accepted}},
         dockB},
        {"a missing Dock is confirmed like a rectangle",
         {{dockA, false, Kind::pending},
          {dockA, false, Kind::accepted},
          {std::nullopt, false, Kind::pending},
          {std::nullopt, false, Kind::accepted}},
         std::nullopt},
        {"the pointer on the Dock holds every change",
         {{dockA, true, Kind::waitingForPointer},
          {dockA, true, Kind::waitingForPointer},
          {dockA, false, Kind::pending}},
         std::nullopt},
        {"the pointer clears a waiting candidate",
         {{dockA, false, Kind::pending},
          {dockA, true, Kind::waitingForPointer},
          {dockA, false, Kind::pending}},
         std::nullopt},
        {"no rectangle at first is no change", {{std::nullopt, false, Kind::unchanged}}, std::nullopt},
    };
    for (const auto& r : rows) {
        DockRectSettler s;
        int i = 0;
        for (const auto& f : r.feeds) {
            const auto outcome = s.feed(f.read, f.pointerOnDock);
            EXPECT_EQ(outcome.kind, f.want) << r.name << " read " << i;
            // In the missing-Dock row the accepted rect has to be nullopt as well.
            if (outcome.kind == Kind::accepted) {
                EXPECT_EQ(outcome.rect, f.read) << r.name;
            }
            ++i;
        }
        EXPECT_EQ(s.accepted, r.accepted) << r.name;
    }
}

} // namespace DockRectSettlerTestFile
