/*
 * Checks how command-line arguments turn into an optional AppCommand: each table row gives the
 * arguments, the command wanted and the arguments wanted back as unknown, and a last loop sends
 * the four commands to their names and back.
 */
#include <gtest/gtest.h>

#include "App/AppCommand.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppCommandTestFile {

TEST(AppCommands, ArgumentsNameTheStatusMenusCommands) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<AppCommand> want;
        std::vector<std::string> unknown;
    };
    const Row rows[] = {
        {"none", {}, std::nullopt, {}},
        {"settings", {"--settings"}, AppCommand::settings, {}},
        {"permissions", {"--permissions"}, AppCommand::permissions, {}},
        {"about", {"--about"}, AppCommand::about, {}},
        {"quit", {"--quit"}, AppCommand::quit, {}},
        {"the last one wins", {"--about", "--quit"}, AppCommand::quit, {}},
        {"unknown ones are listed",
         {"--verbose", "settings", "--settings"},
         AppCommand::settings,
         {"--verbose", "settings"}},
        {"a bare dash pair", {"--"}, std::nullopt, {"--"}},
        {"case counts", {"--Settings"}, std::nullopt, {"--Settings"}},
    };
    for (const auto& r : rows) {
        std::vector<std::string> unknown;
        // The list is declared inside the loop, so it holds this row's leftovers alone. For
        // --verbose settings --settings it must be the first two, in that order: a name without
        // its dashes is no command.
        EXPECT_EQ(AppCommands::fromArguments(r.arguments, &unknown), r.want) << r.name;
        EXPECT_EQ(unknown, r.unknown) << r.name;
    }
    for (AppCommand c : {AppCommand::settings, AppCommand::permissions, AppCommand::about, AppCommand::quit})
        EXPECT_EQ(AppCommands::fromName(AppCommands::name(c)), c);
}

} // namespace AppCommandTestFile
