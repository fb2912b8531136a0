#pragma once
#include "Platform/SystemIcons.h"

#include <set>

namespace Platform {

/// The simulated system's pictures: plain tiles, one colour per picture, each call a new copy.
/// A test removes pictures to play a system that lacks them.
class SimSystemIcons final : public SystemIcons {
  public:
    static constexpr uint32_t trashFullColour = 0xff3a6ea5;
    static constexpr uint32_t trashEmptyColour = 0xffa5b4c8;
    static constexpr uint32_t applicationColour = 0xff7e848a;

    ImageRef systemImage(SystemImage which) const override;
    ImageRef genericApplicationIcon() const override;

    void remove(SystemImage which) { missing_.insert(which); }
    void restore(SystemImage which) { missing_.erase(which); }

  private:
    std::set<SystemImage> missing_;
};

} // namespace Platform
