/*
 * Builds the argument lists for the shortcuts tool and runs it through the given runner.
 */
#include "Engine/Actions/ShortcutsCLI.h"

namespace ShortcutsCLI {

Platform::ToolResult run(Platform::ToolRunner& runner, const std::vector<std::string>& arguments,
                         double timeout) {
    const auto tool = runner.shortcutsTool();
    if (!tool) return {};
    auto result = runner.run(*tool, arguments, timeout);
    // Partial output of a run that timed out is dropped, so callers see only status -1 and the
    // time-out flag.
    if (result.timedOut) return Platform::ToolResult{-1, {}, true};
    return result;
}

std::vector<std::string> runArguments(const ShortcutEntry::AppleShortcut& shortcut) {
    // An identifier that is present but empty counts as unknown.
    const std::string& which =
        shortcut.identifier && !shortcut.identifier->empty() ? *shortcut.identifier : shortcut.name;
    return {"run", "--", which};
}

std::vector<std::string> listArguments() {
    return {"list", "--show-identifiers"};
}

} // namespace ShortcutsCLI
