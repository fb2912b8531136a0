#pragma once

/// What can start and stop a set of bars: the real bar coordinator, or a fake in tests.
class BarsControlling {
  public:
    virtual ~BarsControlling() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};
