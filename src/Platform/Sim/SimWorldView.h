#pragma once
#include <functional>

#include <QWidget>

#include "Base/ObserverToken.h"

namespace Platform::Sim {

class SimDesktop;

/// The simulated world drawn 1:1 as a backdrop below every window of ours: each display at its
/// place (its desktop, menu bar and the Dock's strip), the other apps' on-screen windows in their
/// stacking order. Our panels are real windows above it at the matching coordinates, so a person
/// sees and uses the bars as on a real desktop. It repaints when the world changes, never on a timer.
class SimWorldView final : public QWidget {
  public:
    explicit SimWorldView(SimDesktop& desk, QWidget* parent = nullptr);
    /// Called for Ctrl+Q in the view.
    std::function<void()> onQuit;
    /// Sizes and places the view over the world's displays.
    void fitToWorld();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SimDesktop& desk_;
    ObserverToken changes_;
};

} // namespace Platform::Sim
