#pragma once
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>

/// Window levels of our floating panels: the bars, and the pop-ups that stand above them. The drag
/// ghost and the preview's help label use `preview` + 1.
namespace PanelLevels {
constexpr int bar = 3;
constexpr int preview = 4;
} // namespace PanelLevels

/// Which kind of panel a background serves; kept with it, it does not change the drawing.
enum class GlassSurface { bar, preview };

/// The solid look: the window background colour of the current palette.
class SolidBackgroundView : public QWidget {
  public:
    explicit SolidBackgroundView(double cornerRadius, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double cornerRadius_;
};

/// The tinted glass look, drawn by us: a translucent fill with a tint gradient, a shine along the
/// top, a gradient border and a thin dark outer edge, light or dark from the palette. No blur of
/// what lies behind the window.
class FrostedGlassView : public QWidget {
  public:
    explicit FrostedGlassView(double cornerRadius, QWidget* parent = nullptr);
    /// True when the palette's window colour is dark.
    bool isDark() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double cornerRadius_;
};

/// The background of every panel of ours: rounded, clipped to its corners, and either glass or
/// solid. Content goes on top as children; the backing stays below them.
class GlassBackgroundView : public QWidget {
  public:
    GlassBackgroundView(GlassSurface surface, double cornerRadius, bool glass, QWidget* parent = nullptr);

    /// Switches the look; the same value again rebuilds nothing.
    void setGlass(bool on);
    std::optional<bool> glassOn() const { return glassOn_; }
    QWidget* backing() const { return backing_; }
    GlassSurface surface() const { return surface_; }
    double cornerRadius() const { return cornerRadius_; }

    /// Its rounded rectangle in its window's coordinates: the part of the window it draws.
    QPainterPath windowShape() const;
    /// Run when it moved or changed size in its window (the owner keeps the window's shape).
    std::function<void()> onGeometryChanged;

  protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

  private:
    void applyShape();

    const GlassSurface surface_;
    const double cornerRadius_;
    std::optional<bool> glassOn_;
    QWidget* backing_ = nullptr;
};

/// The glass background of a pop-up that wants to know when the pointer comes in and goes out.
class HoverGlassBackgroundView : public GlassBackgroundView {
  public:
    HoverGlassBackgroundView() : GlassBackgroundView(GlassSurface::preview, 14, true) {}
    std::function<void()> onEnter, onExit;

  protected:
    void enterEvent(QEnterEvent*) override {
        if (onEnter) onEnter();
    }
    void leaveEvent(QEvent*) override {
        if (onExit) onExit();
    }
};
