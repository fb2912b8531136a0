#pragma once
#include <QObject>

class QAbstractScrollArea;

/// Lets the wheel scroll a page over its sliders, spin boxes and pop-up buttons: such a control
/// takes the wheel only once the person has focused it (a click or Tab), so scrolling through the
/// page never changes a setting on the way. Lives as long as the page.
class WheelScrollsPage : public QObject {
  public:
    explicit WheelScrollsPage(QAbstractScrollArea* page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractScrollArea* page_;
};
