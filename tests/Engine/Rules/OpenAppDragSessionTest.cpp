#include "Engine/Rules/OpenAppDragSession.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenAppDragSessionTestFile {

using Outcome = OpenAppDragSession::Outcome;
using OpenAppDrag::Target;

TEST(OpenAppDragSession, Outcome) {
    OpenAppDragSession s{1, {3, 4}, false, Target::open(1)};
    EXPECT_EQ(s.outcome(), Outcome::click());
    s.started = true;
    EXPECT_EQ(s.outcome(), Outcome::landing(Target::open(1)));
    s.target = Target::pinned(0);
    EXPECT_EQ(s.outcome(), Outcome::landing(Target::pinned(0)));
    EXPECT_NE(s.outcome(), Outcome::landing(Target::open(0)));
    s.target.reset();
    EXPECT_EQ(s.outcome(), Outcome::cancelled());
}

} // namespace OpenAppDragSessionTestFile
