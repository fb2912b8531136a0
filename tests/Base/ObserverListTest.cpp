/*
 * Checks what ObserverList promises when entries change in the middle of a delivery, when its
 * change callback runs, and what becomes of a token whose list is gone. Entries here are plain
 * functions, called in the order they were added.
 */
#include "Base/ObserverList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ObserverListTestFile {

using namespace Platform;
using Call = std::function<void()>;

void callAll(const ObserverList<Call>& list) {
    list.forEach([](const Call& c) { c(); });
}

TEST(ObserverList, AnEntryRemovedDuringDeliveryIsNotCalledAndOneAddedWaitsForTheNext) {
    ObserverList<Call> list;
    std::vector<int> heard;
    // Optional, because the first entry's function refers to both before they hold a token.
    // Emptying the optional destroys its token, which removes the entry.
    std::optional<ObserverToken> second, late;
    ObserverToken first = list.add([&] {
        heard.push_back(1);
        second.reset();
        if (!late) late = list.add([&] { heard.push_back(3); });
    });
    second = list.add([&] { heard.push_back(2); });
    callAll(list);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    heard.clear();
    callAll(list);
    EXPECT_EQ(heard, (std::vector<int>{1, 3}));
}

TEST(ObserverList, ChangedRunsOnEveryAddAndRemovalSoASourceListensOnlyWhileObserved) {
    bool listening = false;
    int changes = 0;
    std::unique_ptr<ObserverList<Call>> list;
    // The callback reads the list through this pointer, so the pointer is declared beforehand and
    // must be set by the first add(). Construction itself does not run the callback: two adds and
    // two removals make exactly 4 changes.
    list = std::make_unique<ObserverList<Call>>([&] {
        ++changes;
        // The callback runs after the change is made, so empty() already tells the new state.
        listening = !list->empty();
    });
    auto a = list->add([] {});
    auto b = list->add([] {});
    EXPECT_TRUE(listening);
    a.reset();
    EXPECT_TRUE(listening);
    b.reset();
    EXPECT_FALSE(listening);
    EXPECT_EQ(changes, 4);
    b.reset(); // a second reset removes nothing
    EXPECT_EQ(changes, 4);
}

TEST(ObserverList, ATokenThatOutlivesItsListIsInactiveAndLetsGoQuietly) {
    int changes = 0;
    auto list = std::make_unique<ObserverList<Call>>([&] { ++changes; });
    ObserverToken token = list->add([] {});
    EXPECT_TRUE(token.isActive());
    list.reset();
    EXPECT_FALSE(token.isActive());
    token.reset();
    // The one change is the add(); neither destroying the list nor resetting the token afterwards
    // runs the callback.
    EXPECT_EQ(changes, 1);
}

} // namespace ObserverListTestFile
