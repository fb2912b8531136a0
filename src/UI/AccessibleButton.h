#pragma once
#include <functional>

#include <QObject>

class QEvent;
class QWidget;

/// Makes a widget that is drawn as something else (a card, a disclosure row, a circle, a toolbar
/// item) one button for the keyboard and for assistive tools: Tab reaches it, Space and Return
/// press it, and a screen reader finds a button whose Press action does what a click does, with a
/// selected state where it shows a choice and an expanded state where it opens a section (read as
/// checked too while open). Each change of either state is announced.
///
/// Attached once to its widget and destroyed with it. Main thread.
class AccessibleButton : public QObject {
  public:
    struct Traits {
        /// What a click does.
        std::function<void()> press;
        /// Whether the button is the current choice; unset for a button that chooses nothing.
        std::function<bool()> selected;
        /// Whether the section it opens is open; unset for a button that opens nothing.
        std::function<bool()> expanded;
    };

    /// Attaches to `widget` (which takes keyboard focus from then on).
    static AccessibleButton* attach(QWidget* widget, Traits traits);
    /// The button attached to `object`, if any.
    static AccessibleButton* of(const QObject* object);

    QWidget* widget() const { return widget_; }
    const Traits& traits() const { return traits_; }
    /// A press by the keyboard or an assistive tool; a disabled widget ignores it.
    void press();
    /// The selected or expanded state changed: assistive tools are told.
    void stateChanged();

    ~AccessibleButton() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    AccessibleButton(QWidget* widget, Traits traits);
    Traits traits_;
    QWidget* widget_;
};
