#pragma once
// The whole app as a person starts it on a simulated desktop: the delegate as the process starts
// it, the virtual clock, settings files on disk, and a pointer played through the simulated desktop.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "App/AppDelegate.h"
#include "App/Root/CompositionRoot.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Posix/FileDefaultsProvider.h"
#include "Platform/Sim/SimDesktop.h"
#include "Settings/Preferences.h"
#include "UI/Bar/Coordinator/BarController.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/Parts/Bar.h"

/// The app started on the world `scenario` describes, over settings files in `folder`; a restart
/// is a new one over the same folder. `settleSeconds` lets its own start-up moves and slides finish.
struct AppOnSimDesktop {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    Platform::Sim::SimDesktop* sim = nullptr;
    std::unique_ptr<AppDelegate> app;

    AppOnSimDesktop(const char* scenario, const std::filesystem::path& folder, bool setupDone,
                    double settleSeconds) {
        std::string error;
        auto desk = Platform::Sim::SimDesktop::fromScenario(scenario, loop, clock, &error);
        // GoogleTest reports the throw as this test's failure, instead of a crash on a missing app.
        if (!desk) throw std::runtime_error("the scenario cannot be read: " + error);
        sim = desk.get();
        auto defaults = std::make_unique<Platform::FileDefaultsProvider>(loop, "com.tavrelin.app", folder);
        if (setupDone) {
            defaults->standard()->set(Preferences::Keys::setupCompleted, Platform::PlistValue(true));
            defaults->standard()->set(Preferences::Keys::onboardingCompleted, Platform::PlistValue(true));
        }
        app = std::make_unique<AppDelegate>(std::make_unique<CompositionRoot>(
            CompositionRoot::Parts{loop, clock, std::move(desk), std::move(defaults)}));
        app->applicationDidFinishLaunching();
        loop.advance(settleSeconds);
    }
    ~AppOnSimDesktop() {
        if (app) app->root().defaults().flush();
    }
    AppOnSimDesktop(const AppOnSimDesktop&) = delete;
    AppOnSimDesktop& operator=(const AppOnSimDesktop&) = delete;

    BarController& bars() { return app->barController(); }
    Bar* activeBar(uint32_t display) {
        for (auto& b : bars().bars().on(display))
            if (b->panel->isOnActiveDesktop()) return b.get();
        return nullptr;
    }
    // The person's pointer.
    void moveTo(Point p) {
        sim->movePointer(p);
        loop.runPending();
    }
    void click(Point p) {
        moveTo(p);
        sim->pressButton();
        loop.runPending();
        sim->releaseButton();
        loop.runPending();
    }
    void drag(Point from, Point to, int steps) {
        moveTo(from);
        sim->pressButton();
        loop.advance(0.05);
        for (int i = 1; i <= steps; ++i) {
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            loop.advance(0.05);
        }
        sim->releaseButton();
        loop.runPending();
    }
};
