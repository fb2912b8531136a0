#pragma once
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Platform/RunLoop.h"
#include "UI/Permissions/PermissionsModel.h"
#include "UI/Permissions/PermissionsView.h"

/// Owns the Permissions window: a small titled window over the page view, polled once a second
/// while in use and refitted to the page's height whenever the model changes. Built once and
/// kept; closing only hides it. Main thread.
class PermissionsWindowController {
  public:
    /// `openPane` opens a settings page directly (the desktop's; false when it has none).
    PermissionsWindowController(std::unique_ptr<PermissionsModel> model, Platform::RunLoop& loop,
                                std::function<bool(Platform::SettingsPane)> openPane);
    ~PermissionsWindowController();
    PermissionsWindowController(const PermissionsWindowController&) = delete;
    PermissionsWindowController& operator=(const PermissionsWindowController&) = delete;

    PermissionsModel& model() { return *model_; }
    QWidget* window() const { return window_; }
    PermissionsView* view() const { return view_; }

    /// The app opens the window at `page`: the model goes there and polls, polling starts, the
    /// window is fitted and shown in front.
    void showAt(PermissionsPage page);
    /// Starts the 1 s poll unless it runs.
    void startPolling();
    bool isPolling() const { return timer_.isActive(); }
    /// Resizes the window to the page's height, keeping its top edge, inside its screen's visible area.
    void fitWindow();
    /// Closes the window as the user would (it is hidden, polling stops).
    void close();
    bool isVisible() const;

    /// Called after the window closed (the app marks onboarding as completed).
    std::function<void()> onClose;

    /// The frame for content of `wanted` size: the top edge stays unless the window would leave
    /// `visible`, in which case it is moved (and at most as tall as `visible`) to stay inside.
    /// None when the current frame is within half a point of it already.
    static std::optional<QRect> fittedFrame(const QRect& current, const QSize& wanted, const QRect& visible);

  private:
    void windowClosed();

    std::unique_ptr<PermissionsModel> model_;
    Platform::RunLoop& loop_;
    QPointer<QWidget> window_;
    PermissionsView* view_ = nullptr;
    Platform::ScopedCancellable timer_;
    std::vector<Platform::ScopedCancellable> refits_;
    std::vector<Platform::ObserverToken> modelTokens_;
    QObject* closeFilter_ = nullptr;
    Platform::Lifetime<PermissionsWindowController> life_{this};
};
