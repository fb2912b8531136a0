#pragma once
#include "Platform/Posix/PosixFileSystem.h"

namespace Platform::X11 {

/// The machine's files as this desktop's file managers show them: a desktop entry by its own name.
class X11FileSystem final : public PosixFileSystem {
  public:
    std::string displayName(const std::string& path) const override;
};

} // namespace Platform::X11
