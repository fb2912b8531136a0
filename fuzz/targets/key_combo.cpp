// The text form of a key combination: any text reads as a combination or as nothing, a read
// combination writes back to text that reads as itself, and every valid combination round-trips.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Model/KeyCombo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto combo = KeyCombo::fromEncoded(text)) {
        FUZZ_CHECK(combo->keyCode < 128);
        FUZZ_CHECK((combo->modifiers & ~KeyCombo::allModifiers) == 0);
        FUZZ_CHECK(KeyCombo::fromEncoded(combo->encoded()) == combo);
        (void)combo->problem();
        FUZZ_CHECK(!combo->displayString(Platform::DesktopWords::original()).empty());
        FUZZ_CHECK(!combo->displayString(Platform::DesktopWords::freedesktop({})).empty());
    }
    FuzzSupport::Bytes in(data, size);
    const KeyCombo any{in.u32() % 128, in.u32() & KeyCombo::allModifiers};
    FUZZ_CHECK(KeyCombo::fromEncoded(any.encoded()) == any);
    return 0;
}
