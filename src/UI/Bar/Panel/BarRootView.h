#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/Geometry.h"
#include "Platform/Pointer.h"

/// The content view of a bar's window: it takes every mouse event of the window (the views inside
/// it draw only) and is the destination of file drags. Points it reports are window points with the
/// origin at the bottom left and y up; pointer events carry global points, from the window's frame.
class BarRootView : public QWidget {
  public:
    explicit BarRootView(QWidget* parent = nullptr);

    /// A press, release or drag; true when the bar consumed it.
    std::function<bool(const Platform::PointerEvent&)> onPointerEvent;
    /// The pointer moved over the window (a window point), or left it (none).
    std::function<void(std::optional<Point> windowPoint)> onHover;
    /// Answers the drag operation for file paths hovering at a window point.
    std::function<int(const std::vector<std::string>& paths, Point windowPoint)> onDragOperation;
    std::function<bool(const std::vector<std::string>& paths, Point windowPoint)> onDrop;
    std::function<void()> onDragEnded;
    /// The window's frame on screen (global, y up), to give events their global location.
    std::function<Rect()> windowFrame;

    /// The file paths a drag carries: local file URLs only.
    static std::vector<std::string> filePaths(const class QMimeData* data);
    Point windowPoint(QPointF local) const;

  protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

  private:
    bool deliver(Platform::PointerEventType type, QMouseEvent* event);
};
