// How a test step asks the window manager for a change: again until it is seen, and never before
// the window manager manages the root.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "X11Ask.h"
#include "X11Session.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11AskTestFile {

using X11Test::Session;

class X11Ask : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Session::get().startFailure().empty()) GTEST_FAIL() << Session::get().startFailure();
        if (!Session::get().isRunning()) GTEST_SKIP() << Session::get().skipReason();
    }
    void TearDown() override {
        // Back to the two desktops the other tests of this process ask for.
        if (Session::get().isRunning()) {
            EXPECT_TRUE(X11Test::askUntil({"wmctrl", "-n", "2"}, [] { return desktops() == 2u; }));
        }
    }
    static std::optional<uint32_t> desktops() { return X11Test::cardinalOf(0, "_NET_NUMBER_OF_DESKTOPS"); }
};

TEST_F(X11Ask, ARequestPassedOverIsSentAgainUntilTheChangeIsSeen) {
    // The first two requests are lost on the way, as one that reaches a window manager still starting is.
    int asked = 0;
    const auto result = X11Test::askUntil(
        [&] {
            return ++asked <= 2 || Session::get().run({"wmctrl", "-n", "3"}) == 0;
        },
        [] { return desktops() == 3u; }, {"_NET_NUMBER_OF_DESKTOPS"});
    EXPECT_TRUE(result);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(desktops(), 3u);
}

TEST_F(X11Ask, ARequestAlreadyAnsweredIsSentOnce) {
    ASSERT_TRUE(X11Test::askUntil({"wmctrl", "-n", "4"}, [] { return desktops() == 4u; }));
    int asked = 0;
    EXPECT_TRUE(X11Test::askUntil(
        [&] {
            ++asked;
            return true;
        },
        [] { return desktops() == 4u; }));
    EXPECT_EQ(asked, 1);
}

TEST_F(X11Ask, AToolThatFailsFailsTheStepAtOnce) {
    const auto result = X11Test::askUntil({"false"}, [] { return false; });
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("the request failed"), std::string::npos)
        << result.message();
}

TEST_F(X11Ask, TheWindowManagerManagesTheRootOnlyWithEveryPropertyTheStepNeeds) {
    EXPECT_TRUE(X11Test::managesRoot({}));
    EXPECT_TRUE(X11Test::managesRoot(X11Test::desktopProperties));
    EXPECT_FALSE(X11Test::managesRoot({"_NET_NUMBER_OF_DESKTOPS", "_TAVRELIN_TEST_NEVER_SET"}));
}

} // namespace X11AskTestFile
