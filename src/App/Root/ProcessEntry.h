#pragma once
#include <functional>
#include <memory>
#include <optional>

#include <QIcon>
#include <QProcessEnvironment>

#include "App/DesktopNeededWindow.h"

class AppDelegate;

namespace ProcessEntry {

/// The status the process ends with when some change to the settings could not be saved (an
/// input/output error, EX_IOERR of sysexits.h).
inline constexpr int settingsNotSavedStatus = 74;

/// The session bus name the running instance owns, and where it answers.
inline constexpr const char* busName = "com.tavrelin.app";
inline constexpr const char* busPath = "/com/tavrelin/app";

/// While it lives, an end of the process by `exit()` from anywhere runs `flush` first: Qt's xcb
/// plugin ends the process that way, from inside the event loop, when the X connection breaks.
/// Once `flush` returns the process ends with exit()'s status, waiting for nothing else. One at a time.
class FlushAtExit {
  public:
    explicit FlushAtExit(std::function<void()> flush);
    ~FlushAtExit();
    FlushAtExit(const FlushAtExit&) = delete;
    FlushAtExit& operator=(const FlushAtExit&) = delete;
};

/// The icon of our windows, which window managers, taskbars and switchers show: the app's own
/// picture at 32, 64 and 128 pixels. Nothing larger: every window carries it to the X server, and
/// the process keeps it for as long as it runs.
QIcon windowIcon();

/// Starts the application and runs its event loop until it quits; returns the exit code. `--help`
/// prints the usage and returns 0, an unknown option prints it on standard error and returns 2, and
/// with no display to draw on the process says so and returns 1, all before any window system is
/// asked. A start while another instance runs in the session hands it its command ("--settings")
/// and returns 0; when the owner of the name does not answer, it says so and returns 1; a
/// termination signal while it waits for the answer ends the wait at once and returns 0. A stop
/// (Quit, or a termination signal) that could not save every change to the settings says so and
/// returns `settingsNotSavedStatus`.
int run(int argc, char** argv);

/// True when the environment names a test session ("TAVRELIN_TEST_CONFIGURATION_FILE_PATH" or
/// "TAVRELIN_TEST_SESSION_IDENTIFIER"): the process then runs its loop with nothing of the system.
bool isTestSession(const QProcessEnvironment& env);

/// The delegate the process runs with, over the desktop the environment chooses; none in a test
/// session, and none when that desktop cannot be used, with the reason in `problem`. Needs the Qt
/// application object.
std::unique_ptr<AppDelegate> makeDelegate(const QProcessEnvironment& env,
                                          std::optional<DesktopProblem>* problem = nullptr);

} // namespace ProcessEntry
