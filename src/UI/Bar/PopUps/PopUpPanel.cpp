/*
 * Builds the window and glass background that pop-ups share, and passes pointer and outside-press
 * events to the owner's hooks. Enter and exit are wired behind a weak reference, so they fall
 * silent once the panel's life ends. Outside presses count only between installMonitors and
 * removeMonitors.
 */
#include "UI/Bar/PopUps/PopUpPanel.h"

#include <QWidget>

#include "UI/Bar/PopUps/GlassBackgroundView.h"
#include "UI/Bar/PopUps/PopUpWindow.h"

namespace {
constexpr int popUpLevel = 4;
constexpr double popUpCornerRadius = 14;
} // namespace

PopUpPanel::PopUpPanel(Platform::PanelHost& host, Platform::Pointer* pointer)
    : background_(new HoverGlassBackgroundView()), pointer_(pointer) {
    Platform::PanelStyle style;
    style.level = popUpLevel;
    style.hasShadow = true;
    window_ = PopUpWindow::make(host, style, background_, popUpCornerRadius);
    auto w = weakPanel();
    background_->onEnter = [this, w] {
        if (!w.expired() && onPointerEntered) onPointerEntered();
    };
    background_->onExit = [this, w] {
        if (!w.expired() && onPointerExited) onPointerExited();
    };
}

PopUpPanel::~PopUpPanel() {
    // Comes first, so an enter or exit during teardown calls no hook.
    alive_.end();
    removeMonitors();
}

GlassBackgroundView& PopUpPanel::background() {
    return *background_;
}

void PopUpPanel::installMonitors() {
    monitors_.install(pointer_, *window_, onOutsideClick, shouldIgnoreLocalPress);
}

void PopUpPanel::removeMonitors() {
    monitors_.remove();
}

void PopUpPanel::discardLater(QWidget* view) {
    view->hide();
    view->deleteLater();
}
