#pragma once
#include <functional>
#include <optional>

#include <QObject>
#include <QPainterPath>
#include <QPointer>

class QWidget;
class QRect;
class QImage;

namespace Platform {

/// How the top-level widget of one of our panels shows its drawing on the screen. Panels draw only
/// their shape (rounded glass, an icon, outlines); the rest of the window must let the desktop show.
/// With a compositor the window is translucent and its alpha is the compositor's. Without one a
/// window is opaque: it is cut to its shape (the X Shape extension through `QWidget::setMask`, which
/// also lets the pointer through outside it), painted first with the desktop's background picture
/// where it stands, and its alpha is drawn by blending its content over that picture. Main thread.
class PanelSurface final : public QObject {
  public:
    /// The desktop's background picture under a rectangle of Qt's screen coordinates, the size of
    /// that rectangle; a null image when the desktop has none.
    using Backdrop = std::function<QImage(const QRect& screenRect)>;

    /// Call before `window` is created (shown): its native window gets an alpha channel then or never.
    explicit PanelSurface(QWidget* window);

    void setCompositing(bool on);
    bool compositing() const { return compositing_; }
    /// The drawn part of the window in its own coordinates (y down); until one is set, all of it.
    void setShape(const QPainterPath& shape);
    /// The window's rectangle with round corners, following its size.
    void setRoundedShape(double radius);
    /// The shape in force: the one set, else the window's rectangle.
    QPainterPath shape() const;
    void setAlpha(double alpha);
    void setBackdrop(Backdrop backdrop);
    /// The desktop's picture changed: windows that show it paint again.
    void backdropChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyShape();
    void applyAlpha();
    void paintBackdrop();

    QPointer<QWidget> window_;
    std::optional<QPainterPath> shape_;
    Backdrop backdrop_;
    /// Above 0 while the shape is the window's rounded rectangle.
    double radius_ = 0;
    double alpha_ = 1.0;
    bool compositing_ = false;
};

} // namespace Platform
