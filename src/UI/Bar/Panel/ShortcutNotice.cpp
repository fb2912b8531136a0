/*
 * Shows short texts beside a bar in one reused window, so a new text replaces the last. show
 * places the text at the bar's middle and starts a timed hide, while place starts none. A hide
 * already pending survives place, so a caller whose text must stay also needs cancelPendingHide.
 */
#include "UI/Bar/Panel/ShortcutNotice.h"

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

ShortcutNotice::ShortcutNotice(Platform::PanelHost& host, Platform::RunLoop& loop)
    : host_(host), loop_(loop) {}

// Sets both window_ and field_ on the first call; later calls return the same window.
Platform::PanelWindow& ShortcutNotice::window() {
    if (window_) return *window_;
    // Made on first use: the window system holds no notice window for bars that never showed one.
    auto* box = new NoticeBox();
    field_ = new QLabel(box);
    QFont f;
    f = SystemFont::sized(f, 12);
    f.setWeight(QFont::Medium);
    field_->setFont(f);
    field_->setStyleSheet("color: white;");
    Platform::PanelStyle style;
    style.level = 4;
    style.ignoresMouse = true;
    style.joinsAllDesktops = true;
    style.hasShadow = true;
    window_ = PopUpWindow::make(host_, style, box, 9);
    return *window_;
}

ShortcutNotice::~ShortcutNotice() {
    // Ended first, so a hide that still runs returns before it touches the window.
    alive_.end();
    hideWork_.cancel();
}

void ShortcutNotice::place(const std::string& text, DockPanel& bar, Point iconCenter) {
    // Must come before field_ is used, since the label is made together with the window.
    Platform::PanelWindow& notice = window();
    field_->setText(QString::fromStdString(text));
    field_->adjustSize();
    // Leaves 12 on each side: a text 100 wide gives a box 124 wide. In the height of 28, a label
    // 16 high sits at 6.
    const double w = field_->width() + 24;
    field_->move(12, (28 - field_->height()) / 2);
    // The settled frame, when set, is preferred to the panel's current one.
    const Rect barFrame = bar.settledFrame ? *bar.settledFrame : bar.frame();
    const Rect visible = bar.visibleFrame();
    notice.setFrame(PopUpPlacement::frame({w, 28}, iconCenter, bar.edge(), barFrame, visible));
    notice.orderFront();
}

void ShortcutNotice::show(const std::string& text, DockPanel& bar) {
    const Rect barFrame = bar.settledFrame ? *bar.settledFrame : bar.frame();
    place(text, bar, {barFrame.midX(), barFrame.midY()});
    // A hide left from an earlier message would otherwise take this one away before its 3 s are
    // over.
    cancelPendingHide();
    auto w = alive_.weak();
    hideWork_ = loop_.postAfter(3.0, [this, w] {
        if (w.expired()) return;
        hideWork_ = {};
        // window_ exists by now, because place made it before this was posted.
        window_->orderOut();
    });
}

void ShortcutNotice::hideTip() {
    cancelPendingHide();
    if (window_) window_->orderOut();
}

void ShortcutNotice::cancelPendingHide() {
    hideWork_.cancel();
}

bool ShortcutNotice::isShown() const {
    return window_ && window_->isVisible();
}
std::string ShortcutNotice::text() const {
    // Empty until the window is first made; after a hide it still returns the last text.
    return field_ ? field_->text().toStdString() : std::string();
}
