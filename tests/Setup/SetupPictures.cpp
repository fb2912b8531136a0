// Draws every Setup step and every Permissions page offscreen on the simulated desktop and saves
// them as PNG files for a person to look at: tavrelin_setup_pictures <folder>.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "Platform/Support/MemoryDefaults.h"
#include "Settings/Preferences.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupWindowController.h"
#include "Setup/SetupWorld.h"
#include "UI/Permissions/PermissionsWindowController.h"

namespace {

// Delivers what a change of step leaves queued before a picture is taken. DeferredDelete events
// are sent explicitly because processEvents does not handle them, and the five rounds let events
// posted by one round be handled in the next.
void settleWidgets() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Settles the window, renders it with grab() and reports the outcome on stdout. A failed save
// comes back as false instead of ending the run, so the caller can go on to its next picture.
bool saveWindow(QWidget* window, const QString& folder, const QString& name) {
    settleWidgets();
    const QString path = folder + "/" + name + ".png";
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toUtf8().constData());
    return ok;
}

bool drawSetup(const QString& folder) {
    SetupWorld::World w;
    auto defaults = SetupTestSupport::makeDefaults();
    Preferences prefs(defaults);
    w.readModeFrom(defaults);
    // Declared before the model because the callbacks from actions() hold a pointer to this
    // object. Locals are destroyed in reverse order, so the controller and its model go first.
    SetupTestSupport::RecordingBars bars;
    bars.list = {{1, "Built-in", {BarEdge::bottom, BarSpot::middle}},
                 {2, "Studio", {BarEdge::left, BarSpot::start}}};
    auto model = std::make_unique<SetupModel>(
        prefs, bars.actions(), SetupModel::platformServices(*w.desk, w.loop, defaults, std::nullopt, w.mode));
    SetupWindowController c(std::move(model), w.loop, w.desk->workspace(), w.desk->screens());
    c.showWindow();
    SetupModel& m = c.model();
    // The results are joined with &=, which does not short-circuit: after one failed save the
    // later pictures are still attempted.
    bool ok = saveWindow(c.window(), folder, "setup-1-mode");
    m.flow.chooseMode(OperatingMode::strict);
    ok &= saveWindow(c.window(), folder, "setup-1-mode-strict");
    // Back to normal before advancing, because the strict flow goes from mode straight to
    // appearance and has no permissions step to draw.
    m.flow.chooseMode(OperatingMode::normal);
    m.flow.advance();
    ok &= saveWindow(c.window(), folder, "setup-2-permissions");
    if (auto* content = dynamic_cast<SetupPermissionsContent*>(c.view()->screen())) {
        content->accessibilityCard()->disclosure()->onToggle();
        m.requestScreenRecording();
        m.requestScreenRecording(); // the second request asks for the settings page, which this desktop lacks
        ok &= saveWindow(c.window(), folder, "setup-2-permissions-details");
    }
    w.desk->setAccessibilityTrusted(true);
    w.desk->setScreenRecordingGranted(true);
    // No poll timer is started here, so the model is told to read the two new grants by hand
    // before the picture.
    m.poll();
    ok &= saveWindow(c.window(), folder, "setup-2-permissions-granted");
    m.flow.advance();
    ok &= saveWindow(c.window(), folder, "setup-3-appearance");
    m.flow.advance();
    m.experimentalOpen = true;
    ok &= saveWindow(c.window(), folder, "setup-4-startup");
    m.flow.advance();
    ok &= saveWindow(c.window(), folder, "setup-5-done");
    return ok;
}

/// The startup step as the X11 desktop words it: no update promise, no beta versions.
bool drawX11Startup(const QString& folder) {
    SetupWorld::World w;
    // The words are set before the model and the window are built, so both are made with them.
    w.desk->useWords(Platform::DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12 (bookworm)"}));
    auto defaults = SetupTestSupport::makeDefaults();
    Preferences prefs(defaults);
    w.readModeFrom(defaults);
    SetupTestSupport::RecordingBars bars;
    auto model = std::make_unique<SetupModel>(
        prefs, bars.actions(), SetupModel::platformServices(*w.desk, w.loop, defaults, std::nullopt, w.mode));
    SetupWindowController c(std::move(model), w.loop, w.desk->workspace(), w.desk->screens());
    c.showWindow();
    c.model().flow.chooseMode(OperatingMode::strict);
    // The step is assigned directly, which reaches startup without walking through the steps
    // before it.
    c.model().flow.step = SetupStep::startup;
    c.model().experimentalOpen = true;
    return saveWindow(c.window(), folder, "setup-4-startup-x11");
}

bool drawPermissions(const QString& folder) {
    SetupWorld::World w;
    auto defaults = std::make_shared<Platform::MemoryDefaults>("");
    auto services = PermissionsModel::platformServices(
        *w.desk, defaults, nullptr, [] {}, w.mode);
    auto model = std::make_unique<PermissionsModel>(w.loop, w.desk->workspace(), services);
    // The callback below keeps this plain pointer. It stays valid because the world is declared
    // before the controller and so outlives it.
    Platform::Sim::SimDesktop* desk = w.desk.get();
    PermissionsWindowController c(std::move(model), w.loop,
                                  [desk](Platform::SettingsPane p) { return desk->openSettingsPane(p); });
    const auto show = [&](PermissionsPage page) {
        c.showAt(page);
        // Lets 0.1 simulated seconds pass after the page change, so timers due within that time
        // have run before the picture.
        w.advance(0.1);
    };
    show(PermissionsPage::welcome);
    bool ok = saveWindow(c.window(), folder, "permissions-1-welcome");
    show(PermissionsPage::accessibility);
    ok &= saveWindow(c.window(), folder, "permissions-2-accessibility");
    show(PermissionsPage::screenRecording);
    ok &= saveWindow(c.window(), folder, "permissions-3-screen-recording");
    // Asks twice and then returns to the app while the desktop has been given no grant yet, which
    // is the state the restart picture shows.
    c.model().grantScreenRecording();
    c.model().grantScreenRecording();
    w.activateOwnApp();
    w.advance(0.1);
    ok &= saveWindow(c.window(), folder, "permissions-3-screen-recording-restart");
    // Drawn before the grants below, since the same desktop serves the whole function and the
    // missing state is gone once they are set.
    show(PermissionsPage::done);
    ok &= saveWindow(c.window(), folder, "permissions-4-done-missing");
    w.desk->setAccessibilityTrusted(true);
    w.desk->setScreenRecordingGranted(true);
    show(PermissionsPage::accessibility);
    ok &= saveWindow(c.window(), folder, "permissions-2-accessibility-granted");
    show(PermissionsPage::done);
    ok &= saveWindow(c.window(), folder, "permissions-4-done");
    return ok;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when a picture could not be written and 0 when all
// were.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Must come before QApplication, which picks its platform plugin when constructed. The last
    // argument 0 keeps a platform already set by the caller, while TZ and LANG are overwritten so
    // the pictures do not vary with the machine's settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "UTC", 1);
    setenv("LANG", "C.UTF-8", 1);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // Here && does short-circuit: a failure in one group skips the groups after it, although each
    // group has tried its own remaining pictures.
    const bool ok = drawSetup(folder) && drawX11Startup(folder) && drawPermissions(folder);
    return ok ? 0 : 1;
}
