/*
 * Runs a table of launch, open and close sequences through BarLifecycle and compares the exact
 * start and stop calls it makes on a recording double, along with its final state. Each row gets a
 * fresh recorder and a fresh lifecycle, so no row can influence the next.
 */
#include "App/BarLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarLifecycleTestFile {

namespace {

// Keeps the calls in order, so a redundant start or stop fails the comparison just as a missing
// one does.
struct RecordingBars final : BarsControlling {
    std::vector<std::string> calls;
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
};

} // namespace

TEST(BarLifecycle, BarsRunExactlyWhileSetupIsNotOpen) {
    struct Row {
        const char* name;
        bool setupCompleted;
        std::vector<std::string> steps; // "open" / "close" after launch
        std::vector<std::string> calls;
        bool running;
    };
    const std::vector<Row> rows = {
        {"completed setup starts the bars", true, {}, {"start"}, true},
        {"first launch keeps them stopped", false, {}, {"stop"}, false},
        {"first launch starts them when Setup closes", false, {"close"}, {"stop", "start"}, true},
        {"Setup opened later stops them", true, {"open"}, {"start", "stop"}, false},
        {"and they start again on close", true, {"open", "close"}, {"start", "stop", "start"}, true},
        {"a second open while stopped stops nothing", true, {"open", "open"}, {"start", "stop"}, false},
        {"a close while running starts nothing", true, {"close"}, {"start"}, true},
    };
    for (const auto& row : rows) {
        RecordingBars bars;
        BarLifecycle lifecycle(bars);
        lifecycle.launched(row.setupCompleted);
        // Steps are matched by their exact text; any other word drives nothing.
        for (const auto& step : row.steps) {
            if (step == "open") lifecycle.setupWillOpen();
            if (step == "close") lifecycle.setupDidClose();
        }
        EXPECT_EQ(bars.calls, row.calls) << row.name;
        EXPECT_EQ(lifecycle.isRunning(), row.running) << row.name;
        // In every row the bars run exactly when Setup is closed, so one expected flag checks both
        // answers.
        EXPECT_EQ(lifecycle.setupIsOpen(), !row.running) << row.name;
    }
}

} // namespace BarLifecycleTestFile
