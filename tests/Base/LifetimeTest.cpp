#include "Base/Lifetime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace LifetimeTestFile {

using namespace Platform;

namespace {
struct LifetimeOwner {
    int value = 7;
    std::function<void()> onPoke;
    void poke() {
        if (onPoke) onPoke();
    }
    Lifetime<LifetimeOwner> life{this};
};
} // namespace

TEST(Lifetime, WeakRefAnswersTheOwnerWhileItLivesAndNullAfter) {
    auto owner = std::make_unique<LifetimeOwner>();
    const WeakRef<LifetimeOwner> weak = owner->life.weak();
    ASSERT_EQ(weak.get(), owner.get());
    EXPECT_FALSE(weak.expired());
    owner.reset();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(WeakRef<LifetimeOwner>().get(), nullptr);
}

TEST(Lifetime, AHandlerThatDestroysItsOwnerSeesNullAfterwards) {
    auto owner = std::make_unique<LifetimeOwner>();
    const auto weak = owner->life.weak();
    owner->onPoke = [&] { owner.reset(); };
    LifetimeOwner* self = weak.get();
    ASSERT_NE(self, nullptr);
    self->poke();
    EXPECT_EQ(weak.get(), nullptr); // the caller must not touch a member again
}

} // namespace LifetimeTestFile
