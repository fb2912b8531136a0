#pragma once
#include "UI/Bar/Coordinator/BarsControlling.h"

/// Starts and stops the real bars around the Setup window: they stop while it is open and start
/// when it closes. Main thread only.
class BarLifecycle {
  public:
    explicit BarLifecycle(BarsControlling& bars) : bars_(bars) {}

    /// At launch: without a completed setup the bars stay stopped until Setup closes.
    void launched(bool setupCompleted);
    void setupWillOpen();
    void setupDidClose();

    bool isRunning() const { return isRunning_; }
    bool setupIsOpen() const { return setupIsOpen_; }

  private:
    BarsControlling& bars_;
    bool isRunning_ = false;
    bool setupIsOpen_ = false;
};
