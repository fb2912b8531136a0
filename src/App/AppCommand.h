#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A command of the status menu that a start of the app can ask for, as our desktop entry's
/// actions do ("tavrelin --settings"): the running instance performs it.
enum class AppCommand { settings, permissions, about, quit };

namespace AppCommands {

/// The command's action name ("settings"): the bus action and, after "--", the argument.
std::string name(AppCommand command);
std::optional<AppCommand> fromName(std::string_view name);

/// The command a start's arguments (without the program's name) ask for, the last one winning;
/// none without one. Arguments that name no command are listed in `unknown`.
std::optional<AppCommand> fromArguments(const std::vector<std::string>& arguments,
                                        std::vector<std::string>* unknown = nullptr);

} // namespace AppCommands
