#pragma once
#include <QWidget>
#include <optional>
#include <vector>

#include <map>
#include <string>

#include "Base/ObserverToken.h"
#include "Model/BadgeContent.h"
#include "Platform/Support/Animator.h"

class BarModel;

/// One badge over an icon's top-right corner: a red capsule with text, or a red dot. Sizes follow
/// the icon size: h = round(0.4·s).
namespace BadgeView {
/// The badge's rectangle for an icon whose top-right corner is `iconTopRight` (view coordinates,
/// y down) and the width the text takes in the badge font.
QRectF frame(const BadgeContent& content, double iconSize, QPointF iconTopRight, double textWidth);
/// The badge font for an icon size.
QFont font(double iconSize);
void paint(QPainter& p, const BadgeContent& content, double iconSize, QPointF iconTopRight);
} // namespace BadgeView

/// Draws one bar from its model: the pinned, open and tail icons with the gaps and separators
/// between groups, running dots, badges, the press and drop feedback, and the name on an empty bar.
/// It takes no pointer input; it redraws on every announced change of the model.
class DockBarView : public QWidget {
  public:
    explicit DockBarView(BarModel& model, QWidget* parent = nullptr);

    /// The bar's own size from the model: s + 16 thick, and the length of its slots.
    QSizeF barSize() const;
    /// Where the bar stands in this view (top-left when anchored to the start, else centred).
    QRectF barRect() const;
    /// The icon square of slot `slot` in this view's coordinates (y down).
    QRectF iconRect(int slot) const;
    /// How many times the bar has been painted (the benchmark and tests read it).
    int paintCount() const { return paintCount_; }

    /// The next change of the model's lists slides every icon from where it stands now to its new
    /// place over `duration` seconds (ease-out), instead of jumping there.
    void animateNextChange(Platform::Animator& animator, double duration);
    /// Where icons are drawn along the bar, relative to their place, while a slide runs.
    double slideOffset(const std::string& viewID) const;
    bool isSliding() const { return slide_.isRunning(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void paintSlot(QPainter& p, int slot, const QRectF& icon);

    /// Where each icon (by its view identity) starts along the bar.
    std::map<std::string, double> iconPlaces() const;
    void startSlide();

    BarModel& model_;
    std::vector<Platform::ObserverToken> tokens_;
    Platform::Animator* slideAnimator_ = nullptr;
    double slideDuration_ = 0;
    std::map<std::string, double> slideFrom_;
    std::map<std::string, double> slideOffsets_;
    double slideFraction_ = 1;
    Platform::Animator::Handle slide_;
    int paintCount_ = 0;
};
