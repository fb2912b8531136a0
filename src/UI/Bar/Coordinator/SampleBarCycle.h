#pragma once
#include <cstdint>
#include <memory>

#include "Base/Lifetime.h"
#include "Platform/Screens.h"
#include "UI/Bar/Content/BarContent.h"
#include "UI/Bar/Coordinator/BarCycle.h"

class BarController;

/// The setup flow's preview: the same made-up look on every display that wants a bar, a "PREVIEW"
/// tag beside each bar, and panels that only show (no pointer, presses or drops). It follows nothing
/// but the screens and the settings the preview shows.
class SampleBarCycle final : public BarCycle {
  public:
    explicit SampleBarCycle(BarController& c);
    ~SampleBarCycle() override;

    void watch(const WindowEnumerator&) override {}
    void unwatch() override {}
    void apply(const WindowSnapshot& snapshot, bool screensChanged) override;
    /// The tag follows its bar.
    void barChanged(Bar& bar) override;
    void barRemoved(Bar& bar) override;
    bool isFullScreen(int32_t, uint32_t) const override { return false; }
    void forgetHidden(int32_t) override {}

  private:
    std::shared_ptr<Bar> createBar(uint32_t displayID, const Platform::ScreenInfo& screen,
                                   const BarContent& look);
    void positionLabel(Bar& bar);

    BarController& c_;
    /// Declared last so it ends first.
    Platform::Lifetime<SampleBarCycle> life_{this};
};
