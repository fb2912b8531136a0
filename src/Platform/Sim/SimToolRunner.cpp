/*
 * Imitates a command-line shortcuts tool without starting a process. run() logs the call, then
 * picks its result from the configured shortcuts_ and the arguments. One mutex guards both the
 * configuration and the log, and the getters return copies, so callers may keep them while other
 * threads go on.
 */
#include "Platform/Sim/SimToolRunner.h"

namespace Platform::Sim {

void SimToolRunner::setShortcuts(SimShortcuts shortcuts) {
    std::lock_guard lock(mutex_);
    shortcuts_ = std::move(shortcuts);
}

SimShortcuts SimToolRunner::shortcuts() const {
    std::lock_guard lock(mutex_);
    return shortcuts_;
}

std::vector<std::vector<std::string>> SimToolRunner::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

std::optional<std::string> SimToolRunner::shortcutsTool() const {
    std::lock_guard lock(mutex_);
    if (!shortcuts_.present) return std::nullopt;
    return std::string(toolPath);
}

ToolResult SimToolRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                              double) {
    // Held to the end, so setShortcuts() cannot change the list halfway through a run.
    std::lock_guard lock(mutex_);
    std::vector<std::string> call{executable};
    call.insert(call.end(), arguments.begin(), arguments.end());
    // Logged before any check, so calls to other executables and failed ones appear in runs() as
    // well.
    runs_.push_back(call);
    if (!shortcuts_.present || executable != toolPath) return {-1, "", false};
    // Returns at once instead of waiting; only the last field sets this apart from an absent tool.
    if (shortcuts_.mode == SimShortcuts::Mode::hanging) return {-1, "", true};
    if (shortcuts_.mode == SimShortcuts::Mode::failing) return {1, "", false};

    if (arguments.size() == 2 && arguments[0] == "list" && arguments[1] == "--show-identifiers") {
        std::string out;
        // A shortcut "Tea" with identifier "A1" prints as "Tea (A1)", one without prints as "Tea".
        for (const auto& s : shortcuts_.list)
            out += s.name + (s.identifier ? " (" + *s.identifier + ")" : std::string()) + "\n";
        return {0, out, false};
    }
    if (arguments.size() == 1 && arguments[0] == "list") {
        std::string out;
        for (const auto& s : shortcuts_.list)
            out += s.name + "\n";
        return {0, out, false};
    }
    // "run x" or "run -- x": after "--" a leading "-" is part of the name, before it an option.
    if (!arguments.empty() && arguments[0] == "run") {
        std::string target;
        // "run -- -x" looks for a shortcut named "-x", while "run -x" ends in 64.
        if (arguments.size() == 3 && arguments[1] == "--")
            target = arguments[2];
        else if (arguments.size() == 2 && !arguments[1].starts_with("-"))
            target = arguments[1];
        else
            return {64, "", false}; // a usage error, as command-line tools report one
        // The first entry matching by name or identifier decides, so a later duplicate is not
        // reached.
        for (const auto& s : shortcuts_.list)
            if (s.name == target || (s.identifier && *s.identifier == target))
                return {s.fails ? 1 : 0, "", false};
        return {1, "", false};
    }
    return {64, "", false};
}

} // namespace Platform::Sim
