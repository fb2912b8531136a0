#pragma once
#include <functional>
#include <memory>

#include <QProcessEnvironment>

class AppDelegate;

namespace ProcessEntry {

/// While it lives, an end of the process by `exit()` from anywhere runs `flush` first: Qt's xcb
/// plugin ends the process that way, from inside the event loop, when the X connection breaks.
/// One at a time.
class FlushAtExit {
  public:
    explicit FlushAtExit(std::function<void()> flush);
    ~FlushAtExit();
    FlushAtExit(const FlushAtExit&) = delete;
    FlushAtExit& operator=(const FlushAtExit&) = delete;
};

/// Starts the application and runs its event loop until it quits; returns the exit code.
int run(int argc, char** argv);

/// True when the environment names a test session ("TAVRELIN_TEST_CONFIGURATION_FILE_PATH" or
/// "TAVRELIN_TEST_SESSION_IDENTIFIER"): the process then runs its loop with nothing of the system.
bool isTestSession(const QProcessEnvironment& env);

/// The delegate the process runs with, over the desktop the environment chooses; none in a test
/// session. Needs the Qt application object.
std::unique_ptr<AppDelegate> makeDelegate(const QProcessEnvironment& env);

} // namespace ProcessEntry
