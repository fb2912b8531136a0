#include "UI/Settings/ShortcutRecorder.h"

#include <QHBoxLayout>

#include "Platform/RunLoop.h"
#include "UI/Settings/ShortcutRecorderButton.h"

ShortcutRecorder::ShortcutRecorder(Observable<std::optional<KeyCombo>>& combo, Platform::RunLoop& loop,
                                   Platform::DesktopWords words, QWidget* parent)
    : QWidget(parent), combo_(combo), loop_(loop), life_(std::make_shared<ShortcutRecorder*>(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new ShortcutRecorderButton(std::move(words));
    button_->setFixedSize(130, 24);
    layout->addWidget(button_);
    std::weak_ptr<ShortcutRecorder*> weak = life_;
    button_->onChange = [weak](const std::optional<KeyCombo>& value) {
        if (auto self = weak.lock())
            (*self)->loop_.post([weak, value] {
                if (auto s = weak.lock()) (*s)->combo_ = value;
            });
    };
    button_->onMessage = [weak](const std::optional<std::string>& text) {
        if (auto self = weak.lock())
            (*self)->loop_.post([weak, text] {
                if (auto s = weak.lock())
                    if ((*s)->onMessage) (*s)->onMessage(text);
            });
    };
    button_->onRecording = [weak](bool recording) {
        if (auto self = weak.lock())
            if ((*self)->onRecording) (*self)->onRecording(recording);
    };
    update();
}

ShortcutRecorder::~ShortcutRecorder() {
    life_.reset();
    // A recording cut short by the pane going away still ends, so the hot key is not left paused.
    if (button_->isRecording() && onRecording) onRecording(false);
}

void ShortcutRecorder::update() {
    if (combo_.get() != button_->combo()) button_->setCombo(combo_.get());
}
