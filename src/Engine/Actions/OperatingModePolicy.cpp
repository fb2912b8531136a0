/*
 * Decides between normal and strict mode from the stored choice and the trust in the process. A
 * gate holds one hook for each and calls them at every question instead of keeping an answer, so a
 * changed choice or grant shows at the next one.
 */
#include "Engine/Actions/OperatingModePolicy.h"

#include "Platform/Defaults.h"
#include "Settings/Preferences.h"

namespace OperatingModePolicy {

EffectiveMode effective(std::optional<OperatingMode> chosen, bool trusted) {
    if (chosen == OperatingMode::strict) return EffectiveMode::strict;
    return trusted ? EffectiveMode::normal : EffectiveMode::strict;
}

std::optional<OperatingMode> chosenIn(const Platform::Defaults& defaults) {
    const Platform::PlistValue stored = defaults.object(Preferences::Keys::operatingMode);
    const std::string* text = stored.asString();
    // None does not mean strict: `effective` answers normal for it when the process is trusted.
    return text ? operatingModeFromRaw(*text) : std::nullopt;
}

Gate::Gate(ChosenProvider chosen, TrustCheck trust) : chosen_(std::move(chosen)), trust_(std::move(trust)) {}

std::optional<OperatingMode> Gate::chosen() const {
    return chosen_ ? chosen_() : std::nullopt;
}

EffectiveMode Gate::current() const {
    const auto mode = chosen();
    if (mode == OperatingMode::strict) return EffectiveMode::strict;
    // A missing trust hook counts as not trusted.
    return effective(mode, trust_ && trust_());
}

SharedGate strictGate() {
    static const SharedGate gate = std::make_shared<const Gate>();
    return gate;
}

std::function<bool()> normalCheck(SharedGate gate) {
    // Replaced here so that the hook can call the gate without a null test.
    if (!gate) gate = strictGate();
    return [gate = std::move(gate)] { return gate->isNormal(); };
}

} // namespace OperatingModePolicy
