#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Settings/Preferences.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupTestSupport.h"
#include "Setup/SetupWindowController.h"
#include "Setup/SetupWorld.h"

namespace SetupTestSupport {

/// Runs the deletes Qt has put off, as the next turn of the loop would.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A Setup window over the small simulated desktop, with bar actions that only record; `checks`
/// counts the model's asks whether Accessibility is granted.
struct SetupWindowWorld {
    SetupWorld::World w;
    std::shared_ptr<KeyCountingDefaults> defaults = makeDefaults();
    Preferences prefs{defaults};
    RecordingBars bars;
    int checks = 0;
    std::unique_ptr<SetupWindowController> controller;

    explicit SetupWindowWorld(std::vector<SetupDisplay> displays = {},
                              Platform::DesktopWords words = Platform::DesktopWords::original()) {
        w.desk->useWords(std::move(words));
        bars.list = std::move(displays);
        w.readModeFrom(defaults);
        auto services =
            SetupModel::platformServices(*w.desk, w.loop, defaults, std::string("com.tavrelin.app"), w.mode);
        auto check = services.checkAccessibility;
        services.checkAccessibility = [this, check] {
            ++checks;
            return check();
        };
        auto model = std::make_unique<SetupModel>(prefs, bars.actions(), services);
        controller = std::make_unique<SetupWindowController>(std::move(model), w.loop, w.desk->workspace(),
                                                             w.desk->screens());
    }
    SetupWindowWorld(const SetupWindowWorld&) = delete;
    SetupWindowWorld& operator=(const SetupWindowWorld&) = delete;

    SetupModel& model() { return controller->model(); }
    SetupView& view() { return *controller->view(); }
};

} // namespace SetupTestSupport
