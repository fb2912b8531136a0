#pragma once
#include <functional>

#include <QObject>

class QScreen;

/// Tells its owner when any display changes: one added or removed, the primary one changing, or a
/// display's resolution or work area (the part panels leave free) changing. Driven by the
/// toolkit's screen signals; nothing runs while the displays stay as they are.
class ScreenChangeWatch : public QObject {
  public:
    /// `changed` runs on the main thread for each change; the watch ends with `parent`.
    ScreenChangeWatch(QObject* parent, std::function<void()> changed);

  private:
    void watch(QScreen* screen);
    std::function<void()> changed_;
};
