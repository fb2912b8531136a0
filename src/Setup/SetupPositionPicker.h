#pragma once
#include <functional>
#include <optional>
#include <vector>

#include <QPointF>
#include <QWidget>

#include "Model/SnapPosition.h"

/// A miniature screen, 210 × 130 points, with one round button per snap position where a bar in
/// that position would stand. The marked one is `selection`; a click reports its position.
class QAbstractButton;

class SetupPositionPicker : public QWidget {
  public:
    static constexpr int pickerWidth = 210, pickerHeight = 130;
    /// Each button's square, its circle padded on every side.
    static constexpr double buttonSize = 26, circleSize = 14;

    explicit SetupPositionPicker(QWidget* parent = nullptr);

    std::optional<SnapPosition> selection() const { return selection_; }
    void setSelection(std::optional<SnapPosition> selection);
    std::function<void(const SnapPosition&)> onSelect;

    /// Where the button of `position` is centred, in the picker's own points (y down).
    static QPointF centre(const SnapPosition& position);
    /// The button under `point`, if any.
    static std::optional<SnapPosition> buttonAt(const QPointF& point);
    /// The button of `position`: named after the position for assistive tools, and selected while it
    /// is the marked one.
    QAbstractButton* button(const SnapPosition& position) const;

    QSize sizeHint() const override { return {pickerWidth, pickerHeight}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    std::optional<SnapPosition> selection_;
    std::optional<SnapPosition> pressed_;
    std::vector<std::pair<SnapPosition, QAbstractButton*>> buttons_;
};
