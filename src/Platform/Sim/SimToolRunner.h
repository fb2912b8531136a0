#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ToolRunner.h"

namespace Platform::Sim {

/// The simulated desktop's shortcuts tool and its user's shortcuts.
struct SimShortcuts {
    struct Shortcut {
        std::string name;
        std::optional<std::string> identifier;
        /// Running it ends with a non-zero status.
        bool fails = false;
        bool operator==(const Shortcut&) const = default;
    };
    enum class Mode { normal, failing, hanging };
    /// False: the desktop has no shortcuts tool at all.
    bool present = false;
    std::vector<Shortcut> list;
    /// A failing tool ends every run with status 1; a hanging one never ends by itself.
    Mode mode = Mode::normal;
    bool operator==(const SimShortcuts&) const = default;
};

/// Runs tools of the simulated world. The only tool there is the shortcuts tool, at
/// `toolPath`: "list --show-identifiers" prints "Name (identifier)" lines, "run [--] x" runs the
/// shortcut named or identified by x. Every other executable cannot be started.
class SimToolRunner final : public ToolRunner {
  public:
    static constexpr const char* toolPath = "/usr/bin/shortcuts";

    void setShortcuts(SimShortcuts shortcuts);
    SimShortcuts shortcuts() const;
    /// Every run asked for: the executable followed by its arguments.
    std::vector<std::vector<std::string>> runs() const;

    /// Answers at once; a hanging tool answers as killed at its time-out.
    ToolResult run(const std::string& executable, const std::vector<std::string>& arguments,
                   double timeoutSeconds) override;
    std::optional<std::string> shortcutsTool() const override;

  private:
    mutable std::mutex mutex_;
    SimShortcuts shortcuts_;
    std::vector<std::vector<std::string>> runs_;
};

} // namespace Platform::Sim
