#include "Engine/Rules/PinnedDragSession.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PinnedDragSessionTestFile {

TEST(PinnedDragSession, BeginsUnstartedAimingAtItsOwnPlace) {
    const auto s = PinnedDragSession::begin(2, {10.5, 20});
    EXPECT_EQ(s, (PinnedDragSession{2, {10.5, 20}, false, 2}));
    EXPECT_NE(s, (PinnedDragSession{2, {10.5, 20.0001}, false, 2}));
    EXPECT_NE(s, (PinnedDragSession{2, {10.5, 20}, false, std::nullopt}));
}

} // namespace PinnedDragSessionTestFile
