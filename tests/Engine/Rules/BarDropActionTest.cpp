/*
 * Checks that drop actions are told apart by their kind, by their paths including the order, and
 * by the number given with them.
 */
#include "Engine/Rules/BarDropAction.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarDropActionTestFile {

TEST(BarDropAction, Equality) {
    const std::vector<std::string> apps = {"/Applications/A.app", "/Applications/B.app"};
    EXPECT_NE(BarDropAction::pinApps(apps, 1), BarDropAction::pinApps(apps, 2));
    EXPECT_EQ(BarDropAction::pinApps(apps, 1), BarDropAction::pinApps(apps, 1));
    // The same two paths swapped make a different action, so the comparison must not treat them as
    // a set.
    EXPECT_NE(BarDropAction::pinApps(apps, 1), BarDropAction::pinApps({apps[1], apps[0]}, 1));
    EXPECT_NE(BarDropAction::pinApps(apps, 1), BarDropAction::openFiles(apps, 1));
    EXPECT_EQ(BarDropAction::trash(apps), BarDropAction::trash(apps));
    EXPECT_NE(BarDropAction::trash(apps), BarDropAction::addFolders(apps));
    EXPECT_EQ(BarDropAction::unsupported(), BarDropAction::unsupported());
    // With no paths there is nothing but the kind to tell these apart, so equality cannot rest on
    // the contents alone.
    EXPECT_NE(BarDropAction::unsupported(), BarDropAction::trash({}));
    EXPECT_NE(BarDropAction::unsupported(), BarDropAction::pinApps({}, 0));
}

} // namespace BarDropActionTestFile
