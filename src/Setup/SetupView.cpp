/*
 * Builds the fixed-size setup page and keeps it in step with the model. The two buttons move the
 * model's flow and touch no widget themselves; the model's observers then call changed(), which
 * builds a new screen when the step differs from the one shown and otherwise refreshes the current
 * screen in place. Both paths end in refreshFrame(), which sets the indicator, buttons and hint
 * from the model. The constructor makes the widgets before it observes the model and shows the
 * first step, because those calls use them.
 */
#include "Setup/SetupView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "UI/FocusRing.h"

using namespace GuideWidgets;

namespace {
QFrame* setupDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QString("background: %1;").arg(Colours::separator().name()));
    return line;
}
} // namespace

SetupView::SetupView(SetupModel& model, QPixmap appIcon, QWidget* parent)
    : QWidget(parent), model_(model), appIcon_(std::move(appIcon)) {
    setFixedSize(viewWidth, viewHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colours::windowBackground());
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    indicator_ = new SetupStepIndicator(model_.flow.step(), model_.flow.visibleSteps(), this);
    indicator_->setFixedHeight(22 + 28);
    v->addWidget(indicator_);
    v->addWidget(setupDivider(this));
    scroll_ = new QScrollArea(this);
    // The page takes the viewport's width, so its text wraps to fit and the horizontal bar can
    // stay off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // The stretch gives the scroll area what is left of the 520 in height: 50 go to the indicator,
    // 2 to the dividers, and the button bar takes its own height.
    v->addWidget(scroll_, 1);
    v->addWidget(setupDivider(this));

    auto* bar = new QWidget(this);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(24, 14, 24, 14);
    back_ = new QPushButton("Back", bar);
    h->addWidget(back_);
    h->addSpacing(12);
    hint_ = new QLabel(bar);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint_->setFont(calloutFont());
    h->addWidget(hint_, 1);
    continue_ = new QPushButton("Continue", bar);
    continue_->setDefault(true);
    h->addWidget(continue_);
    // A default button's frame looks as a focused one's: the ring tells which has the keyboard.
    for (auto* b : {back_, continue_})
        FocusRing::attach(b);
    v->addWidget(bar);
    QObject::connect(back_, &QPushButton::clicked, this, [this] { model_.flow.goBack(); });
    QObject::connect(continue_, &QPushButton::clicked, this, [this] { model_.flow.advance(); });

    tokens_ = model_.observeAll([this] { changed(); });
    // showStep() picks the screen by shownStep_, so the flow's step is copied first. With the
    // default value, a flow that starts further on would get the mode screen.
    shownStep_ = model_.flow.step();
    showStep();
}

// Names one missing permission at a time, Accessibility first: with both missing, the Screen
// Recording hint appears only after Accessibility is granted.
QString SetupView::hintText(const SetupModel& model) {
    if (model.flow.step() != SetupStep::permissions) return {};
    if (!model.flow.accessibilityGranted())
        return "Allow Accessibility to continue, or go Back and choose Strict Mode.";
    if (!model.screenRecordingGranted())
        return QString::fromStdString(model.words().text(Platform::Phrase::setupScreenRecordingHint));
    return {};
}

// Returns after showStep() because that has already refreshed the frame, and a newly built screen
// needs no refresh.
void SetupView::changed() {
    if (model_.flow.step() != shownStep_) {
        shownStep_ = model_.flow.step();
        showStep();
        return;
    }
    if (screen_) screen_->refresh();
    refreshFrame();
}

// Callers set shownStep_ first. Each call builds a new page, so nothing kept only in the old
// screen's widgets survives a step change; going Back builds that screen anew from the model.
void SetupView::showStep() {
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    SetupScreen* screen = nullptr;
    switch (shownStep_) {
    case SetupStep::mode:
        screen = new SetupModeStep(model_, appIcon_, page);
        break;
    case SetupStep::permissions:
        screen = new SetupPermissionsContent(model_, page);
        break;
    case SetupStep::appearance:
        screen = new SetupAppearanceStep(model_, page);
        break;
    case SetupStep::startup:
        screen = new SetupStartupStep(model_, page);
        break;
    case SetupStep::done:
        screen = new SetupDoneStep(model_, page);
        break;
    }
    // Held at the top at its own height: extra room goes below it, not between its lines.
    v->addWidget(screen, 0, Qt::AlignTop);
    v->addStretch(1);
    screen_ = screen;
    // Deferred: the click that moved the flow may still be running inside the old screen.
    if (QWidget* old = scroll_->takeWidget()) {
        // takeWidget() has released this page, so setWidget() below does not find it and delete it
        // at once.
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(page);
    // A widget put into a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    page->show();
    // The scroll bar outlives the pages, so the last step's position could otherwise carry over.
    scroll_->verticalScrollBar()->setValue(0);
    refreshFrame();
}

void SetupView::refreshFrame() {
    const SetupStep step = model_.flow.step();
    indicator_->set(step, model_.flow.visibleSteps());
    // When Back is hidden, the hint's stretch takes up its room and Continue stays at the right
    // edge.
    back_->setVisible(step != SetupStep::mode);
    continue_->setText(step == SetupStep::done ? "Start Using Tavrelin" : "Continue");
    continue_->setEnabled(model_.flow.canContinue());
    const QString hint = hintText(model_);
    hint_->setText(hint);
    QPalette pal = hint_->palette();
    // The same test as the first hint in hintText(), so orange and medium weight go with the
    // Accessibility line alone; the Screen Recording line keeps the secondary colour and normal
    // weight.
    const bool warning = step == SetupStep::permissions && !model_.flow.accessibilityGranted();
    pal.setColor(QPalette::WindowText, warning ? Colours::orange() : Colours::secondaryText());
    hint_->setPalette(pal);
    QFont f = calloutFont();
    f.setWeight(warning ? QFont::Medium : QFont::Normal);
    hint_->setFont(f);
}

// Qt gives default buttons their Return key only inside a QDialog, and this is a plain widget.
// While Continue is disabled the key goes on to the base class.
void SetupView::keyPressEvent(QKeyEvent* event) {
    // Return presses the main button, as a window's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && continue_->isEnabled()) {
        continue_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
