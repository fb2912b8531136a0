#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "Base/Lifetime.h"
#include "Platform/PanelHost.h"
#include "Platform/Pointer.h"
#include "UI/Bar/PopUps/OutsideClickMonitors.h"

class GlassBackgroundView;
class HoverGlassBackgroundView;
class QWidget;

/// The shell every pop-up beside a bar shares: a rounded glass background in a floating window
/// at the pop-ups' level, the pointer coming in and going out, and the monitors of a press
/// outside. A subclass puts its content on `background_` and calls `endLife` first when it goes.
class PopUpPanel {
  public:
    PopUpPanel(const PopUpPanel&) = delete;
    PopUpPanel& operator=(const PopUpPanel&) = delete;

    std::function<void()> onPointerEntered;
    std::function<void()> onPointerExited;
    /// A press outside the panel while the monitors are installed.
    std::function<void()> onOutsideClick;
    /// Exempts a press in another window of ours from counting as outside.
    std::function<bool(const Platform::PointerEvent&)> shouldIgnoreLocalPress;

    void installMonitors();
    void removeMonitors();

    GlassBackgroundView& background();
    Platform::PanelWindow& window() { return *window_; }

  protected:
    /// No pointer: no outside-click monitors.
    PopUpPanel(Platform::PanelHost& host, Platform::Pointer* pointer);
    ~PopUpPanel();

    /// What the subclass's hooks and delayed calls hold: expired once the panel begins to go.
    Platform::WeakRef<PopUpPanel> weakPanel() const { return alive_.weak(); }
    /// From the subclass's destructor, before its members go.
    void endLife() { alive_.end(); }

    /// Hides `views` at once and deletes them once control is back in the loop: one may be inside
    /// its own click handler.
    template <class View> static void discard(std::vector<View*>& views) {
        for (View* view : views)
            discardLater(view);
        views.clear();
    }
    /// The end of a list's hide, after the subclass has let go of what it showed: the outside-click
    /// monitors go, then `views`, then the window leaves the screen.
    template <class View> void closeList(std::vector<View*>& views) {
        removeMonitors();
        discard(views);
        window_->orderOut();
    }

    HoverGlassBackgroundView* const background_;
    std::unique_ptr<Platform::PanelWindow> window_;

  private:
    static void discardLater(QWidget* view);

    Platform::Pointer* pointer_;
    OutsideClickMonitors monitors_;
    Platform::Lifetime<PopUpPanel> alive_{this};
};
