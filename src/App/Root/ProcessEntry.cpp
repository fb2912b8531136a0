#include "App/Root/ProcessEntry.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>

#include "App/AppCommand.h"
#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Engine/Icons/IconImage.h"
#include "Platform/OwnAppIcon.h"
#include "Platform/Posix/TerminationSignals.h"
#include "Platform/Qt/QtSingleInstance.h"

Q_LOGGING_CATEGORY(lcEntry, "tavrelin.app")

namespace ProcessEntry {

namespace {

QPixmap ownIconPixmap() {
    const auto icon = Platform::ownAppIcon(256, 128);
    return icon ? QPixmap::fromImage(IconImage::view(*icon).copy()) : QPixmap();
}

/// The window that says what this desktop lacks, until the person closes it. Platforms that show
/// no window to anyone get the log line alone.
int explainDesktop(const DesktopProblem& problem, Platform::QtSingleInstance& instance) {
    qCWarning(lcEntry).noquote() << QString::fromStdString(DesktopNeededText::logText(problem));
    const QString qpa = QGuiApplication::platformName();
    if (qpa == "offscreen" || qpa == "minimal") return 1;
    DesktopNeededWindow window(problem, ownIconPixmap());
    window.onClose = [] { QCoreApplication::exit(1); };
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

} // namespace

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

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavrelin");
    QApplication::setOrganizationDomain("tavrelin.com");
    // Our desktop entry: the window manager and the tray match our windows to its name and icon.
    QGuiApplication::setDesktopFileName("tavrelin");
    QApplication::setWindowIcon(ownIconPixmap());
    // An accessory: no main window, and closing the last of its windows does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (isTestSession(env)) return QApplication::exec();

    std::vector<std::string> arguments, unknown;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        arguments.push_back(a.toStdString());
    const std::optional<AppCommand> command = AppCommands::fromArguments(arguments, &unknown);
    for (const auto& u : unknown)
        qCWarning(lcEntry).noquote() << "Unknown argument" << QString::fromStdString(u)
                                     << "(--settings, --permissions, --about or --quit) - left out";

    // One instance per session: a later start hands its command to the first and ends.
    Platform::QtSingleInstance instance(busName, busPath);
    switch (instance.claim()) {
    case Platform::QtSingleInstance::Claim::another: {
        const std::string action = command ? AppCommands::name(*command) : std::string();
        if (instance.handOver(action))
            qCInfo(lcEntry).noquote()
                << "Tavrelin already runs in this session"
                << (action.empty() ? QString() : "and was asked for " + QString::fromStdString(action));
        else
            qCWarning(lcEntry) << "Tavrelin already runs in this session but did not answer";
        return 0;
    }
    case Platform::QtSingleInstance::Claim::noBus:
        qCInfo(lcEntry)
            << "No session bus: another instance of Tavrelin in this session cannot be found or told";
        break;
    case Platform::QtSingleInstance::Claim::first:
        break;
    }
    // Nothing runs that could quit.
    if (command == AppCommand::quit) return 0;

    std::optional<DesktopProblem> problem;
    std::unique_ptr<AppDelegate> delegate = makeDelegate(env, &problem);
    if (!delegate) return explainDesktop(*problem, instance);

    instance.onAction = [d = delegate.get()](const std::string& action) {
        if (auto asked = AppCommands::fromName(action)) d->perform(*asked);
    };
    // Asked to stop by the system or the terminal: settings reach the disk first, whatever the
    // teardown then meets, and the loop ends so the rest tears down in order.
    Platform::TerminationSignals termination([&delegate](int) {
        if (delegate) delegate->root().defaults().flush();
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
