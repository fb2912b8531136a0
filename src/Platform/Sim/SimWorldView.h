#pragma once
#include <functional>

#include <QWidget>

class QTimer;

namespace Platform::Sim {

class SimDesktop;

/// A window that draws the simulated world as it is now: each display's outline with the Space it
/// shows, the on-screen windows as plain rectangles in their stacking order, and the Dock. It lets a
/// person (or a screenshot) see what the app is looking at. Not part of the app's own interface.
class SimWorldView final : public QWidget {
  public:
    explicit SimWorldView(SimDesktop& desk, QWidget* parent = nullptr);
    /// Called for Ctrl+Q in the view.
    std::function<void()> onQuit;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SimDesktop& desk_;
    QTimer* timer_;
};

} // namespace Platform::Sim
