// Every typed read of the settings over any stored values: each answers a usable value, and a
// usable value written reads back as itself without disturbing the other settings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/Preferences.h"

using Platform::PlistValue;
using Keys = Preferences::Keys;

// Fills a domain with arbitrary values, checks the typed reads over it, then writes one shortcut
// and compares the domain with what was put in. The reads come first because the write may replace
// the stored shortcut they are meant to face.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Setting keys and likely values share one list, so a value's text can also become a key. Such
    // entries belong to no setting listed here, yet the last loop expects them to survive too.
    static const std::vector<std::string> words{Keys::setupCompleted,
                                                Keys::operatingMode,
                                                Keys::hidingMode,
                                                Keys::secondClick,
                                                Keys::multiWindowClick,
                                                Keys::fadeUntilHovered,
                                                Keys::glassEffect,
                                                Keys::toggleBarsShortcut,
                                                Keys::showRecentApps,
                                                Keys::recentAppCount,
                                                Keys::iconSize,
                                                Keys::digitalClock,
                                                Keys::leaveStripVisible,
                                                Keys::showDownloads,
                                                Keys::showTrash,
                                                "12:256",
                                                "0:4352",
                                                "49:2304",
                                                "off",
                                                "onHover",
                                                "mostRecent",
                                                "cycle",
                                                "sendBack",
                                                "YES"};
    FuzzSupport::Bytes in(data, size);
    PlistValue::Dictionary stored;
    for (int i = 0; i < 8 && !in.empty(); ++i)
        stored[in.wordOrText(words)] = FuzzSupport::plist(in, words, 2);
    // The domain is shared with the settings object, so the checks can look at the stored values
    // directly, beside the typed reads.
    auto defaults = std::make_shared<Platform::MemoryDefaults>("", stored);
    Preferences prefs(defaults);

    const double icon = prefs.iconSize();
    // Sizes run from 32 to 64 in steps of four. A stored 50 must not come back as 50: 50 - 32 is
    // 18, which leaves 2 over. A NaN fails the range comparisons as well.
    FUZZ_CHECK(icon >= 32 && icon <= 64 && std::fmod(icon - 32, 4) == 0);
    const int recent = prefs.recentAppCount();
    FUZZ_CHECK(recent >= 3 && recent <= 15);
    if (const auto combo = prefs.toggleBarsShortcut()) {
        // A shortcut that is read at all is a usable one; a stored combination with a problem has
        // to read as none.
        FUZZ_CHECK(!combo->problem());
        FUZZ_CHECK(KeyCombo::fromEncoded(combo->encoded()) == combo);
    }
    const EffectiveSettings effective = prefs.effective();
    FUZZ_CHECK(effective.toggleBarsShortcut == prefs.toggleBarsShortcut());
    FUZZ_CHECK(effective.glassEffect == prefs.glassEffect());
    (void)prefs.multiWindowClick();
    for (const char* key : {Keys::setupCompleted, Keys::showTrash, Keys::digitalClock}) {
        const PlistValue value = defaults->object(key);
        // The fallback passed is the opposite of the stored value, so an answer taken from the
        // fallback shows up: with true stored, the fallback is false and the read must still give
        // true. Values that are no boolean are passed over.
        if (const auto b = value.asBool()) FUZZ_CHECK(Preferences::readBool(*defaults, key, !*b) == *b);
    }

    // A usable shortcut written reads back as itself; nothing else changes.
    const KeyCombo combo{in.u32() % 128, in.u32() & KeyCombo::allModifiers};
    // Called for unusable combinations too. After one of those the shortcut reads as none, even if
    // a usable one was stored before.
    prefs.setToggleBarsShortcut(combo);
    if (!combo.problem())
        FUZZ_CHECK(prefs.toggleBarsShortcut() == combo);
    else
        FUZZ_CHECK(!prefs.toggleBarsShortcut().has_value());
    const auto after = defaults->dictionaryRepresentation();
    // The shortcut's own key is left out because it was just written, and absent values because
    // they stand for no entry that could be found afterwards.
    for (const auto& [key, value] : stored)
        if (key != Keys::toggleBarsShortcut && !value.isAbsent()) {
            const auto it = after.find(key);
            FUZZ_CHECK(it != after.end() && FuzzSupport::samePlist(it->second, value));
        }
    return 0;
}
