#pragma once
#include <functional>

#include "Engine/Actions/OperatingModePolicy.h"

/// Reports when the mode in force changes. It has no timer: the permission tick and the mode
/// hooks of Settings and setup call `check()`.
class OperatingModeMonitor {
  public:
    using Reader = std::function<EffectiveMode()>;

    /// `read` defaults to the policy's mode in force; `last` starts at its current value.
    explicit OperatingModeMonitor(Reader read = OperatingModePolicy::current);

    /// Re-reads the mode; on a change remembers it and calls `onChange` with the new value.
    void check();

    EffectiveMode last() const { return last_; }
    std::function<void(EffectiveMode)> onChange;

  private:
    Reader read_;
    EffectiveMode last_;
};
