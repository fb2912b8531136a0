/*
 * Joins the recorder button to the stored combination in both directions: the button's hooks carry
 * changes and messages out through the run loop, and `update` carries the stored value in. The
 * button's recording state is passed on directly, without a post.
 */
#include "UI/Settings/ShortcutRecorder.h"

#include <QHBoxLayout>

#include "Platform/RunLoop.h"
#include "UI/Settings/ShortcutRecorderButton.h"

ShortcutRecorder::ShortcutRecorder(Observable<std::optional<KeyCombo>>& combo, Platform::RunLoop& loop,
                                   Platform::DesktopWords words, QWidget* parent)
    : QWidget(parent), combo_(combo), loop_(loop) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new ShortcutRecorderButton(std::move(words));
    button_->setFixedSize(130, 24);
    layout->addWidget(button_);
    // The weak handle is checked when the button calls a hook and again when the posted work runs,
    // since the recorder may be destroyed between the two.
    const auto weak = life_.weak();
    button_->onChange = [weak](const std::optional<KeyCombo>& value) {
        if (auto* self = weak.get())
            self->loop_.post([weak, value] {
                if (auto* s = weak.get()) s->combo_ = value;
            });
    };
    button_->onMessage = [weak](const std::optional<std::string>& text) {
        if (auto* self = weak.get())
            self->loop_.post([weak, text] {
                if (auto* s = weak.get())
                    if (s->onMessage) s->onMessage(text);
            });
    };
    button_->onRecording = [weak](bool recording) {
        if (auto* self = weak.get())
            if (self->onRecording) self->onRecording(recording);
    };
    update();
}

ShortcutRecorder::~ShortcutRecorder() {
    life_.end();
    // A recording cut short by the pane going away still ends, so the hot key is not left paused.
    if (button_->isRecording() && onRecording) onRecording(false);
}

void ShortcutRecorder::update() {
    // After an accepted key the button already holds the new value, so an update that follows the
    // posted write finds both equal.
    if (combo_.get() != button_->combo()) button_->setCombo(combo_.get());
}
