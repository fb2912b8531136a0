#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "Base/Lifetime.h"
#include "Base/ObserverToken.h"
#include "Platform/PanelHost.h"

namespace Platform::Sim {

class SimDesktop;

/// Panels on the simulated desktop. Each panel is a real Qt widget and, while it is visible, also a
/// window of our own process in the simulated world (layer = level, alpha, y-down frame, the Space
/// it was ordered front on, or every Space), so the window list and the Accessibility window list
/// see it as a real desktop would. A Space switch hides the widgets of panels left behind.
///
/// Widgets stand 1:1 over the world: the world's top-left corner (of all displays) is the Qt
/// screen's origin, as on the backdrop that draws the world.
class SimPanelHost final : public PanelHost {
  public:
    explicit SimPanelHost(SimDesktop& desk);
    ~SimPanelHost() override;
    SimPanelHost(const SimPanelHost&) = delete;
    SimPanelHost& operator=(const SimPanelHost&) = delete;

    std::unique_ptr<PanelWindow> makePanel(const PanelStyle& style) override;
    std::vector<PanelWindow*> visiblePanels() const override;
    PanelWindow* panel(uint32_t windowNumber) const override;
    /// How many panels exist now, shown or not.
    std::size_t panelCount() const { return panels_.size(); }
    bool compositing() const override;
    /// The world's compositor came or went: every panel follows.
    void compositingChanged();
    /// The colour of a display's desktop picture, as the backdrop of the world draws it.
    static QColor desktopColour() { return QColor(58, 84, 120); }
    /// The desktop pictures under a rectangle of Qt's screen: each display's colour, black between.
    QImage backdrop(const QRect& screenRect) const;

    /// The panel that takes pointer events at `location` (global, y up): the frontmost window there
    /// when it is one of our panels that does not ignore the mouse (panels that do are seen
    /// through). Null when another app's window, or no window, is there.
    PanelWindow* panelAt(Point location) const;
    /// Qt screen coordinates of a point / rectangle of the world (global, y down).
    QPoint toScreen(Point worldYDown) const;
    QRect toScreen(const Rect& worldYDown) const;
    /// The world point (global, y down) at a Qt screen position.
    Point fromScreen(QPoint screen) const;

    /// The window manager gives one of our panels another frame (global, y up), as a real one does
    /// when it maps a window, keeps it clear of something or takes it along to another desktop. The
    /// panel reports it as it reports every change of its frame. False when no such panel lives.
    bool windowManagerSetsFrame(uint32_t windowNumber, const Rect& frame);

    /// Shows the widgets of panels on the active Spaces and hides the others, and keeps the widgets
    /// stacked as the world stacks their windows.
    void sync();

  private:
    class SimPanel;
    friend class SimPanel;
    Point worldOrigin() const;

    SimDesktop& desk_;
    std::vector<SimPanel*> panels_;
    ObserverToken spaceToken_;
    ObserverToken screensToken_;
    Lifetime<SimPanelHost> alive_{this};
};

} // namespace Platform::Sim
