#pragma once

namespace Platform {

/// Starts this program again once the running process has ended, for a permission that takes
/// effect only in a new process.
class Relauncher {
  public:
    virtual ~Relauncher() = default;
    /// Arranges the new start; false when it could not be arranged (the caller must then not quit).
    virtual bool relaunchAfterExit() = 0;
};

} // namespace Platform
