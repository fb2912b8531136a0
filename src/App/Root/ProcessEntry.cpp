#include "App/Root/ProcessEntry.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <atomic>
#include <cstdlib>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Posix/TerminationSignals.h"

Q_DECLARE_LOGGING_CATEGORY(lcRoot)

namespace ProcessEntry {

namespace {
std::atomic<std::function<void()>*> exitFlush{nullptr};

void runExitFlush() {
    std::unique_ptr<std::function<void()>> flush(exitFlush.exchange(nullptr));
    if (flush && *flush) (*flush)();
}
} // namespace

FlushAtExit::FlushAtExit(std::function<void()> flush) {
    static const bool registered = std::atexit(runExitFlush) == 0;
    (void)registered;
    delete exitFlush.exchange(new std::function<void()>(std::move(flush)));
}

FlushAtExit::~FlushAtExit() {
    delete exitFlush.exchange(nullptr);
}

bool isTestSession(const QProcessEnvironment& env) {
    return env.contains("TAVRELIN_TEST_CONFIGURATION_FILE_PATH") ||
           env.contains("TAVRELIN_TEST_SESSION_IDENTIFIER");
}

std::unique_ptr<AppDelegate> makeDelegate(const QProcessEnvironment& env) {
    if (isTestSession(env)) return nullptr;
    return std::make_unique<AppDelegate>(
        std::make_unique<CompositionRoot>(CompositionRoot::optionsFromEnvironment(env)));
}

int run(int argc, char** argv) {
    // Before anything else: a termination asked for while the app starts waits for its loop, so
    // that it cannot end the process with the settings half-read or half-written.
    Platform::TerminationSignals termination;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrelin");
    QApplication::setOrganizationDomain("tavrelin.com");
    // An accessory: no main window, and closing the last of its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<AppDelegate> delegate = makeDelegate(env);
    const FlushAtExit flushOnExit([&delegate] {
        if (delegate) delegate->root().defaults().flush();
    });

    // Asked to stop by the system or the terminal: settings reach the disk first, whatever the
    // teardown then meets, and the loop ends so the rest tears down in order.
    termination.listen([&delegate](int signal) {
        if (delegate) delegate->root().defaults().flush();
        qCInfo(lcRoot, "Asked to stop by signal %d; the settings are saved", signal);
        QCoreApplication::quit();
    });
    const bool showWorld = env.value("TAVRELIN_SIM_VIEW") == "1";
    if (delegate)
        QTimer::singleShot(0,
                           [d = delegate.get(), showWorld] { d->applicationDidFinishLaunching(showWorld); });
    const int code = QApplication::exec();
    // Settings changed in the last turns may still be on their way to the disk.
    if (delegate) delegate->root().defaults().flush();
    delegate.reset();
    return code;
}

} // namespace ProcessEntry
