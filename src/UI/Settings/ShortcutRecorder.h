#pragma once
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "Base/DesktopWords.h"
#include "Base/Lifetime.h"
#include "Base/Observable.h"
#include "Base/ObserverToken.h"
#include "Model/KeyCombo.h"

class ShortcutRecorderButton;
namespace Platform {
class RunLoop;
}

/// The recorder bound to a stored combination: shows the field's value and writes what the person
/// records back into it. Writes and messages reach the model on a later turn of the run loop, never
/// inside the key event; the start and end of a recording are told at once, so the live hot key is
/// paused before the next key arrives.
class ShortcutRecorder : public QWidget {
  public:
    /// Combinations and messages are shown in `words`, the desktop's.
    ShortcutRecorder(Observable<std::optional<KeyCombo>>& combo, Platform::RunLoop& loop,
                     Platform::DesktopWords words, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    std::function<void(const std::optional<std::string>&)> onMessage;
    std::function<void(bool)> onRecording;

    /// Shows the field's value when it differs from the button's.
    void update();
    ShortcutRecorderButton* button() const { return button_; }

  private:
    Observable<std::optional<KeyCombo>>& combo_;
    Platform::RunLoop& loop_;
    ShortcutRecorderButton* button_;
    Platform::Lifetime<ShortcutRecorder> life_{this};
};
