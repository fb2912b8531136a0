#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// How a tool's run ended.
struct ToolResult {
    /// The exit status; -1 when the tool could not be started or did not exit by itself.
    int status = -1;
    /// Everything the tool wrote to its standard output.
    std::string output;
    /// The tool overran its time-out and was killed.
    bool timedOut = false;
    bool operator==(const ToolResult&) const = default;
};

/// Runs command-line tools. The arguments reach the tool exactly as given, one by one: there is
/// no shell, so nothing in them is ever interpreted. Blocks until the tool ends; call it off the
/// main thread. Safe from any thread.
class ToolRunner {
  public:
    virtual ~ToolRunner() = default;
    /// Runs `executable` (an absolute path) with `arguments`, its standard error discarded and its
    /// standard output read while it runs, so a large output cannot stall it. A tool still running
    /// after `timeoutSeconds` is killed.
    virtual ToolResult run(const std::string& executable, const std::vector<std::string>& arguments,
                           double timeoutSeconds) = 0;
    /// Where the desktop's shortcuts tool is; none where the desktop has none.
    virtual std::optional<std::string> shortcutsTool() const = 0;
};

} // namespace Platform
