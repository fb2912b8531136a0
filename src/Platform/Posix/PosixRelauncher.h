#pragma once
#include <string>
#include <vector>

#include "Platform/Relauncher.h"

namespace Platform::Posix {

/// Starts `executable` with `arguments` (an argument vector, never a shell line) once this
/// process has ended: a detached helper waits until the last copy of a pipe's write end, held
/// only by this process, closes with it, then replaces itself with the program.
class PosixRelauncher final : public Relauncher {
  public:
    PosixRelauncher(std::string executable, std::vector<std::string> arguments);
    ~PosixRelauncher() override;
    PosixRelauncher(const PosixRelauncher&) = delete;
    PosixRelauncher& operator=(const PosixRelauncher&) = delete;

    /// False when the program cannot be run or the helper cannot be started.
    bool relaunchAfterExit() override;

    /// Lets the helper go on at once, as if this process had ended (for tests).
    void releaseHelper();

  private:
    std::string executable_;
    std::vector<std::string> arguments_;
    int holdFd_ = -1;
};

} // namespace Platform::Posix
