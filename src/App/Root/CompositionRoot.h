#pragma once
#include <memory>
#include <string>

#include <QProcessEnvironment>

#include <QPointer>

#include "App/AppPlatform.h"

namespace Platform::Sim {
class SimDesktop;
class SimWorldView;
} // namespace Platform::Sim

/// Decides, once, which implementation serves each platform facility, and owns them: the main run
/// loop, the clock, the defaults domains and the desktop. Nothing else knows which desktop it runs on.
class CompositionRoot final : public AppPlatform {
  public:
    struct Options {
        /// The desktop backend; "sim" is the only one so far.
        std::string desktop = "sim";
        /// The scenario the simulated desktop loads.
        std::string scenarioPath;
        bool operator==(const Options&) const = default;
    };

    /// Reads `TAVRELIN_DESKTOP` and `TAVRELIN_SCENARIO`; see docs/simulated-desktop.md.
    static Options optionsFromEnvironment(const QProcessEnvironment& env);
    /// The committed example scenario, wherever the program finds it.
    static std::string defaultScenarioPath();

    /// Needs the Qt application object: the run loop is Qt's.
    explicit CompositionRoot(Options options);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    Platform::RunLoop& runLoop() override { return *loop_; }
    Platform::Clock& clock() override { return Platform::SystemClock::shared(); }
    Platform::Desktop& desktop() override { return *desktop_; }
    Platform::DefaultsProvider& defaults() override { return *defaults_; }
    Platform::NotificationCenter& notificationCenter() override { return *center_; }
    GlobalHotKey::Router& hotKeyRouter() override { return *hotKeyRouter_; }
    bool showWorldView(std::function<void()> onQuit) override;

  private:
    std::unique_ptr<Platform::RunLoop> loop_;
    std::unique_ptr<Platform::NotificationCenter> center_;
    std::unique_ptr<Platform::Desktop> desktop_;
    Platform::Sim::SimDesktop* sim_ = nullptr;
    std::unique_ptr<Platform::DefaultsProvider> defaults_;
    std::unique_ptr<GlobalHotKey::Router> hotKeyRouter_;
    QPointer<Platform::Sim::SimWorldView> worldView_;
};
