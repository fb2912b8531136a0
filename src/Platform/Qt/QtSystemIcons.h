#pragma once
#include "Platform/SystemIcons.h"

namespace Platform {

/// The system's pictures from the desktop's icon theme.
class QtSystemIcons final : public SystemIcons {
  public:
    ImageRef systemImage(SystemImage which) const override;
    ImageRef genericApplicationIcon() const override;
};

} // namespace Platform
