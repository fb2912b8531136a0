#pragma once
#include <functional>

#include "Engine/Actions/OperatingModePolicy.h"

/// Reports when the mode in force changes. It has no timer: the permission tick and the mode
/// hooks of Settings and setup call `check()`.
class OperatingModeMonitor {
  public:
    using Reader = std::function<EffectiveMode()>;

    /// `last` starts at the current value of `read` (the app's gate); none reads strict.
    explicit OperatingModeMonitor(Reader read);

    /// Re-reads the mode; on a change remembers it and calls `onChange` with the new value.
    void check();

    EffectiveMode last() const { return last_; }
    std::function<void(EffectiveMode)> onChange;

  private:
    Reader read_;
    EffectiveMode last_;
};
