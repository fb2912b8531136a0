#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"

class DockPanel;
class QLabel;

/// One small dark label beside a bar: a short message that goes away by itself after 3 s, or the
/// Trash tip that stays until hidden. One per process: the coordinator makes it and hands it to
/// every bar; its window is made when it is first shown. Never takes a click.
class ShortcutNotice {
  public:
    ShortcutNotice(Platform::PanelHost& host, Platform::RunLoop& loop);
    ~ShortcutNotice();

    /// Shows `text` centred on the bar and hides it 3 s later.
    void show(const std::string& text, DockPanel& bar);
    /// Shows `text` beside the bar at an icon's centre, with no automatic hide of its own.
    void place(const std::string& text, DockPanel& bar, Point iconCenter);
    /// Hides it now and drops a pending hide.
    void hideTip();
    void cancelPendingHide();

    bool isShown() const;
    bool hasPendingHide() const { return hideWork_.isActive(); }
    std::string text() const;
    /// The notice window, made now if it was never shown.
    Platform::PanelWindow& window();

  private:
    Platform::PanelHost& host_;
    Platform::RunLoop& loop_;
    std::unique_ptr<Platform::PanelWindow> window_;
    QLabel* field_ = nullptr;
    Platform::ScopedCancellable hideWork_;
    Platform::Lifetime<ShortcutNotice> alive_{this};
};
