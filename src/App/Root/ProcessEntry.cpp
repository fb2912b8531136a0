#include "App/Root/ProcessEntry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "App/AppCommand.h"
#include "App/AppDelegate.h"
#include "App/AppLog.h"
#include "App/Root/CommandLine.h"
#include "App/Root/CompositionRoot.h"
#include "Engine/Icons/IconImage.h"
#include "Platform/Posix/TerminationSignals.h"
#include "Platform/Qt/QtSingleInstance.h"
#include "Platform/Support/OwnAppIcon.h"
#ifdef TAVRELIN_HAVE_X11
#include "Platform/X11/X11Desktop.h"
#endif

namespace ProcessEntry {

namespace {

std::atomic<std::function<void()>*> exitFlush{nullptr};

/// How long a stop waits for the work that runs off the main thread.
constexpr double backgroundStopWait = 0.25;

void runExitFlush(int status, void*) {
    std::unique_ptr<std::function<void()>> flush(exitFlush.exchange(nullptr));
    if (!flush || !*flush) return;
    (*flush)();
    // The settings are on disk, and nothing else is worth waiting for: the rest of the exit would
    // wait for the thread pools' work in hand (a folder read, a tool run) before the process ends.
    std::fflush(nullptr);
    std::_Exit(status);
}

/// The window that says what this desktop lacks, until the person closes it. Platforms that show
/// no window to anyone get the log line alone.
int explainDesktop(const DesktopProblem& problem, Platform::QtSingleInstance& instance,
                   Platform::TerminationSignals& termination) {
    qCWarning(lcApp).noquote() << QString::fromStdString(DesktopNeededText::logText(problem));
    const QString qpa = QGuiApplication::platformName();
    if (qpa == "offscreen" || qpa == "minimal") return 1;
    DesktopNeededWindow window(problem, windowIcon().pixmap(128));
    window.onClose = [] { QCoreApplication::exit(1); };
    termination.listen([](int) { QCoreApplication::exit(1); });
    // A later start (from the launcher again) brings the explanation forward; its Quit closes it.
    instance.onAction = [&window](const std::string& action) {
        if (action == AppCommands::name(AppCommand::quit)) return (void)window.close();
        window.show();
        window.raise();
        window.activateWindow();
    };
    window.show();
    return QApplication::exec();
}

/// A start that found the name taken and was not answered: nothing was handed over and nothing
/// runs, which the person hears on standard error and, where a window can be shown, in an alert
/// that a termination (a logout's) closes as OK does.
int sayNoAnswer(const Platform::QtSingleInstance& instance, Platform::TerminationSignals& termination) {
    const auto owner = instance.ownerProcess();
    std::string text = "Tavrelin cannot start: another instance holds its name ";
    text += busName;
    text += " on the session bus";
    if (owner) text += " (process " + std::to_string(*owner) + ")";
    text += " and does not answer. End that process, then start Tavrelin again.";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    const QString qpa = QGuiApplication::platformName();
    if (qpa != "offscreen" && qpa != "minimal") {
        QMessageBox alert(QMessageBox::Critical, "Tavrelin", QString::fromStdString(text), QMessageBox::Ok);
        termination.listen([&alert](int) { alert.done(QMessageBox::Ok); });
        alert.exec();
    }
    return 1;
}

/// A start that found Tavrelin running in the session: hands it `command` (none: only started
/// again) and ends; the status to end with.
int handOver(Platform::QtSingleInstance& instance, const std::optional<AppCommand>& command,
             Platform::TerminationSignals& termination) {
    const std::string action = command ? AppCommands::name(*command) : std::string();
    int stoppedBy = 0;
    termination.listen([&instance, &stoppedBy](int signal) {
        stoppedBy = signal;
        instance.interruptHandOver();
    });
    switch (instance.handOver(action)) {
    case Platform::QtSingleInstance::HandOver::noAnswer:
        return sayNoAnswer(instance, termination);
    case Platform::QtSingleInstance::HandOver::interrupted:
        // As a running app asked to stop ends: at once, and without a failure of its own.
        qCInfo(lcApp).noquote() << "Asked to stop by signal" << stoppedBy
                                << "while waiting for the running Tavrelin to answer";
        return 0;
    case Platform::QtSingleInstance::HandOver::answered:
        break;
    }
    qCInfo(lcApp).noquote() << "Tavrelin already runs in this session"
                            << (action.empty() ? QString()
                                               : "and was asked for " + QString::fromStdString(action));
    return 0;
}

/// Answers on the terminal a command line that asks for no start (help, or a mistake): the status
/// to end with; none when it asks to start.
std::optional<int> answerCommandLine(const CommandLine::Request& request) {
    switch (request.kind) {
    case CommandLine::Request::Kind::help:
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    case CommandLine::Request::Kind::misuse:
        // Shown escaped and cut: whatever was typed (or pasted) must not act on the terminal.
        std::fprintf(stderr, "tavrelin: unknown option \"%s\"\n\n%s",
                     CommandLine::shownArgument(request.unknown).c_str(), CommandLine::usage().c_str());
        return CommandLine::misuseStatus;
    case CommandLine::Request::Kind::run:
        break;
    }
    return std::nullopt;
}

/// Why Qt would find no display in this process's environment; none when it will.
std::optional<std::string> displayMissingHere() {
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    const CommandLine::DisplayEnvironment environment{variable("QT_QPA_PLATFORM"), variable("DISPLAY"),
                                                      variable("WAYLAND_DISPLAY")};
    return CommandLine::missingDisplay(environment, [](const std::string& display) {
#ifdef TAVRELIN_HAVE_X11
        return Platform::X11::X11Desktop::probe(display, nullptr);
#else
        // Without the X11 desktop there is nothing to ask the server with; Qt finds out.
        (void)display;
        return true;
#endif
    });
}

/// Logs how the stop went for the settings: the status to end with, a failure when some change
/// could not be saved.
int reportStop(const std::string& how, const std::optional<std::string>& unsaved, int status) {
    if (!unsaved) {
        qCInfo(lcApp).noquote() << QString::fromStdString(how) + "; the settings are saved";
        return status;
    }
    qCWarning(lcApp).noquote() << QString::fromStdString(how) + "; the settings could not all be saved: " +
                                      QString::fromStdString(*unsaved);
    return status == 0 ? settingsNotSavedStatus : status;
}

/// The end of a run whose loop ended with `code`: the settings go to the disk, then everything is
/// taken apart. Work in hand off the main thread (a folder read, an icon drawn from a huge file) is of
/// no use any more: it gets a moment to end; else the process ends at once, the settings on disk,
/// rather than wait for it or take apart what it still uses. The status to end with.
int finish(std::unique_ptr<AppDelegate>& delegate, int code) {
    // Settings changed in the last turns may still be on their way to the disk.
    const auto unsaved = delegate->root().defaults().flush();
    // A stop by signal has said how it went; a quit says it here.
    const int status = code == 0 && unsaved ? reportStop("Quitting", unsaved, code) : code;
    if (!delegate->root().runLoop().stopBackground(backgroundStopWait)) {
        qCInfo(lcApp) << "Ending without the work in hand off the main thread";
        std::fflush(nullptr);
        std::_Exit(status);
    }
    delegate.reset();
    return status;
}

} // namespace

FlushAtExit::FlushAtExit(std::function<void()> flush) {
    // on_exit rather than atexit: the handler ends the process with the status exit() was given.
    static const bool registered = ::on_exit(runExitFlush, nullptr) == 0;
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

std::unique_ptr<AppDelegate> makeDelegate(const QProcessEnvironment& env,
                                          std::optional<DesktopProblem>* problem) {
    if (isTestSession(env)) return nullptr;
    auto root = std::make_unique<CompositionRoot>(CompositionRoot::optionsFromEnvironment(env));
    if (root->problem()) {
        if (problem) *problem = root->problem();
        return nullptr;
    }
    return std::make_unique<AppDelegate>(std::move(root));
}

QIcon windowIcon() {
    QIcon icon;
    for (int side : {32, 64, 128})
        if (const auto drawn = Platform::drawOwnAppIcon(side, side / 2.0))
            icon.addPixmap(QPixmap::fromImage(IconImage::view(*drawn).copy()));
    return icon;
}

int run(int argc, char** argv) {
    // Before anything else: a termination asked for while the app starts waits for its loop, so
    // that it cannot end the process with the settings half-read or half-written.
    Platform::TerminationSignals termination;
    // Help and mistakes are answered before any window system is asked, and a start with nothing
    // to draw on says so, where Qt would abort the process without a word of ours.
    const CommandLine::Request request = CommandLine::read(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto answered = answerCommandLine(request)) return *answered;
    if (const auto reason = displayMissingHere()) {
        std::fputs(CommandLine::noDisplayText(*reason).c_str(), stderr);
        return 1;
    }
    const std::optional<AppCommand> command = request.command;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrelin");
    QApplication::setOrganizationDomain("tavrelin.com");
    // Our desktop entry: the window manager and the tray match our windows to its name and icon.
    QGuiApplication::setDesktopFileName("tavrelin");
    QApplication::setWindowIcon(windowIcon());
    // An accessory: no main window, and closing the last of its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (isTestSession(env)) return QApplication::exec();

    // One instance per session: a later start hands its command to the first and ends.
    Platform::QtSingleInstance instance(busName, busPath);
    switch (instance.claim()) {
    case Platform::QtSingleInstance::Claim::another:
        return handOver(instance, command, termination);
    case Platform::QtSingleInstance::Claim::noBus:
        qCInfo(lcApp)
            << "No session bus: another instance of Tavrelin in this session cannot be found or told";
        break;
    case Platform::QtSingleInstance::Claim::first:
        break;
    }
    // Nothing runs that could quit.
    if (command == AppCommand::quit) return 0;

    std::optional<DesktopProblem> problem;
    std::unique_ptr<AppDelegate> delegate = makeDelegate(env, &problem);
    if (!delegate) return explainDesktop(*problem, instance, termination);
    const FlushAtExit flushOnExit([&delegate] {
        if (!delegate) return;
        if (const auto unsaved = delegate->root().defaults().flush())
            qCWarning(lcApp).noquote()
                << "Ending; the settings could not all be saved:" << QString::fromStdString(*unsaved);
    });

    instance.onAction = [d = delegate.get()](const std::string& action) {
        if (action.empty()) return d->startedAgain();
        if (auto asked = AppCommands::fromName(action)) d->perform(*asked);
    };
    // Asked to stop by the system or the terminal: settings reach the disk first, whatever the
    // teardown then meets, and the loop ends so the rest tears down in order.
    termination.listen([&delegate](int signal) {
        const auto unsaved = delegate ? delegate->root().defaults().flush() : std::nullopt;
        // exit, not quit: an open window of ours would cancel a quit.
        QCoreApplication::exit(reportStop("Asked to stop by signal " + std::to_string(signal), unsaved, 0));
    });
    const bool showWorld = env.value("TAVRELIN_SIM_VIEW") == "1";
    QTimer::singleShot(0, [d = delegate.get(), showWorld, command] {
        d->applicationDidFinishLaunching(showWorld);
        if (command) d->perform(*command);
    });
    return finish(delegate, QApplication::exec());
}

} // namespace ProcessEntry
