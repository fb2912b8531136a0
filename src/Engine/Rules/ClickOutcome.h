#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// The record of one executed click action; the window activator keeps it alive until the
/// follow-ups of a raise have run.
struct ClickOutcome {
    /// "raise", "minimize", "sendBack", "restore", "activateOnly" or "nothing".
    std::string action;
    int32_t pid = 0;
    /// The windows acted on.
    std::vector<uint32_t> windows;
    std::vector<std::string> notes;
    std::string activation = "not needed";

    ClickOutcome(std::string action, int32_t pid, std::vector<uint32_t> windows)
        : action(std::move(action)), pid(pid), windows(std::move(windows)) {}
};
