#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

/// Hears a window's close: installed on the window, it calls `closed` and lets the close go on.
class WindowCloseFilter : public QObject {
  public:
    WindowCloseFilter(QObject* parent, std::function<void()> closed)
        : QObject(parent), closed_(std::move(closed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && closed_) closed_();
        return false;
    }

  private:
    std::function<void()> closed_;
};
