#pragma once
#include <functional>
#include <memory>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Platform/RunLoop.h"
#include "Setup/SetupModel.h"
#include "Setup/SetupView.h"

namespace Platform {
class Screens;
class Workspace;
} // namespace Platform

/// Owns the Setup window over one setup model: a fixed 640 × 520 window titled "Welcome to
/// Tavrelin". Keeps the permission state fresh: polls once a second while setup is open, again
/// when this app becomes active, and reloads the displays when the screens change. Never shows
/// or closes the window by itself. Main thread.
class SetupWindowController {
  public:
    SetupWindowController(std::unique_ptr<SetupModel> model, Platform::RunLoop& loop,
                          Platform::Workspace& workspace, Platform::Screens& screens, QPixmap appIcon = {});
    ~SetupWindowController();
    SetupWindowController(const SetupWindowController&) = delete;
    SetupWindowController& operator=(const SetupWindowController&) = delete;

    SetupModel& model() { return *model_; }
    QWidget* window() const { return window_; }
    SetupView* view() const { return view_; }

    /// Starts the 1 s poll unless it runs.
    void startPolling();
    bool isPolling() const { return timer_.isActive(); }
    /// Shows the window in front.
    void showWindow();
    /// Closes the window as the user would.
    void close();
    /// The window was made and not closed yet (also while minimized).
    bool isVisible() const { return window_ && !closed_; }

    /// Called once after the window closed: the app drops the sample bars, starts the real bars
    /// again and releases this controller on a later turn.
    std::function<void()> onClose;

  private:
    void windowClosed();

    std::unique_ptr<SetupModel> model_;
    Platform::RunLoop& loop_;
    Platform::Workspace& workspace_;
    QPointer<QWidget> window_;
    SetupView* view_ = nullptr;
    Platform::ScopedCancellable timer_;
    Platform::ObserverToken activeObserver_;
    Platform::ObserverToken screenObserver_;
    bool closed_ = false;
    Platform::Lifetime<SetupWindowController> life_{this};
};
