#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Lifetime.h"

class QPainterPath;
class QWidget;

namespace Platform {

/// Window levels of our floating windows. Higher levels always stand in front of lower ones; within
/// one level the panel ordered front last is in front.
namespace PanelLevel {
/// Overlays that sit just below the bars (a bar's snap-position overlay).
constexpr int belowBars = 2;
constexpr int bar = 3;
/// Pop-ups that must stand above the bars: previews, item lists, the recent-apps grid, notices.
constexpr int popup = 4;
/// Above the pop-ups: the drag ghost, a preview's help label.
constexpr int above = 5;
} // namespace PanelLevel

/// How a panel behaves; fixed at creation except where a setter exists on the panel.
struct PanelStyle {
    int level = PanelLevel::bar;
    /// Shows on every desktop instead of the one it was ordered front on.
    bool joinsAllDesktops = false;
    /// Pointer events pass through to whatever is below.
    bool ignoresMouse = false;
    bool hasShadow = false;
    /// The window's name for the window system's own tools; never shown.
    std::string title;
    bool operator==(const PanelStyle&) const = default;
};

/// One floating, non-activating window of ours around a Qt widget. Main thread only.
///
/// Frames are global points with y up. A frame of zero width or height keeps the panel off screen
/// (as if ordered out) while it stays so; the frame itself is kept and reported as set.
class PanelWindow {
  public:
    virtual ~PanelWindow() = default;

    virtual Rect frame() const = 0;
    /// Moves and resizes; `onMoved` / `onResized` run before it returns when the origin / size changed.
    virtual void setFrame(const Rect& frame) = 0;
    /// Puts the panel in front of every panel of its level (and below higher levels), without
    /// activating the app.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    /// Ordered front and with a non-empty frame (it may still be on another desktop).
    virtual bool isVisible() const = 0;
    /// On the desktop shown now by its display (always for a panel on every desktop).
    virtual bool isOnActiveDesktop() const = 0;
    /// The display holding the panel's centre (else the one it overlaps most); none when it touches none.
    virtual std::optional<uint32_t> display() const = 0;

    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual bool ignoresMouse() const = 0;
    virtual void setIgnoresMouse(bool ignores) = 0;
    virtual bool hasShadow() const = 0;
    virtual void setHasShadow(bool shadow) = 0;
    virtual bool joinsAllDesktops() const = 0;

    /// The number the window list knows this panel by; fixed for the panel's life and never 0.
    virtual uint32_t windowNumber() const = 0;

    /// The part of the window its content draws (rounded glass, an icon, outlines), in the window's
    /// own points, y down from its top left; until one is set, the whole window. Outside it the
    /// desktop shows: through the translucent window with a compositor, and without one the window
    /// is cut to this shape, mouse included.
    virtual void setShape(const QPainterPath& shape) = 0;
    /// The window's own rectangle with round corners of `radius`, following its size.
    virtual void setRoundedShape(double radius) = 0;
    /// The shape in force now (the rounded one at the current size).
    virtual QPainterPath shape() const = 0;

    /// The top-level widget of the panel; the panel owns it. Put the content in it (a layout, or a
    /// child sized to it) and draw there; the panel sets its geometry, never the caller.
    virtual QWidget* widget() const = 0;

    /// Run when the panel's origin / size changes, by `setFrame` or by the window system.
    std::function<void()> onMoved;
    std::function<void()> onResized;

  protected:
    /// Runs `onMoved` when the origin changed and then `onResized` when the size did, unless the
    /// first hook ended this window (`alive` expired by then).
    template <class Window>
    void announceFrameChange(const Rect& old, const Rect& now, const WeakRef<Window>& alive) {
        if (old.origin() != now.origin() && onMoved) {
            auto hook = onMoved;
            hook();
        }
        if (alive.expired()) return;
        if (old.size() != now.size() && onResized) {
            auto hook = onResized;
            hook();
        }
    }
};

/// Makes panels and knows which of them are on screen. Main thread only.
class PanelHost {
  public:
    virtual ~PanelHost() = default;
    /// A new panel, ordered out, with a zero frame. Destroying it orders it out for good.
    virtual std::unique_ptr<PanelWindow> makePanel(const PanelStyle& style) = 0;
    /// This app's panels that are visible (ordered front with a non-empty frame), front to back.
    virtual std::vector<PanelWindow*> visiblePanels() const = 0;
    /// The live panel with this window number, or null.
    virtual PanelWindow* panel(uint32_t windowNumber) const = 0;
    /// Whether a compositor blends translucent windows now; it may come and go while we run, and
    /// every panel follows it by itself.
    virtual bool compositing() const = 0;
};

} // namespace Platform
