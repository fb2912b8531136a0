#pragma once
#include <memory>
#include <string>

#include <QProcessEnvironment>

#include <QPointer>

#include "App/AppPlatform.h"
#include "App/DesktopNeededWindow.h"

namespace Platform::Sim {
class SimDesktop;
class SimWorldView;
} // namespace Platform::Sim

/// Decides, once, which implementation serves each platform facility, and owns them: the main run
/// loop, the clock, the defaults domains and the desktop. Nothing else knows which desktop it runs on.
class CompositionRoot final : public AppPlatform {
  public:
    struct Options {
        /// The desktop backend: "x11", "sim", or "auto" (the X11 desktop when Qt runs on xcb under an
        /// EWMH window manager, else the simulated one).
        std::string desktop = "auto";
        /// The scenario the simulated desktop loads.
        std::string scenarioPath;
        bool operator==(const Options&) const = default;
    };

    /// Reads `TAVRELIN_DESKTOP` and `TAVRELIN_SCENARIO`; see docs/simulated-desktop.md.
    static Options optionsFromEnvironment(const QProcessEnvironment& env);
    /// The committed example scenario, wherever the program finds it.
    static std::string defaultScenarioPath();

    /// What an end-to-end test hands in instead: its own loop and clock (they must outlive the
    /// root), a desktop, and the app's defaults.
    struct Parts {
        Platform::RunLoop& loop;
        Platform::Clock& clock;
        std::unique_ptr<Platform::Desktop> desktop;
        std::unique_ptr<Platform::DefaultsProvider> defaults;
        /// Null: the scripted presenters and status item of the simulated desktop.
        std::unique_ptr<Platform::MenuPresenter> menus = nullptr;
        std::unique_ptr<Platform::AlertPresenter> alerts = nullptr;
        std::unique_ptr<Platform::StatusItem> statusItem = nullptr;
        std::unique_ptr<Platform::SystemIcons> systemIcons = nullptr;
        /// Null: quitting ends the Qt event loop.
        std::function<void()> quit = nullptr;
        std::string startCommand = "tavrelin";
    };

    /// Needs the Qt application object: the run loop is Qt's. When the desktop `options` ask for
    /// cannot be used, the root holds nothing but `problem()`.
    explicit CompositionRoot(Options options);
    explicit CompositionRoot(Parts parts);
    ~CompositionRoot();
    /// Why the desktop the options asked for cannot be used; none when the root runs on it.
    const std::optional<DesktopProblem>& problem() const { return problem_; }
    /// The X11 desktop `name` asks for ("x11", or "auto" when Qt runs on xcb), when it can be used;
    /// null, with the reason in `problem`, otherwise.
    std::unique_ptr<Platform::Desktop> realDesktop(const std::string& name,
                                                   std::optional<DesktopProblem>* problem = nullptr);
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    Platform::RunLoop& runLoop() override { return *loop_; }
    Platform::Clock& clock() override { return *clock_; }
    Platform::Desktop& desktop() override { return *desktop_; }
    Platform::DefaultsProvider& defaults() override { return *defaults_; }
    Platform::Animator& animator() override { return *animator_; }
    Platform::MenuPresenter& menuPresenter() override { return *menus_; }
    Platform::AlertPresenter& alertPresenter() override { return *alerts_; }
    /// Made on first use: a tray icon needs the application object's event loop.
    Platform::StatusItem& statusItem() override;
    Platform::NotificationCenter& notificationCenter() override { return *center_; }
    GlobalHotKey::Router& hotKeyRouter() override { return *hotKeyRouter_; }
    Platform::SystemIcons& systemIcons() override { return *systemIcons_; }
    Platform::Relauncher* relauncher() override { return relauncher_.get(); }
    /// Where the process's own root was made: this program by name where the PATH finds it, else
    /// by its full path.
    std::string startCommand() override;
    void quit() override;
    bool showWorldView(std::function<void()> onQuit) override;
    void giveMemoryBack() override;

  private:
    std::unique_ptr<Platform::RunLoop> ownedLoop_;
    Platform::RunLoop* loop_ = nullptr;
    Platform::Clock* clock_ = &Platform::SystemClock::shared();
    std::unique_ptr<Platform::Desktop> desktop_;
    Platform::Sim::SimDesktop* sim_ = nullptr;
    std::unique_ptr<Platform::DefaultsProvider> defaults_;
    std::unique_ptr<Platform::Animator> animator_;
    std::unique_ptr<Platform::MenuPresenter> menus_;
    std::unique_ptr<Platform::AlertPresenter> alerts_;
    std::unique_ptr<Platform::StatusItem> statusItem_;
    std::unique_ptr<Platform::NotificationCenter> center_;
    std::unique_ptr<GlobalHotKey::Router> hotKeyRouter_;
    std::unique_ptr<Platform::SystemIcons> systemIcons_;
    std::unique_ptr<Platform::Relauncher> relauncher_;
    QPointer<Platform::Sim::SimWorldView> worldView_;
    std::function<void()> quit_;
    /// Worked out on first use where none was handed in.
    std::optional<std::string> startCommand_;
    /// Holds the queued end of the event loop that `quit` asks for; it goes with the root.
    std::unique_ptr<QObject> quitContext_ = std::make_unique<QObject>();
    std::optional<DesktopProblem> problem_;
    /// Only the process's own root gives memory back; a root built from parts leaves its host alone.
    bool givesMemoryBack_ = false;
};
