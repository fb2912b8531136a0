#pragma once
#include <functional>
#include <optional>
#include <string>

#include <QPointer>
#include <QPushButton>

#include "Base/DesktopWords.h"
#include "Model/KeyCombo.h"

/// The push button that records the global shortcut: a click starts recording, the next key press
/// is accepted, refused with a message (recording goes on), clears the shortcut (Delete) or cancels
/// (Escape). Losing focus, the window losing activation or leaving the window ends a recording.
class ShortcutRecorderButton : public QPushButton {
  public:
    /// Combinations and messages are shown in `words`, the desktop's.
    explicit ShortcutRecorderButton(Platform::DesktopWords words, QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    /// Shows the combination; calls no hook.
    void setCombo(const std::optional<KeyCombo>& combo);
    const std::optional<KeyCombo>& combo() const { return combo_; }
    bool isRecording() const { return recording_; }

    std::function<void(const std::optional<KeyCombo>&)> onChange;
    std::function<void(const std::optional<std::string>&)> onMessage;
    std::function<void(bool)> onRecording;

    /// A key press as the recorder takes it: the toolkit's key and modifiers.
    void handleKey(int qtKey, Qt::KeyboardModifiers modifiers);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setRecording(bool recording);
    void applyTitle();
    void endAndClearFocus();
    void watchWindow();

    Platform::DesktopWords words_;
    std::optional<KeyCombo> combo_;
    bool recording_ = false;
    QPointer<QWidget> watchedWindow_;
};
