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
#include "App/Root/CompositionRoot.h"
#include "Engine/Icons/IconImage.h"
#include "Platform/Posix/TerminationSignals.h"
#include "Platform/Qt/QtSingleInstance.h"
#include "Platform/Support/OwnAppIcon.h"

namespace ProcessEntry {

namespace {

std::atomic<std::function<void()>*> exitFlush{nullptr};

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
/// runs, which the person hears on standard error and, where a window can be shown, in an alert.
int sayNoAnswer(const Platform::QtSingleInstance& instance) {
    const auto owner = instance.ownerProcess();
    const std::string text = std::string("Tavrelin cannot start: another instance holds its name ") +
                             busName + " on the session bus" +
                             (owner ? " (process " + std::to_string(*owner) + ")" : std::string()) +
                             " and does not answer. End that process, then start Tavrelin again.";
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    const QString qpa = QGuiApplication::platformName();
    if (qpa != "offscreen" && qpa != "minimal") {
        QMessageBox alert(QMessageBox::Critical, "Tavrelin", QString::fromStdString(text), QMessageBox::Ok);
        alert.exec();
    }
    return 1;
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

    std::vector<std::string> arguments, unknown;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toStdString());
    const std::optional<AppCommand> command = AppCommands::fromArguments(arguments, &unknown);
    for (const auto& u : unknown)
        qCWarning(lcApp).noquote() << "Unknown argument" << QString::fromStdString(u)
                                   << "(--settings, --permissions, --about or --quit) - left out";

    // One instance per session: a later start hands its command to the first and ends.
    Platform::QtSingleInstance instance(busName, busPath);
    switch (instance.claim()) {
    case Platform::QtSingleInstance::Claim::another: {
        const std::string action = command ? AppCommands::name(*command) : std::string();
        if (!instance.handOver(action)) return sayNoAnswer(instance);
        qCInfo(lcApp).noquote() << "Tavrelin already runs in this session"
                                << (action.empty() ? QString()
                                                   : "and was asked for " + QString::fromStdString(action));
        return 0;
    }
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
        if (delegate) delegate->root().defaults().flush();
    });

    instance.onAction = [d = delegate.get()](const std::string& action) {
        if (auto asked = AppCommands::fromName(action)) d->perform(*asked);
    };
    // Asked to stop by the system or the terminal: settings reach the disk first, whatever the
    // teardown then meets, and the loop ends so the rest tears down in order.
    termination.listen([&delegate](int signal) {
        if (delegate) delegate->root().defaults().flush();
        qCInfo(lcApp, "Asked to stop by signal %d; the settings are saved", signal);
        // exit, not quit: an open window of ours would cancel a quit.
        QCoreApplication::exit(0);
    });
    const bool showWorld = env.value("TAVRELIN_SIM_VIEW") == "1";
    QTimer::singleShot(0, [d = delegate.get(), showWorld, command] {
        d->applicationDidFinishLaunching(showWorld);
        if (command) d->perform(*command);
    });
    const int code = QApplication::exec();
    // Settings changed in the last turns may still be on their way to the disk.
    delegate->root().defaults().flush();
    delegate.reset();
    return code;
}

} // namespace ProcessEntry
