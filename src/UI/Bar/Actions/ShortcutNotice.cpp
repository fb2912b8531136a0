/*
 * Shows a short text in a small dark box beside a bar and takes it away again. `show` centers it
 * on the bar and arranges for it to disappear after three seconds, while `place` only positions it
 * and leaves the hiding to the caller. One window and one label serve every text, so a new text
 * replaces the old. The pending hide is shared state: `show`, `hideTip` and the destructor cancel
 * it before going on.
 */
#include "UI/Bar/Actions/ShortcutNotice.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

#include "Engine/Bar/PopUpPlacement.h"
#include "Platform/Screens.h"
#include "UI/Bar/Panel/BarModel.h"
#include "UI/Bar/Panel/DockPanel.h"
#include "UI/Bar/PopUps/PopUpWindow.h"
#include "UI/SystemFont.h"

namespace {
class NoticeBox : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.92f));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
    }
};
} // namespace

ShortcutNotice::ShortcutNotice(Platform::PanelHost& host, Platform::RunLoop& loop) : loop_(loop) {
    auto* box = new NoticeBox();
    // The label is a child of the box, so Qt deletes it together with the box; `field_` does not
    // own it.
    field_ = new QLabel(box);
    QFont f;
    f = SystemFont::sized(f, 12);
    f.setWeight(QFont::Medium);
    field_->setFont(f);
    field_->setStyleSheet("color: white;");
    Platform::PanelStyle style;
    style.level = 4;
    // Clicks pass through the notice, so it never blocks what lies under it.
    style.ignoresMouse = true;
    style.joinsAllDesktops = true;
    style.hasShadow = true;
    window_ = PopUpWindow::make(host, style, box, 9);
}

ShortcutNotice::~ShortcutNotice() {
    alive_.end();
    hideWork_.cancel();
}

void ShortcutNotice::place(const std::string& text, DockPanel& bar, Point iconCenter) {
    field_->setText(QString::fromStdString(text));
    field_->adjustSize();
    // 12 points of margin on each side of the text, matching the label's x of 12 below. The height
    // is fixed at 28, so a label 16 high sits at y 6.
    const double w = field_->width() + 24;
    field_->move(12, (28 - field_->height()) / 2);
    // While a settled frame is set, it is used instead of the bar's present frame.
    const Rect barFrame = bar.settledFrame ? *bar.settledFrame : bar.frame();
    const Rect visible = bar.visibleFrame();
    window_->setFrame(PopUpPlacement::frame({w, 28}, iconCenter, bar.edge(), barFrame, visible));
    window_->orderFront();
}

void ShortcutNotice::show(const std::string& text, DockPanel& bar) {
    const Rect barFrame = bar.settledFrame ? *bar.settledFrame : bar.frame();
    place(text, bar, {barFrame.midX(), barFrame.midY()});
    // Without this, the timer of an earlier text would still run and take the new one away too
    // soon.
    cancelPendingHide();
    auto w = alive_.weak();
    hideWork_ = loop_.postAfter(3.0, [this, w] {
        // The closure holds a bare `this`, so the handle must be tested before any member is
        // touched.
        if (w.expired()) return;
        hideWork_ = {};
        window_->orderOut();
    });
}

void ShortcutNotice::hideTip() {
    cancelPendingHide();
    window_->orderOut();
}

void ShortcutNotice::cancelPendingHide() {
    hideWork_.cancel();
}

bool ShortcutNotice::isShown() const {
    return window_->isVisible();
}
std::string ShortcutNotice::text() const {
    return field_->text().toStdString();
}
