#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "Model/EffectiveMode.h"
#include "Model/OperatingMode.h"

namespace Platform {
class Defaults;
}

/// The one gate before every use of Accessibility.
namespace OperatingModePolicy {

using ChosenProvider = std::function<std::optional<OperatingMode>()>;
using TrustCheck = std::function<bool()>;

/// Normal is in force only when normal is chosen, or nothing is, and the process is trusted.
EffectiveMode effective(std::optional<OperatingMode> chosen, bool trusted);

/// The mode chosen in the app's settings; none when nothing readable is stored.
std::optional<OperatingMode> chosenIn(const Platform::Defaults& defaults);

/// The app makes one gate over the stored choice and the platform's trust check and hands it to
/// every component that asks. It never changes once made, so the scan, badge and Dock queues may
/// ask it from their own threads.
class Gate {
  public:
    /// Nothing chosen and not trusted: strict.
    Gate() = default;
    Gate(ChosenProvider chosen, TrustCheck trust);

    /// The chosen mode, read afresh; none when nothing is chosen.
    std::optional<OperatingMode> chosen() const;
    /// The mode in force, read afresh: the trust check is not asked when strict is chosen.
    EffectiveMode current() const;
    bool isNormal() const { return current() == EffectiveMode::normal; }

  private:
    ChosenProvider chosen_;
    TrustCheck trust_;
};

using SharedGate = std::shared_ptr<const Gate>;

/// The gate of a component made without one: never normal.
SharedGate strictGate();
/// "Is normal in force?" as a hook; it keeps the gate alive for queues that outlive its maker.
std::function<bool()> normalCheck(SharedGate gate);

} // namespace OperatingModePolicy
