/*
 * Translates commands to names and back through one table, so the two directions agree, and picks
 * a command out of a start's arguments.
 */
#include "App/AppCommand.h"

#include <array>
#include <utility>

namespace AppCommands {

namespace {

constexpr std::array<std::pair<AppCommand, const char*>, 4> names{{
    {AppCommand::settings, "settings"},
    {AppCommand::permissions, "permissions"},
    {AppCommand::about, "about"},
    {AppCommand::quit, "quit"},
}};

} // namespace

std::string name(AppCommand command) {
    for (const auto& [c, n] : names)
        if (c == command) return n;
    return {};
}

std::optional<AppCommand> fromName(std::string_view text) {
    for (const auto& [c, n] : names)
        if (text == n) return c;
    return std::nullopt;
}

std::optional<AppCommand> fromArguments(const std::vector<std::string>& arguments,
                                        std::vector<std::string>* unknown) {
    std::optional<AppCommand> chosen;
    for (const auto& argument : arguments) {
        std::optional<AppCommand> command;
        // The length test keeps a bare "--" from being looked up as an empty name; like other text
        // without a command, it goes to `unknown`.
        if (argument.size() > 2 && argument.starts_with("--"))
            command = fromName(std::string_view(argument).substr(2));
        // A later command overwrites an earlier one: "--about --quit" gives quit.
        if (command)
            chosen = command;
        else if (unknown)
            unknown->push_back(argument);
    }
    return chosen;
}

} // namespace AppCommands
