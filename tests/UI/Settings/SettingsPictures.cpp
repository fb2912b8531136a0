// Draws each pane of the Settings window on the simulated desktop, offscreen, into PNG files for a
// person to look at: tavrelin_settings_pictures <folder>.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "SettingsWorld.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"

using namespace SettingsWorld;

namespace {

bool savePane(SettingsWindowController& controller, Platform::ManualRunLoop& loop, SettingsPane pane,
              const QString& file) {
    controller.show(pane);
    loop.advance(0.1);
    SettingsView* view = controller.hosting();
    QImage img(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(view->palette().color(QPalette::Window));
    view->render(&img);
    std::printf("%s\n", file.toLocal8Bit().constData());
    return img.save(file);
}

/// The General and Bar panes as the X11 desktop words them, over its table of places (no system
/// apps for the built-in shortcuts, no shortcuts app) and a Shortcuts list never edited.
int drawX11Panes(const QString& folder) {
    World w;
    w.desk->useWords(Platform::DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12 (bookworm)"}));
    auto table = Platform::SystemLocations::current();
    table.missionControlApp = table.launchpadApp = table.appsApp = table.screenshotApp =
        table.systemSettingsApp = table.shortcutsApp = "";
    Platform::SystemLocations::install(table);
    w.defaults->set("showShortcuts", true);
    auto& model = w.makeModel();
    model.operatingMode = OperatingMode::normal;
    model.refresh();
    w.loop.runPending();
    SettingsWindowController controller(model, w.loop);
    int failures = 0;
    for (SettingsPane pane : {SettingsPane::general, SettingsPane::bar})
        if (!savePane(controller, w.loop, pane,
                      folder + "/settings-" + QString::fromUtf8(rawValue(pane).data()) + "-x11.png"))
            ++failures;
    return failures;
}

/// Every pane as first written, over a few pinned apps, a group, folders and two displays.
int drawPanes(const QString& folder) {
    World w;
    const BarKey mainBar{mainUUID, "first"};
    w.pinned->pin(std::string("com.example.notes"), "/Applications/Notes.app", mainBar);
    w.pinned->pin(std::string("com.example.mail"), "/Applications/Mail.app", mainBar);
    w.pinned->pin(std::string("com.example.maps"), "/Applications/Maps.app", mainBar);
    w.pinned->pin(std::string("com.example.gone"), "/Applications/Gone.app", mainBar);
    w.pinned->group("com.example.mail", "com.example.notes", mainBar);
    w.folders->set({{"/home/u/Documents", std::nullopt}, {"/home/u/Projects", std::nullopt}},
                   FolderScope::shared());
    w.defaults->set("toggleBarsShortcut", KeyCombo{2, KeyCombo::control | KeyCombo::option}.encoded());
    w.defaults->set("showShortcuts", true);
    w.bars->saved = {sideUUID};
    w.bars->positions[sideDisplay] = SnapPosition{BarEdge::left, BarSpot::start};
    auto& model = w.makeModel();
    model.operatingMode = OperatingMode::normal;
    w.desk->setAccessibilityTrusted(false);
    model.refresh();
    w.loop.runPending();

    SettingsWindowController controller(model, w.loop);
    int failures = 0;
    for (SettingsPane pane : allSettingsPanes)
        if (!savePane(controller, w.loop, pane,
                      folder + "/settings-" + QString::fromUtf8(rawValue(pane).data()) + ".png"))
            ++failures;
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings-pictures");
    QDir().mkpath(folder);
    const int failures = drawPanes(folder) + drawX11Panes(folder);
    return failures == 0 ? 0 : 1;
}
