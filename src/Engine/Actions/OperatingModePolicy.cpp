#include "Engine/Actions/OperatingModePolicy.h"

#include <memory>
#include <mutex>

namespace OperatingModePolicy {
namespace {

struct Providers {
    std::mutex lock;
    std::shared_ptr<const ChosenProvider> chosen;
    std::shared_ptr<const TrustCheck> trust;
};

Providers& providers() {
    static Providers p;
    return p;
}

} // namespace

EffectiveMode effective(std::optional<OperatingMode> chosen, bool trusted) {
    if (chosen == OperatingMode::strict) return EffectiveMode::strict;
    return trusted ? EffectiveMode::normal : EffectiveMode::strict;
}

void setChosenProvider(ChosenProvider provider) {
    auto p = provider ? std::make_shared<const ChosenProvider>(std::move(provider)) : nullptr;
    std::lock_guard guard(providers().lock);
    providers().chosen = std::move(p);
}

void setTrustCheck(TrustCheck check) {
    auto p = check ? std::make_shared<const TrustCheck>(std::move(check)) : nullptr;
    std::lock_guard guard(providers().lock);
    providers().trust = std::move(p);
}

std::optional<OperatingMode> chosen() {
    std::shared_ptr<const ChosenProvider> provider;
    {
        std::lock_guard guard(providers().lock);
        provider = providers().chosen;
    }
    return provider ? (*provider)() : std::nullopt;
}

EffectiveMode current() {
    const auto mode = chosen();
    if (mode == OperatingMode::strict) return EffectiveMode::strict;
    std::shared_ptr<const TrustCheck> check;
    {
        std::lock_guard guard(providers().lock);
        check = providers().trust;
    }
    return effective(mode, check && (*check)());
}

} // namespace OperatingModePolicy
