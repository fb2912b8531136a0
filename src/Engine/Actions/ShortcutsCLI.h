#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Model/ShortcutEntry.h"
#include "Platform/ToolRunner.h"

/// The one way the system runs the desktop's shortcuts tool: an argument vector (never a shell
/// string), a time-out, and the output read while the tool runs. Blocks: call it off the main thread.
namespace ShortcutsCLI {

/// Long enough for a shortcut that asks the user something.
inline constexpr double runTimeout = 120;
inline constexpr double listTimeout = 20;

/// Runs the tool with `arguments`; status -1 and no output when the desktop has no such tool or it
/// could not be started, and when it overran `timeout`.
Platform::ToolResult run(Platform::ToolRunner& runner, const std::vector<std::string>& arguments,
                         double timeout);

/// The arguments that run a shortcut: by its identifier when known, else by its name. The name or
/// identifier follows "--", so one that starts with "-" is never taken for an option.
std::vector<std::string> runArguments(const ShortcutEntry::AppleShortcut& shortcut);

/// The arguments that list the user's shortcuts with their identifiers.
std::vector<std::string> listArguments();

} // namespace ShortcutsCLI
