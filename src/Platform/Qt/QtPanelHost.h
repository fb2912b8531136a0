#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Base/Lifetime.h"
#include "Platform/PanelHost.h"
#include "Platform/Screens.h"
#include "Platform/Support/PanelSurface.h"

namespace Platform {

/// Panels as frameless, non-activating, stay-on-top tool windows of the real display. The window
/// system has one "above" layer for all of them, so the level order among our own panels is kept
/// by restacking them on every order-front.
class QtPanelHost final : public PanelHost {
  public:
    /// `screens` names the display a panel stands on.
    explicit QtPanelHost(Screens& screens);
    ~QtPanelHost() override;
    QtPanelHost(const QtPanelHost&) = delete;
    QtPanelHost& operator=(const QtPanelHost&) = delete;

    std::unique_ptr<PanelWindow> makePanel(const PanelStyle& style) override;
    std::vector<PanelWindow*> visiblePanels() const override;
    PanelWindow* panel(uint32_t windowNumber) const override;
    bool compositing() const override { return compositing_; }
    /// The window system tells whether a compositor runs; every panel follows.
    void setCompositing(bool on);
    /// The desktop's background picture, painted under panels while no compositor runs.
    void setBackdrop(PanelSurface::Backdrop backdrop);
    /// The desktop's background picture changed.
    void backdropChanged();
    /// The panel whose top-level widget is `window`, or null.
    PanelWindow* panelOfWidget(const QWidget* window) const;

    /// What a window system adds to our panels' native windows (their kind, desktop, taskbar
    /// hints), set once by the backend that owns this host. A window is named by its native id.
    struct NativeHooks {
        /// Right before a panel's window is mapped (`mapped` false), and when a mapped panel is
        /// ordered front again (`mapped` true).
        std::function<void(uint64_t window, const PanelStyle& style, bool mapped)> ordering;
        /// Whether the panel's window is on the desktop shown now.
        std::function<bool(uint64_t window, const PanelStyle& style)> isOnActiveDesktop;
        /// The panel's window is gone for good.
        std::function<void(uint64_t window)> destroyed;
        /// Lets pointer events through the panel's mapped window (or takes them again) on the window
        /// as it stands. Without it the toolkit's window flag does this, and changing a flag makes
        /// the toolkit unmap the window, map it again and rewrite its kind and states.
        std::function<void(uint64_t window, bool ignores)> ignoresMouse;
    };
    void setNativeHooks(NativeHooks hooks) { native_ = std::move(hooks); }

  private:
    class QtPanel;
    friend class QtPanel;
    /// Raises the shown panels by level, and within a level in the order they came to the front.
    void restack();

    Screens& screens_;
    NativeHooks native_;
    /// Back to front within each level.
    std::vector<QtPanel*> panels_;
    uint32_t nextNumber_ = 1;
    bool compositing_ = false;
    PanelSurface::Backdrop backdrop_;
    Lifetime<QtPanelHost> alive_{this};
};

} // namespace Platform
