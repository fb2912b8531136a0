#pragma once
#include "Model/WindowSnapshot.h"

class Bar;

/// The bars' looks at the windows, kept by the coordinator: the parts ask for a new look when what
/// they changed shows on the bars, and tell it when one bar changed.
class BarLooks {
  public:
    /// The bars are stopped: no part starts new work.
    virtual bool isStopped() const = 0;
    /// Unless stopped: a new look at once, the screens unchanged.
    virtual void lookNow() = 0;
    /// A fresh snapshot through the bars' own pipeline, without applying it.
    virtual WindowSnapshot makeSnapshot() const = 0;
    /// One bar's frame or visibility changed (what stands beside it follows).
    virtual void barChanged(Bar& bar) = 0;
    /// The pointer moved: looks idling at their slow pace take one at once.
    virtual void pointerActive() = 0;
    /// A new look at once, as after a change of screens: it makes the bars that are missing.
    virtual void lookAfresh() = 0;
    /// Every bar was closed: what serves only bars on screen (live icons, badge and Dock reads) stops.
    virtual void barsAway() = 0;
    /// Work was done that no look brought (a folder read): the quiet after it is counted anew.
    virtual void noteWork() = 0;

  protected:
    ~BarLooks() = default;
};
