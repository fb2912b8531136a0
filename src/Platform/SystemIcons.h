#pragma once
#include "Base/Image.h"

namespace Platform {

/// Pictures the system itself provides, named by what they show.
enum class SystemImage { trashFull, trashEmpty };

/// The system's own pictures. Main thread only.
class SystemIcons {
  public:
    virtual ~SystemIcons() = default;
    /// A fresh copy of the system's picture (never an image handed out before); none when this
    /// system has no such picture.
    virtual ImageRef systemImage(SystemImage which) const = 0;
    /// A fresh copy of the icon the workspace shows for an application bundle; never none.
    virtual ImageRef genericApplicationIcon() const = 0;
};

} // namespace Platform
