#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Platform/RunLoop.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "UI/Bar/Content/BarContentWorld.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarContentBuilderTrashTestFile {

using namespace BarContentWorld;

namespace {

/// The world's main loop, with a hook that runs when background work hands its result back:
/// what happens to the Trash after a count read it and before the count is back.
class HandBackHookLoop final : public Platform::RunLoop {
  public:
    explicit HandBackHookLoop(Platform::RunLoop& inner) : inner_(inner) {}
    std::function<void()> beforeNextHandBack;

    void post(Platform::Task task) override {
        if (!inner_.isMainThread())
            if (auto hook = std::exchange(beforeNextHandBack, nullptr)) hook();
        inner_.post(std::move(task));
    }
    Platform::Cancellable postAfter(double s, Platform::Task task) override {
        return inner_.postAfter(s, std::move(task));
    }
    Platform::Cancellable timer(double i, double t, bool r, Platform::Task task) override {
        return inner_.timer(i, t, r, std::move(task));
    }
    Platform::SerialQueue& queue(const std::string& name) override { return inner_.queue(name); }
    void global(Platform::Task task) override { inner_.global(std::move(task)); }
    bool stopBackground(double seconds) override { return inner_.stopBackground(seconds); }
    bool isMainThread() const override { return inner_.isMainThread(); }

  private:
    Platform::RunLoop& inner_;
};

/// The builder with the Trash shown, started.
struct TrashWorld : World {
    TrashWorld() {
        defaults->set(Preferences::Keys::showTrash, true);
        start();
    }
};

Platform::ImageRef trashIconOf(World& w, uint32_t display) {
    return w.model(display).accessoryIcons().at(BarAccessory::trash());
}

/// The colour in the middle of the Trash icon a display's bar shows: the system's full or empty
/// Trash picture, a plain tile of its own colour on the simulated desktop.
uint32_t trashColourOf(World& w, uint32_t display) {
    const auto icon = trashIconOf(w, display);
    if (!icon || icon->argb.empty()) return 0;
    const auto middle = std::size_t(icon->pixelHeight / 2) * std::size_t(icon->pixelWidth) +
                        std::size_t(icon->pixelWidth / 2);
    return icon->argb.at(middle);
}

} // namespace

TEST(BarContentBuilder, FollowsTheTrashFolderByItsEventsWithoutPolling) {
    TrashWorld w;
    ASSERT_TRUE(w.builder->trash().isWatching()) << "the Trash folder is watched";
    EXPECT_FALSE(w.builder->trash().isPolling()) << "no timer runs while events cover the Trash";
    const auto emptyIcon = trashIconOf(w, mainDisplay);

    w.files.addFile("/home/u/report.txt");
    ASSERT_TRUE(w.files.moveToTrash("/home/u/report.txt"));
    w.settle(); // the folder event and the count it starts; no time passes
    EXPECT_EQ(w.builder->trash().count(), 1);
    EXPECT_NE(trashIconOf(w, mainDisplay), emptyIcon) << "the icon shows the Trash full";
    EXPECT_NE(trashIconOf(w, sideDisplay), emptyIcon) << "on every display";

    w.files.addFile("/home/u/second.txt");
    ASSERT_TRUE(w.files.moveToTrash("/home/u/second.txt"));
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), 2);

    EXPECT_TRUE(w.desk->trashEmptier().emptyTrash().done);
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), 0);
    EXPECT_EQ(trashIconOf(w, mainDisplay), emptyIcon);
}

TEST(BarContentBuilder, TheTrashShowsTheFullPictureWhileItHoldsSomethingAndTheEmptyOneOtherwise) {
    constexpr uint32_t full = Platform::SimSystemIcons::trashFullColour;
    constexpr uint32_t empty = Platform::SimSystemIcons::trashEmptyColour;
    struct Row {
        const char* name;
        bool fullAtStart;
    };
    for (const Row& r : {Row{"empty at the start", false}, Row{"full at the start", true}}) {
        SCOPED_TRACE(r.name);
        World w;
        if (r.fullAtStart) w.files.addFile(trash + "/old.txt");
        w.defaults->set(Preferences::Keys::showTrash, true);
        w.start();
        w.settle();
        w.look(); // the bars drawn once the first count is in
        EXPECT_EQ(trashColourOf(w, mainDisplay), r.fullAtStart ? full : empty);

        w.files.addFile("/home/u/report.txt");
        ASSERT_TRUE(w.files.moveToTrash("/home/u/report.txt"));
        w.settle();
        EXPECT_EQ(trashColourOf(w, mainDisplay), full);
        EXPECT_EQ(trashColourOf(w, sideDisplay), full);

        EXPECT_TRUE(w.desk->trashEmptier().emptyTrash().done);
        w.settle();
        EXPECT_EQ(trashColourOf(w, mainDisplay), empty);
        EXPECT_EQ(trashColourOf(w, sideDisplay), empty);
    }
}

TEST(BarContentBuilder, AChangeDuringACountCountsAgainWhenItEnds) {
    World w;
    HandBackHookLoop loop(w.loop);
    // A builder on `loop` from the start; it ends before `loop` does, so its teardown never posts to
    // a loop that is gone.
    w.services.loop = &loop;
    w.make(std::make_unique<RealBarContentSource>());
    struct Restore {
        World& w;
        ~Restore() {
            w.bars.closeAll();
            w.builder.reset();
        }
    } restore{w};
    w.defaults->set(Preferences::Keys::showTrash, true);
    w.start();
    // The count reads one item; a second one arrives before that count is back on the main loop.
    loop.beforeNextHandBack = [&] { w.files.addFile(trash + "/late.txt"); };
    w.files.addFile(trash + "/first.txt");
    w.settle();
    EXPECT_FALSE(loop.beforeNextHandBack) << "the change came while the count was under way";
    EXPECT_FALSE(w.builder->trash().isCounting());
    EXPECT_EQ(w.builder->trash().count(), 2) << "the event that came during the count was not lost";
}

TEST(BarContentBuilder, ATrashFolderThatGoesAwayIsWatchedAgainAtTheNextCycle) {
    TrashWorld w;
    w.files.addFile(trash + "/old.txt");
    w.settle();
    ASSERT_EQ(w.builder->trash().count(), 1);

    w.files.remove(trash);
    w.settle();
    EXPECT_FALSE(w.builder->trash().isWatching()) << "the ended watch was let go";
    EXPECT_EQ(w.builder->trash().count(), 0) << "no Trash folder holds nothing";

    w.look();
    w.settle();
    EXPECT_FALSE(w.builder->trash().isWatching()) << "nothing to watch yet";
    EXPECT_TRUE(w.builder->trash().isPolling()) << "looked at now and then meanwhile";

    w.files.addFile(trash + "/new.txt"); // trashing again makes the folder
    w.look();
    w.settle();
    ASSERT_TRUE(w.builder->trash().isWatching()) << "the folder is watched again";
    EXPECT_FALSE(w.builder->trash().isPolling()) << "and the timer is gone";
    EXPECT_EQ(w.builder->trash().count(), 1);
    w.files.addFile(trash + "/newer.txt");
    w.settle();
    EXPECT_EQ(w.builder->trash().count(), 2) << "events of the new folder arrive";
}

} // namespace BarContentBuilderTrashTestFile
