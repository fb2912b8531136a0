#pragma once
#include "Model/BarPanelLayout.h"
#include "Platform/Screens.h"

class Bar;

/// Whether the bars show: each bar hidden at its edge or not, the layout that follows, and every bar
/// hidden by the shortcut. The hiding keeps them; the other parts read and ask through this.
class BarVisibility {
  public:
    /// The bar stands hidden at its edge.
    virtual bool isHidden(const Bar& bar) const = 0;
    /// The panel frame and content offset the bar takes now, hidden or shown.
    virtual BarPanelLayout desiredLayout(const Bar& bar, const Platform::ScreenInfo& screen) const = 0;
    /// Every bar is hidden by the shortcut.
    virtual bool barsHidden() const = 0;
    /// Soon, once: a pop-up opened or closed, or a slide ended.
    virtual void requestPointerEvaluation() = 0;
    /// The person put the bar at a new place: it shows there and its hiding starts over.
    virtual void barSettled(const Bar& bar) = 0;

  protected:
    ~BarVisibility() = default;
};
