#include "Engine/Rules/OpenAppDropAction.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OpenAppDropActionTestFile {

TEST(OpenAppDropAction, Equality) {
    EXPECT_NE(OpenAppDropAction::pin("a", 0), OpenAppDropAction::pin("a", 1));
    EXPECT_NE(OpenAppDropAction::pin("a", 0), OpenAppDropAction::pin("b", 0));
    EXPECT_NE(OpenAppDropAction::reorder({"a", "b"}), OpenAppDropAction::reorder({"b", "a"}));
    EXPECT_NE(OpenAppDropAction::reorder({}), OpenAppDropAction::none());
    EXPECT_EQ(OpenAppDropAction::none(), OpenAppDropAction::none());
}

} // namespace OpenAppDropActionTestFile
