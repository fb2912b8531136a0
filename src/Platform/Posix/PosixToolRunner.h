#pragma once
#include "Platform/ToolRunner.h"

namespace Platform::Posix {

/// Starts tools with `posix_spawn` in a process group of their own, reads their output through a
/// pipe while they run, and kills the whole group when the time-out passes.
class PosixToolRunner final : public ToolRunner {
  public:
    ToolResult run(const std::string& executable, const std::vector<std::string>& arguments,
                   double timeoutSeconds) override;
    /// From the locations table; none where the table names no tool.
    std::optional<std::string> shortcutsTool() const override;
};

} // namespace Platform::Posix
