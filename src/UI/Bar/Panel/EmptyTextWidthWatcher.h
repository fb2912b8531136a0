#pragma once
#include <QObject>

class QFont;

/// Keeps the width of the empty bar's text in step with the application font: measures once when
/// made and again whenever the application font changes. One per process, made by the app, which
/// hands the width to the bars.
class EmptyTextWidthWatcher final : public QObject {
  public:
    EmptyTextWidthWatcher();
    ~EmptyTextWidthWatcher() override;

    /// The width last measured; 0 until fonts can be measured.
    double width() const { return width_; }

    /// The width of the empty text in `appFont`'s family at the empty text's size, rounded up.
    static double measure(const QFont& appFont);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void remeasure();

    double width_ = 0;
};
