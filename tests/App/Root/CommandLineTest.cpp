/*
 * Checks how the program reads its arguments, quotes a bad one back, names the command that starts
 * it and explains a missing display. The first tests call the `CommandLine` functions directly
 * over tables of rows; where a function needs the file system or an X server, the test passes a
 * lambda that answers from fixed data and records what was asked. The last test starts the built
 * program through `startWith`, which keeps one output stream and discards the other, and compares
 * the text and the exit status. That order shows both that the wording is right and that the real
 * entry point uses it.
 */
#include <gtest/gtest.h>

#include <map>
#include <sys/wait.h>

#include "App/Root/CommandLine.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace CommandLineTestFile {

using CommandLine::Request;
using Kind = CommandLine::Request::Kind;

TEST(CommandLine, ReadsTheOptionsAndRefusesAnythingElse) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        Request want;
    };
    // The rows fix an order of precedence: an unknown option beats help, help beats a command, and
    // among commands the last one wins while among unknown options the first is named.
    const Row rows[] = {
        {"none", {}, {Kind::run, std::nullopt, ""}},
        {"a command", {"--settings"}, {Kind::run, AppCommand::settings, ""}},
        {"the last command wins", {"--about", "--quit"}, {Kind::run, AppCommand::quit, ""}},
        {"help", {"--help"}, {Kind::help, std::nullopt, ""}},
        {"help, short", {"-h"}, {Kind::help, std::nullopt, ""}},
        {"help wins over a command", {"--settings", "--help"}, {Kind::help, AppCommand::settings, ""}},
        {"an unknown option", {"--verbose"}, {Kind::misuse, std::nullopt, "--verbose"}},
        {"an unknown option beside help", {"--help", "--verbose"}, {Kind::misuse, std::nullopt, "--verbose"}},
        {"the first unknown one is named", {"-x", "--y"}, {Kind::misuse, std::nullopt, "-x"}},
        {"a command without its dashes", {"settings"}, {Kind::misuse, std::nullopt, "settings"}},
        {"a bare dash pair", {"--"}, {Kind::misuse, std::nullopt, "--"}},
        {"case counts", {"--Settings"}, {Kind::misuse, std::nullopt, "--Settings"}},
        {"an empty argument", {""}, {Kind::misuse, std::nullopt, ""}},
    };
    for (const auto& r : rows) {
        const Request got = CommandLine::read(r.arguments);
        EXPECT_EQ(got.kind, r.want.kind) << r.name;
        // Misuse is judged by the option it names and the other kinds by their command. The
        // command is compared for help too, so `--settings --help` must still carry `settings`.
        if (r.want.kind == Kind::misuse) {
            EXPECT_EQ(got.unknown, r.want.unknown) << r.name;
        } else {
            EXPECT_EQ(got.command, r.want.command) << r.name;
        }
    }
    // The usage names every option it reads.
    const std::string usage = CommandLine::usage();
    EXPECT_EQ(usage.find("Usage: tavrelin "), 0u) << usage;
    for (const char* option : {"--settings", "--permissions", "--about", "--quit", "--help", "-h"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, ShowsAnArgumentEscapedAndCut) {
    struct Row {
        const char* name;
        std::string argument;
        std::string want;
    };
    const std::string sixtyFour(CommandLine::maxShownCharacters, 'a');
    const Row rows[] = {
        {"plain", "--verbose", "--verbose"},
        {"letters of any script", "--größe-大", "--größe-大"},
        {"an escape sequence", "\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"line breaks and tabs", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"a quote and a backslash", "say \"hi\" \\", "say \\\"hi\\\" \\\\"},
        {"delete", "a\x7f", "a\\x7f"},
        {"a C1 control, as UTF-8", "a\u009b31m", "a\\u009b31m"},
        {"a direction override", "evil\u202Etxt.exe", "evil\\u202etxt.exe"},
        {"a line separator", "a\u2028b", "a\\u2028b"},
        {"bytes that are not UTF-8", "a\xff\xc3(b", "a\\xff\\xc3(b"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short", "ab\xe4\xb8", "ab\\xe4\\xb8"},
        {"a NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"as long as is shown", sixtyFour, sixtyFour},
        {"longer", sixtyFour + "b", sixtyFour + "…"},
        {"an escape that would pass the end", std::string(CommandLine::maxShownCharacters - 2, 'a') + "\x1b",
         std::string(CommandLine::maxShownCharacters - 2, 'a') + "…"},
        {"a hundred kilobytes of escapes", std::string(100 * 1024, '\x1b'),
         [] {
             std::string out;
             // Each input byte is shown as four characters, so a quarter of the limit is the
             // number of whole escapes that fit. With a limit of 64 that would be 16, however long
             // the input is.
             for (std::size_t i = 0; i < CommandLine::maxShownCharacters / 4; ++i)
                 out += "\\x1b";
             return out + "…";
         }()},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CommandLine::shownArgument(r.argument), r.want) << r.name;
}

TEST(CommandLine, NamesTheCommandThatStartsThisVeryProgram) {
    struct Row {
        const char* name;
        // `own` is where the running program lies, empty when unknown, and `path` is the PATH to
        // search.
        std::string own, path;
        /// The executables there are, by the path asked for, and their canonical paths.
        std::map<std::string, std::string> files;
        std::string want;
    };
    const std::string home = "/home/ana/.local/bin/tavrelin";
    // The bare name is right only if the first match on the PATH resolves to this program; a
    // different copy found earlier means the full path is needed. A path the shell would split or
    // expand is put in single quotes, and a quote inside it becomes `'\''`: close, escaped quote,
    // reopen. In the row with relative folders the map would resolve each of them to this program,
    // so using one would wrongly give the bare name.
    const Row rows[] = {
        {"installed for everyone",
         "/usr/bin/tavrelin",
         "/usr/local/bin:/usr/bin",
         {{"/usr/bin/tavrelin", "/usr/bin/tavrelin"}},
         "tavrelin"},
        {"installed into the home folder, not yet on the PATH",
         home,
         "/usr/local/bin:/usr/bin:/bin",
         {},
         home},
        {"the PATH leads to it through a link",
         "/opt/tavrelin/tavrelin",
         "/home/ana/.local/bin:/usr/bin",
         {{home, "/opt/tavrelin/tavrelin"}},
         "tavrelin"},
        {"another copy comes first",
         home,
         "/usr/bin:/home/ana/.local/bin",
         {{"/usr/bin/tavrelin", "/usr/bin/tavrelin"}, {home, home}},
         home},
        {"folders that depend on the terminal's are passed over",
         "/work/build/tavrelin",
         ":.:build:/usr/bin",
         {{"/tavrelin", "/work/build/tavrelin"},
          {"./tavrelin", "/work/build/tavrelin"},
          {"build/tavrelin", "/work/build/tavrelin"}},
         "/work/build/tavrelin"},
        {"no PATH", home, "", {}, home},
        {"a folder with a space",
         "/home/ana/my apps/tavrelin",
         "/usr/bin",
         {},
         "'/home/ana/my apps/tavrelin'"},
        {"a folder with a quote", "/home/o'hara/tavrelin", "/usr/bin", {}, "'/home/o'\\''hara/tavrelin'"},
        {"a folder with a dollar", "/tmp/$HOME/tavrelin", "/usr/bin", {}, "'/tmp/$HOME/tavrelin'"},
        {"where it is, unknown", "", "/usr/bin", {{"/usr/bin/tavrelin", "/usr/bin/tavrelin"}}, "tavrelin"},
    };
    for (const auto& r : rows) {
        std::vector<std::string> asked;
        const auto canonical = [&](const std::string& file) {
            asked.push_back(file);
            const auto it = r.files.find(file);
            return it == r.files.end() ? std::string() : it->second;
        };
        EXPECT_EQ(CommandLine::startCommand(r.own, r.path, canonical), r.want) << r.name;
        // A relative folder such as `build` would be asked for as `build/tavrelin` and fail here.
        // An empty PATH entry could come out as `/tavrelin`, which passes, so the map's entry for
        // that path guards that case.
        for (const auto& file : asked)
            EXPECT_EQ(file.front(), '/') << r.name << ": asked for " << file;
    }
}

TEST(CommandLine, SaysWhenQtWouldFindNoDisplay) {
    struct Row {
        const char* name;
        CommandLine::DisplayEnvironment environment;
        /// None: a display is found, or none is needed.
        std::optional<std::string> missing;
    };
    const Row rows[] = {
        {"nothing set", {"", "", ""}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"an X server that answers", {"", ":5", ""}, std::nullopt},
        {"an X server that does not answer", {"", ":9", ""}, "no X server answers at DISPLAY=:9"},
        {"a Wayland session", {"", "", "wayland-0"}, std::nullopt},
        {"a Wayland session with a silent XWayland", {"", ":9", "wayland-0"}, std::nullopt},
        {"X11 named, nothing set", {"xcb", "", "wayland-0"}, "DISPLAY is not set"},
        {"X11 named, with options", {"xcb:foo=1", ":9", ""}, "no X server answers at DISPLAY=:9"},
        {"X11 named, answering", {"xcb", ":5", ""}, std::nullopt},
        {"drawn offscreen", {"offscreen", "", ""}, std::nullopt},
        {"X11, else offscreen", {"xcb;offscreen", "", ""}, std::nullopt},
        {"Wayland named: its compositor is Qt's to find", {"wayland", "", ""}, std::nullopt},
        {"into a frame buffer", {"linuxfb", "", ""}, std::nullopt},
    };
    // The list runs on across all rows, so its order can be checked at the end. Four rows reach
    // the server: the two plain X rows ask for :5 and :9, then the two `xcb` rows with a DISPLAY
    // ask for :9 and :5. The row with a Wayland session beside :9 must not ask.
    std::vector<std::string> asked;
    const auto answers = [&](const std::string& display) {
        asked.push_back(display);
        return display == ":5";
    };
    for (const auto& r : rows)
        EXPECT_EQ(CommandLine::missingDisplay(r.environment, answers), r.missing) << r.name;
    // The server is asked only where Qt would draw on it.
    EXPECT_EQ(asked, (std::vector<std::string>{":5", ":9", ":9", ":5"}));
    const std::string text = CommandLine::noDisplayText("DISPLAY is not set");
    EXPECT_NE(text.find("needs a display"), std::string::npos) << text;
    EXPECT_NE(text.find("DISPLAY is not set"), std::string::npos) << text;
    EXPECT_NE(text.find("TAVRELIN_DESKTOP=sim"), std::string::npos) << text;
}

namespace {

/// The program started with `arguments` over an environment with neither display nor Qt platform
/// (only `more`), and with one of its two outputs thrown away: whether the other said `text`, all
/// it said, and how it ended.
struct Answer {
    bool saidIt = false;
    std::string said;
    TestSupport::ChildEnd end;
};
Answer startWith(const std::vector<std::string>& arguments, bool keepStdout,
                 std::map<std::string, std::optional<std::string>> more, const std::string& text) {
    // The shell receives the program as `$0` and its arguments as `"$@"`, which keeps each
    // argument whole. `exec` replaces the shell, so the exit status read later is the program's
    // own. Text sent to the wrong stream is thrown away and so never found.
    std::vector<std::string> argv{
        "/bin/sh", "-c", keepStdout ? "exec \"$0\" \"$@\" 2>/dev/null" : "exec \"$0\" \"$@\" >/dev/null",
        TAVRELIN_APP_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::optional<std::string>> environment{
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt},
        {"TAVRELIN_DESKTOP", std::nullopt},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
        {"TAVRELIN_SIM_VIEW", std::nullopt}};
    // Entries in `more` replace the defaults above, so a row can set QT_QPA_PLATFORM again after
    // it was cleared.
    for (auto& [name, value] : more)
        environment[name] = std::move(value);
    TestSupport::ChildProcess app(argv, environment);
    // ASSERT cannot be used in a function that returns a value, so a failed start is recorded and
    // the function goes on.
    EXPECT_GT(app.pid(), 0);
    Answer answer;
    answer.saidIt = app.waitForOutput(text, 60).has_value();
    answer.end = app.end(60);
    // Read after the program has ended, so that it also holds what was said after the awaited
    // text.
    answer.said = app.output();
    return answer;
}

// Folds the three ways to end into one number that cannot be confused: an exit code is 0 or more,
// a signal is its number negated, so signal 9 gives -9, and -1000 is a timeout.
int exitStatus(const TestSupport::ChildEnd& end) {
    if (end.timedOut) return -1000;
    return WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -WTERMSIG(end.status);
}

} // namespace

// The program as a person types it: help and mistakes are answered at once, with no window system
// asked, and a start without a display says so and fails.
TEST(ProcessEntry, AnswersTheCommandLineAndAMissingDisplayBeforeAnyWindowSystemIsAsked) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool onStdout; ///< what it says on standard output, else on standard error
        std::map<std::string, std::optional<std::string>> environment;
        const char* said;
        int status;
    };
    // The expected status is 0 for help, 2 for misuse and 1 for a missing display. The offscreen
    // rows show that the arguments are answered even where the app could have started.
    const Row rows[] = {
        {"help", {"--help"}, true, {}, "Usage: tavrelin [--settings", 0},
        {"help, short, beside a command", {"--quit", "-h"}, true, {}, "Usage: tavrelin [--settings", 0},
        // With a display the whole app would start: help must not wait for it.
        {"help where Qt could draw",
         {"--help"},
         true,
         {{"QT_QPA_PLATFORM", "offscreen"}},
         "Usage: tavrelin",
         0},
        {"an unknown option", {"--verbose"}, false, {}, "unknown option \"--verbose\"\n\nUsage: tavrelin", 2},
        {"an unknown option that would act on the terminal",
         {"--\x1b]0;owned\x07\x1b[2J"},
         false,
         {},
         "unknown option \"--\\x1b]0;owned\\x07\\x1b[2J\"\n",
         2},
        {"an unknown option where Qt could draw",
         {"--settings", "--bogus"},
         false,
         {{"QT_QPA_PLATFORM", "offscreen"}},
         "unknown option \"--bogus\"",
         2},
        {"no display", {}, false, {}, "needs a display to show its bars on, and found none", 1},
        {"no display, with a command", {"--settings"}, false, {}, "TAVRELIN_DESKTOP=sim", 1},
        {"a display no X server answers at",
         {},
         false,
         {{"DISPLAY", ":59999"}},
         "no X server answers at DISPLAY=:59999",
         1},
    };
    for (const auto& r : rows) {
        // Names the row in every failure below, including the one that `startWith` can report.
        SCOPED_TRACE(r.name);
        const Answer answer = startWith(r.arguments, r.onStdout, r.environment, r.said);
        EXPECT_TRUE(answer.saidIt) << answer.said;
        EXPECT_EQ(exitStatus(answer.end), r.status) << answer.said;
    }
}

} // namespace CommandLineTestFile
