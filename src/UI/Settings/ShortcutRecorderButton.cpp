/*
 * Runs a push button with two states: idle, it shows the stored combination; recording, it takes
 * key presses. A mouse press starts a recording, and `handleKey` then translates each key and acts
 * on the outcome `ShortcutRecording` gives it. Changes of state go through `setRecording`,
 * whichever of a key, a focus loss, a hide or a window deactivation caused them.
 */
#include "UI/Settings/ShortcutRecorderButton.h"

#include <QKeyEvent>

#include "Model/ShortcutRecording.h"
#include "Platform/Support/KeyCodeTable.h"

namespace {

// A modifier pressed alone is not yet a combination: for Control+K the Control press arrives first
// and must be passed over, so that K is judged with Control held.
bool recorderModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// A key code no key has a name for, so the combination is refused as unusable.
constexpr uint32_t recorderUnnamedKey = 127;

} // namespace

ShortcutRecorderButton::ShortcutRecorderButton(Platform::DesktopWords words, QWidget* parent)
    : QPushButton(parent), words_(std::move(words)) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    applyTitle();
}

ShortcutRecorderButton::~ShortcutRecorderButton() {
    // The watched window is held in a QPointer, which reads null once that window is gone.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void ShortcutRecorderButton::setCombo(const std::optional<KeyCombo>& combo) {
    combo_ = combo;
    applyTitle();
}

void ShortcutRecorderButton::setRecording(bool recording) {
    // An end can be asked for twice: `clearFocus` in `endAndClearFocus` brings a focus-out event,
    // which asks for false again. Returning here keeps `onRecording` to one call for each real
    // change.
    if (recording == recording_) return;
    recording_ = recording;
    if (onRecording) onRecording(recording);
    applyTitle();
}

void ShortcutRecorderButton::applyTitle() {
    if (recording_)
        setText("Type shortcut");
    else
        setText(combo_ ? QString::fromStdString(combo_->displayString(words_)) : QString("Not set"));
}

void ShortcutRecorderButton::mousePressEvent(QMouseEvent* event) {
    // The press starts a recording instead of clicking the button.
    event->accept();
    // The window is looked up at each press, because the button may have been placed in a window,
    // or moved to another, after it was built.
    watchWindow();
    setFocus(Qt::MouseFocusReason);
    setRecording(true);
    if (onMessage) onMessage(std::nullopt);
}

void ShortcutRecorderButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ShortcutRecorderButton::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    handleKey(event->key(), event->modifiers());
}

bool ShortcutRecorderButton::event(QEvent* event) {
    // While recording, every key press is ours: no menu shortcut or default button may take it.
    if (recording_ && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void ShortcutRecorderButton::handleKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (!recording_ || recorderModifierOnly(qtKey)) return;
    // A key missing from the table still goes to `interpret` under the unnamed code, so the person
    // gets an answer instead of silence.
    const uint32_t code = Platform::KeyCodeTable::keyCode(qtKey).value_or(recorderUnnamedKey);
    const auto outcome =
        ShortcutRecording::interpret(code, Platform::KeyCodeTable::modifiers(modifiers), words_);
    switch (outcome.kind) {
    case ShortcutRecording::Kind::message:
        if (onMessage) onMessage(outcome.text);
        return;
    case ShortcutRecording::Kind::accept:
        // Stored before the recording ends, because ending it redraws the title from `combo_`.
        combo_ = outcome.combo;
        if (onChange) onChange(combo_);
        endAndClearFocus();
        return;
    case ShortcutRecording::Kind::clear:
        combo_ = std::nullopt;
        if (onChange) onChange(std::nullopt);
        endAndClearFocus();
        return;
    case ShortcutRecording::Kind::cancel:
        endAndClearFocus();
        return;
    }
}

void ShortcutRecorderButton::endAndClearFocus() {
    setRecording(false);
    if (hasFocus()) clearFocus();
}

void ShortcutRecorderButton::focusOutEvent(QFocusEvent* event) {
    // Losing focus to a change of active window is handled by the window watch below.
    if (event->reason() != Qt::ActiveWindowFocusReason) setRecording(false);
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event) {
    setRecording(false);
    QPushButton::hideEvent(event);
}

void ShortcutRecorderButton::watchWindow() {
    QWidget* w = window();
    if (w == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    if (w) w->installEventFilter(this);
}

bool ShortcutRecorderButton::eventFilter(QObject* watched, QEvent* event) {
    // Only the window's deactivation is acted on; the base class's answer lets the event go on to
    // the window.
    if (watched == watchedWindow_ && event->type() == QEvent::WindowDeactivate && recording_)
        endAndClearFocus();
    return QPushButton::eventFilter(watched, event);
}
