#pragma once
#include <functional>
#include <optional>

#include "Model/EffectiveMode.h"
#include "Model/OperatingMode.h"

/// The one gate before every use of Accessibility. Safe to ask from any thread (the scan, badge and
/// Dock queues ask it), since the providers are swapped and read under a lock and run outside it.
namespace OperatingModePolicy {

using ChosenProvider = std::function<std::optional<OperatingMode>()>;
using TrustCheck = std::function<bool()>;

/// Normal is in force only when normal is chosen, or nothing is, and the process is trusted.
EffectiveMode effective(std::optional<OperatingMode> chosen, bool trusted);

/// Reads the chosen mode; until one is installed, no mode counts as chosen.
void setChosenProvider(ChosenProvider provider);
/// The platform's trust check; until one is installed, the process counts as not trusted.
void setTrustCheck(TrustCheck check);

std::optional<OperatingMode> chosen();
/// The mode in force, read afresh: the trust check is not asked when strict is chosen.
EffectiveMode current();

} // namespace OperatingModePolicy
