#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Base/Image.h"
#include "Base/Lifetime.h"
#include "Platform/PanelHost.h"
#include "Platform/Support/Animator.h"

class QLabel;
class QWidget;

/// The icon that follows the pointer while an icon is dragged off its place, with an optional label
/// beside it ("Remove"); on release it flies home and hides. Ignores the pointer.
class DragGhostWindow {
  public:
    DragGhostWindow(Platform::PanelHost& host, Platform::Animator& animator,
                    std::function<std::vector<Rect>()> screenFrames);
    ~DragGhostWindow();

    void show(Platform::ImageRef icon, double iconSize, Point at);
    void setLabel(std::optional<std::string> text);
    /// Moves a shown ghost under the pointer and its label with it.
    void moveTo(Point center);
    /// Flies to `to` in 0.16 s, then hides, unless shown again meanwhile; the completion runs either way.
    void fly(Point to, std::function<void()> completion = {});
    void hide();
    void placeLabel();

    bool isShown() const { return isShown_; }
    Point center() const { return center_; }
    double iconSize() const { return iconSize_; }
    const std::optional<std::string>& label() const { return labelString_; }
    Platform::PanelWindow& window() { return *window_; }
    Platform::PanelWindow& labelWindow() { return *labelWindow_; }

  private:
    Platform::Animator& animator_;
    std::function<std::vector<Rect>()> screenFrames_;
    std::unique_ptr<Platform::PanelWindow> window_;
    std::unique_ptr<Platform::PanelWindow> labelWindow_;
    QWidget* imageView_ = nullptr;
    QLabel* labelField_ = nullptr;
    Platform::ImageRef icon_;
    double iconSize_ = 48;
    Point center_;
    std::optional<std::string> labelString_;
    bool isShown_ = false;
    int shownCount_ = 0;
    Platform::Animator::Handle flight_;
    Platform::Lifetime<DragGhostWindow> alive_{this};
};
