#include <gtest/gtest.h>

#include <map>

#include "Engine/Sensing/AppProcessWatcher.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppProcessWatcherTestFile {

namespace {

/// Processes whose exits the test decides; exits are reported at once, as a source on the main queue would.
struct FakeProcesses {
    struct Handle final : Platform::ProcessExitHandle {
        std::function<void()> onExit;
        void cancel() override { onExit = nullptr; }
    };

    std::vector<WatchedProcessInfo> listed;
    std::set<int32_t> alive;
    std::multimap<int32_t, std::shared_ptr<Handle>> handles;
    int subscriptions = 0;

    void run(int32_t pid, const char* bundleID, bool regular = true) {
        listed.push_back({pid, bundleID ? std::optional<std::string>(bundleID) : std::nullopt, regular});
        alive.insert(pid);
    }
    /// The process ends; the workspace may go on listing it for a while.
    void exit(int32_t pid, bool stillListed = false) {
        alive.erase(pid);
        if (!stillListed) unlist(pid);
        auto [from, to] = handles.equal_range(pid);
        std::vector<std::shared_ptr<Handle>> hs;
        for (auto it = from; it != to; ++it)
            hs.push_back(it->second);
        handles.erase(pid);
        for (auto& h : hs)
            if (auto f = std::move(h->onExit)) f();
    }
    void unlist(int32_t pid) {
        std::erase_if(listed, [pid](const WatchedProcessInfo& i) { return i.pid == pid; });
    }

    AppProcessWatcher::ProcessList list() {
        return [this] { return listed; };
    }
    AppProcessWatcher::SourceMaker source() {
        return [this](int32_t pid,
                      std::function<void()> onExit) -> std::shared_ptr<Platform::ProcessExitHandle> {
            ++subscriptions;
            if (!alive.count(pid)) return nullptr;
            auto h = std::make_shared<Handle>();
            h->onExit = std::move(onExit);
            handles.emplace(pid, h);
            return h;
        };
    }
};

struct Fixture {
    FakeProcesses procs;
    std::vector<std::string> closed;
    AppProcessWatcher watcher{std::string("com.tavrelin.app"), procs.list(), procs.source()};
    Fixture() {
        watcher.onAppClosed = [this](const std::string& b) { closed.push_back(b); };
    }
};

using Ids = std::set<std::string>;

} // namespace

TEST(AppProcessWatcher, AppWithTwoProcessesClosesWhenTheSecondExits) {
    Fixture f;
    f.procs.run(10, "com.example.editor");
    f.procs.run(11, "com.example.editor");
    f.watcher.start();
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.editor"});
    f.procs.exit(10);
    EXPECT_TRUE(f.closed.empty());
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.editor"});
    f.procs.exit(11);
    EXPECT_EQ(f.closed, std::vector<std::string>{"com.example.editor"});
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{});
}

TEST(AppProcessWatcher, OnlyRegularAppsOfOthersAreTracked) {
    Fixture f;
    f.procs.run(1, "com.tavrelin.app");
    f.procs.run(2, nullptr);
    f.procs.run(3, "");
    f.procs.run(4, "com.example.agent", false);
    f.procs.run(5, "com.example.mail");
    f.watcher.start();
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.mail"});
    EXPECT_EQ(f.procs.subscriptions, 1);
    for (int32_t pid : {1, 2, 3, 4})
        f.procs.exit(pid);
    EXPECT_TRUE(f.closed.empty());
}

TEST(AppProcessWatcher, LaunchOfAProcessAlreadyGoneClosesAtOnceUnlessAnotherRuns) {
    Fixture f;
    f.watcher.start();
    f.watcher.launched({20, std::string("com.example.quick"), true}); // not alive: it already quit
    EXPECT_EQ(f.closed, std::vector<std::string>{"com.example.quick"});

    f.procs.run(21, "com.example.editor");
    f.watcher.launched({21, std::string("com.example.editor"), true});
    f.watcher.launched({22, std::string("com.example.editor"), true}); // gone, but 21 still runs
    EXPECT_EQ(f.closed, std::vector<std::string>{"com.example.quick"});
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.editor"});
}

TEST(AppProcessWatcher, ExitedPidStillListedIsNotResubscribedAndIsForgottenWhenUnlisted) {
    Fixture f;
    f.procs.run(30, "com.example.a");
    f.watcher.start();
    f.procs.exit(30, /*stillListed*/ true);
    EXPECT_EQ(f.closed, std::vector<std::string>{"com.example.a"});
    const int subscriptions = f.procs.subscriptions;
    f.watcher.reconcile();
    f.watcher.reconcile();
    EXPECT_EQ(f.procs.subscriptions, subscriptions);

    // The workspace lets go of it; a new process with the same pid is tracked again.
    f.procs.unlist(30);
    f.watcher.reconcile();
    f.procs.run(30, "com.example.b");
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.b"});
}

TEST(AppProcessWatcher, ReusedPidIsNotConfusedWithTheOldProcess) {
    Fixture f;
    f.procs.run(40, "com.example.old");
    f.watcher.start();
    f.procs.exit(40, /*stillListed*/ true);
    // A launch notification for a pid known as exited belongs to a new process.
    f.procs.listed.clear();
    f.procs.run(40, "com.example.new");
    f.watcher.launched({40, std::string("com.example.new"), true});
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.new"});

    // The pid is reused before the old process's exit arrives: the old app has gone, the new one runs,
    // and the late exit of the old process does not untrack the new one.
    auto lateExit = f.procs.handles.find(40)->second;
    auto oldCallback = lateExit->onExit;
    f.procs.handles.clear();
    f.procs.listed.clear();
    f.procs.run(40, "com.example.third");
    f.watcher.launched({40, std::string("com.example.third"), true});
    EXPECT_EQ(f.closed, (std::vector<std::string>{"com.example.old", "com.example.new"}));
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.third"});
    oldCallback();
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.third"});
    EXPECT_EQ(f.closed.size(), 2u);
}

TEST(AppProcessWatcher, NothingHappensBeforeStartOrAfterStop) {
    Fixture f;
    f.procs.run(50, "com.example.a");
    f.watcher.reconcile();
    f.watcher.launched({50, std::string("com.example.a"), true});
    EXPECT_EQ(f.procs.subscriptions, 0);
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{});

    f.watcher.start();
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.a"});
    auto handle = f.procs.handles.find(50)->second;
    auto callback = handle->onExit;
    f.watcher.stop();
    EXPECT_FALSE(handle->onExit); // cancelled
    callback();                   // an exit already on its way finds nothing tracked
    EXPECT_TRUE(f.closed.empty());
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{});

    // A later start takes a fresh inventory.
    f.watcher.start();
    EXPECT_EQ(f.watcher.runningBundleIDs(), Ids{"com.example.a"});
}

TEST(AppProcessWatcher, ExitAfterTheWatcherIsGoneCallsNothing) {
    FakeProcesses procs;
    procs.run(60, "com.example.a");
    std::function<void()> callback;
    int closed = 0;
    {
        AppProcessWatcher watcher(std::nullopt, procs.list(), procs.source());
        watcher.onAppClosed = [&closed](const std::string&) { ++closed; };
        watcher.start();
        callback = procs.handles.find(60)->second->onExit;
        EXPECT_TRUE(callback);
    }
    EXPECT_FALSE(procs.handles.find(60)->second->onExit); // destroying the watcher cancelled it
    callback(); // an exit already queued must not reach the destroyed watcher (ASan checks the memory)
    EXPECT_EQ(closed, 0);
}

} // namespace AppProcessWatcherTestFile
