#pragma once
#include <QObject>

class QFont;

/// Keeps the empty bar's text width (BarLayout) in step with the application font: measures once
/// when made and again whenever the application font changes. One per process, made by the app.
class EmptyTextWidthWatcher final : public QObject {
  public:
    EmptyTextWidthWatcher();
    ~EmptyTextWidthWatcher() override;

    /// The width of the empty text in `appFont`'s family at the empty text's size, rounded up.
    static double measure(const QFont& appFont);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void remeasure();
};
