#pragma once
#include <map>
#include <memory>
#include <mutex>

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "Platform/RunLoop.h"

namespace Platform {

/// The main loop over Qt's event loop. Qt's timers keep firing inside the nested loops that
/// menus, modal dialogs and drags run, which is what every pulse of the app relies on.
class QtRunLoop final : public RunLoop {
  public:
    QtRunLoop();
    ~QtRunLoop() override;

    void post(Task task) override;
    Cancellable postAfter(double seconds, Task task) override;
    Cancellable timer(double interval, double tolerance, bool repeats, Task task) override;
    SerialQueue& queue(const std::string& name) override;
    void global(Task task) override;
    bool stopBackground(double seconds) override;
    bool isMainThread() const override;

    /// Timers alive on the main loop now (armed, or fired and not yet released).
    int liveTimerCount() const { return liveTimers_; }
    /// The Qt timer kind that honours `tolerance` for a timer of `interval` seconds.
    static Qt::TimerType timerTypeFor(double interval, double tolerance);

  private:
    class Worker;
    QPointer<QObject> context_;
    int liveTimers_ = 0; // main thread only
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Worker>> queues_;
    /// The loop's own pool, not Qt's global one: the loop decides when its work is dropped and
    /// waited for, not the application object's teardown.
    QThreadPool pool_;
};

} // namespace Platform
