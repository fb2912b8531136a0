#include <gtest/gtest.h>

#include "Engine/Bar/DisplayUUIDText.h"
#include "Engine/SimLook.h"
#include "Platform/Doubles/ManualRunLoop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DisplayUUIDTextTestFile {

TEST(DisplayUUIDText, UUIDOrDisplayNumber) {
    EXPECT_EQ(DisplayUUIDText::make(3, std::nullopt), "display-3");
    EXPECT_EQ(DisplayUUIDText::make(3, std::string()), "display-3");
    EXPECT_EQ(DisplayUUIDText::make(3, std::string("37D8832A-2D66-02CA-B9F7-8F30A301B230")),
              "37D8832A-2D66-02CA-B9F7-8F30A301B230");
}

TEST(DisplayUUIDText, FromTheWindowServer) {
    using namespace SimLook;
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    SimDesktop desk{loop, clock, twoDisplays()};
    const auto uuid = desk.windowServer().displayUUID(1);
    ASSERT_TRUE(uuid);
    EXPECT_EQ(DisplayUUIDText::of(1, desk.windowServer()), *uuid);
    EXPECT_EQ(DisplayUUIDText::of(99, desk.windowServer()), "display-99");
}

} // namespace DisplayUUIDTextTestFile
