#include "App/Root/CompositionRoot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "App/Root/CommandLine.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Posix/MemoryTrim.h"
#include "Platform/Posix/PosixRelauncher.h"
#include "Platform/Posix/XdgAutostartLoginItems.h"
#include "Platform/Qt/QtMenus.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Qt/QtSystemIcons.h"
#include "Platform/Sim/ScriptedPresenters.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimSystemIcons.h"
#include "Platform/Sim/SimWorldView.h"
#include "Platform/Support/BudgetedDesktop.h"
#ifdef TAVRELIN_HAVE_X11
#include "App/AppLog.h"
#include "Platform/X11/X11Desktop.h"
#endif

namespace {

/// The app's own domains from files, and other apps' domains from the desktop first (the
/// simulated desktop keeps the system Dock's preferences).
class DesktopAwareDefaults final : public Platform::DefaultsProvider {
  public:
    DesktopAwareDefaults(std::unique_ptr<Platform::DefaultsProvider> files, Platform::Desktop& desktop)
        : files_(std::move(files)), desktop_(desktop) {}
    std::shared_ptr<Platform::Defaults> standard() override { return files_->standard(); }
    std::shared_ptr<Platform::Defaults> suite(const std::string& name) override {
        return files_->suite(name);
    }
    std::shared_ptr<const Platform::Defaults> foreign(const std::string& name) override {
        if (auto own = desktop_.foreignDefaults(name)) return own;
        return files_->foreign(name);
    }
    std::optional<std::string> flush() override { return files_->flush(); }

  private:
    std::unique_ptr<Platform::DefaultsProvider> files_;
    Platform::Desktop& desktop_;
};

/// A plain desktop for when the scenario cannot be read: one display, no apps.
constexpr const char* fallbackScenario =
    R"({"displays": [{"id": 1, "name": "Display", "bounds": [0, 0, 1440, 900]}]})";

} // namespace

CompositionRoot::Options CompositionRoot::optionsFromEnvironment(const QProcessEnvironment& env) {
    Options o;
    const QString desktop = env.value("TAVRELIN_DESKTOP").trimmed();
    if (desktop == "x11" || desktop == "sim" || desktop == "auto")
        o.desktop = desktop.toStdString();
    else if (!desktop.isEmpty())
        qCWarning(lcApp).noquote() << "Unknown desktop" << desktop
                                   << "in TAVRELIN_DESKTOP (x11, sim or auto) - using auto";
    const QString scenario = env.value("TAVRELIN_SCENARIO");
    o.scenarioPath = scenario.isEmpty() ? defaultScenarioPath() : scenario.toStdString();
    return o;
}

std::string CompositionRoot::defaultScenarioPath() {
    const QString fromSource = QStringLiteral(TAVRELIN_SOURCE_DIR "/scenarios/example.json");
    if (QFileInfo::exists(fromSource) || !QCoreApplication::instance()) return fromSource.toStdString();
    // An installed program keeps it beside itself.
    return (QCoreApplication::applicationDirPath() + "/../share/tavrelin/scenarios/example.json")
        .toStdString();
}

CompositionRoot::CompositionRoot(Options options)
    : ownedLoop_(std::make_unique<Platform::QtRunLoop>()), loop_(ownedLoop_.get()),
      menus_(std::make_unique<Platform::QtMenuPresenter>()),
      alerts_(std::make_unique<Platform::QtAlertPresenter>()),
      center_(std::make_unique<Platform::NotificationCenter>(loop_)) {
    if (options.desktop != "sim") {
        desktop_ = realDesktop(options.desktop, &problem_);
        // The simulated world starts only when asked for by name; the caller explains the rest.
        if (!desktop_) return;
    } else {
        std::string error;
        auto sim = Platform::Sim::SimDesktop::fromScenarioFile(options.scenarioPath, *loop_, clock(), &error);
        if (!sim) {
            qCWarning(lcApp).noquote() << "The scenario could not be loaded:" << QString::fromStdString(error)
                                       << "- starting on a plain one-display desktop";
            sim = Platform::Sim::SimDesktop::fromScenario(fallbackScenario, *loop_, clock());
        }
        sim_ = sim.get();
        desktop_ = std::move(sim);
    }
    // No app that answers late or never may hold the main loop.
    desktop_ = std::make_unique<Platform::BudgetedDesktop>(std::move(desktop_), *loop_, clock());
    defaults_ = std::make_unique<DesktopAwareDefaults>(
        std::make_unique<Platform::FileDefaultsProvider>(*loop_), *desktop_);
    animator_ = std::make_unique<Platform::Animator>(*loop_, clock());
    hotKeyRouter_ = std::make_unique<GlobalHotKey::Router>(desktop_->hotKeys());
    systemIcons_ = std::make_unique<Platform::QtSystemIcons>();
    // "Restart Tavrelin" starts this very program again once this process has ended.
    relauncher_ = std::make_unique<Platform::Posix::PosixRelauncher>(
        QCoreApplication::applicationFilePath().toStdString(), std::vector<std::string>{});
    givesMemoryBack_ = true;
}

std::string CompositionRoot::startCommand() {
    if (!startCommand_) {
        const char* path = std::getenv("PATH");
        startCommand_ =
            CommandLine::startCommand(Platform::Posix::XdgAutostartLoginItems::runningExecutable(),
                                      path ? path : "", [](const std::string& file) {
                                          struct stat st {};
                                          if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                                              ::access(file.c_str(), X_OK) != 0)
                                              return std::string();
                                          std::error_code ec;
                                          const auto canonical = std::filesystem::canonical(file, ec);
                                          return ec ? std::string() : canonical.string();
                                      });
    }
    return *startCommand_;
}

void CompositionRoot::giveMemoryBack() {
    if (!givesMemoryBack_) return;
    const auto r = Platform::Posix::MemoryTrim::giveBack();
    qCDebug(lcApp) << "Gave memory back after a quiet spell:" << r.residentBefore << "KiB resident before,"
                   << r.residentAfter << "after, in" << r.cpuMilliseconds << "ms";
}

std::unique_ptr<Platform::Desktop> CompositionRoot::realDesktop(const std::string& name,
                                                                std::optional<DesktopProblem>* problem) {
    const QString qpa = QGuiApplication::platformName();
    const auto found = [&](DesktopProblem::Kind kind,
                           std::string detail) -> std::unique_ptr<Platform::Desktop> {
        if (problem) *problem = DesktopProblem{kind, std::move(detail)};
        return nullptr;
    };
#ifdef TAVRELIN_HAVE_X11
    // Asked for by name, the X11 desktop is tried whatever Qt draws on (tests sense a server while Qt
    // draws offscreen); found by itself, only where Qt draws on X11 too.
    if (name != "x11" && qpa != "xcb")
        return found(qpa.startsWith("wayland") ? DesktopProblem::Kind::wayland
                                               : DesktopProblem::Kind::otherPlatform,
                     qpa.toStdString());
    auto x11 = std::make_unique<Platform::X11::X11Desktop>(*loop_);
    if (!x11->isUsable())
        return found(x11->hasServer() ? DesktopProblem::Kind::noWindowManager
                                      : DesktopProblem::Kind::noXServer,
                     x11->whyNotUsable());
    qCInfo(lcApp).noquote() << "Running on the X11 desktop";
    Platform::SystemLocations::install(Platform::X11::X11Desktop::locations(x11->entries()));
    return x11;
#else
    (void)name;
    return found(DesktopProblem::Kind::noX11Backend, qpa.toStdString());
#endif
}

CompositionRoot::CompositionRoot(Parts parts)
    : loop_(&parts.loop), clock_(&parts.clock), menus_(std::move(parts.menus)),
      alerts_(std::move(parts.alerts)), statusItem_(std::move(parts.statusItem)),
      quit_(std::move(parts.quit)), startCommand_(std::move(parts.startCommand)) {
    if (!menus_) menus_ = std::make_unique<Platform::Sim::ScriptedMenuPresenter>();
    if (!alerts_) alerts_ = std::make_unique<Platform::Sim::ScriptedAlertPresenter>();
    if (!statusItem_) statusItem_ = std::make_unique<Platform::Sim::SimStatusItem>();
    systemIcons_ = std::move(parts.systemIcons);
    if (!systemIcons_) systemIcons_ = std::make_unique<Platform::SimSystemIcons>();
    center_ = std::make_unique<Platform::NotificationCenter>(loop_);
    sim_ = dynamic_cast<Platform::Sim::SimDesktop*>(parts.desktop.get());
    desktop_ = std::make_unique<Platform::BudgetedDesktop>(std::move(parts.desktop), *loop_, clock());
    defaults_ = std::make_unique<DesktopAwareDefaults>(std::move(parts.defaults), *desktop_);
    animator_ = std::make_unique<Platform::Animator>(*loop_, clock());
    hotKeyRouter_ = std::make_unique<GlobalHotKey::Router>(desktop_->hotKeys());
}

namespace {
/// Ends the event loop on a later turn, unless `context` is gone by then. Handed out where no loop
/// runs (by a bare processEvents), exit would leave the thread quitting for good, so that every
/// later loop ended as soon as it began: the request waits for a loop instead.
void exitOnALaterTurn(QObject* context) {
    QMetaObject::invokeMethod(
        context,
        [context] {
            if (QThread::currentThread()->loopLevel() == 0) return exitOnALaterTurn(context);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}
} // namespace

void CompositionRoot::quit() {
    if (quit_) return quit_();
    // Queued, so that a menu action or event handler asking for it returns before the loop ends.
    // exit, not quit: quit first asks every window to close, and our windows only hide when asked,
    // which would cancel it while Settings or another of them is open. Bound to this root: a quit
    // asked for by a root that is gone ends no loop of whoever comes after it.
    exitOnALaterTurn(quitContext_.get());
}

Platform::StatusItem& CompositionRoot::statusItem() {
    if (!statusItem_) statusItem_ = std::make_unique<Platform::QtStatusItem>();
    return *statusItem_;
}

bool CompositionRoot::showWorldView(std::function<void()> onQuit) {
    if (!sim_) return false;
    if (!worldView_) {
        worldView_ = new Platform::Sim::SimWorldView(*sim_);
        worldView_->onQuit = std::move(onQuit);
        // A person at the real display moves the simulated pointer, so bars reveal and hide.
        sim_->pointer().followRealPointer(true);
    }
    worldView_->show();
    worldView_->lower();
    return true;
}

CompositionRoot::~CompositionRoot() {
    // Work off the main thread reads the desktop's files and posts to the loop: it is dropped or
    // done before either goes. The process waits only briefly, and ends without this teardown
    // when work still runs (ProcessEntry::run).
    loop_->stopBackground(std::numeric_limits<double>::infinity());
    delete worldView_.data();
    animator_.reset();
    // The desktop posts onto the loop, so it goes first.
    defaults_.reset();
    hotKeyRouter_.reset();
    desktop_.reset();
    center_.reset();
    ownedLoop_.reset();
}
