// The bars' snap positions by display: any stored value reads without failing, a display's own
// readable entry survives damage in another's, and a position written reads back as itself.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/BarPositionStore.h"

using Platform::PlistValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> words{"bottom-middle",    "left-start", "top-end", "right-middle",
                                                "-bottom--middle-", "D1",         "D2",      "",
                                                "bottom",           "middle"};
    FuzzSupport::Bytes in(data, size);

    const std::string text = in.wordOrText(words);
    // The stored text need not match the text that was parsed; only the snap it stands for must
    // come back the same.
    if (const auto snap = SnapPosition::fromStorageText(text))
        FUZZ_CHECK(SnapPosition::fromStorageText(snap->storageText()) == snap);

    // Each key is present or missing by its own flag, so the store also meets partly filled
    // defaults.
    PlistValue::Dictionary values;
    for (const char* key : {BarPositionStore::snapsKey, BarPositionStore::legacyPositionsKey,
                            BarPositionStore::legacyMigratedKey})
        if (in.flag()) values[key] = FuzzSupport::plist(in, words);
    auto defaults = std::make_shared<Platform::MemoryDefaults>("", values);
    BarPositionStore store(defaults);

    const std::string a = in.wordOrText(words), b = in.wordOrText(words);
    // Read before anything is written, to be held against what the store answers after the change
    // to a.
    const auto snapB = store.snap(b);
    (void)store.legacyPosition(a);
    (void)store.hasMigratedLegacy(a);
    const auto saved = store.savedUUIDs();
    if (snapB) FUZZ_CHECK(saved.count(b));

    const SnapPosition chosen = SnapPosition::all()[in.below(12)];
    store.setSnap(chosen, a);
    FUZZ_CHECK(store.snap(a) == chosen);
    // If both names are equal, the write above has replaced this entry and there is nothing to
    // compare.
    if (a != b) FUZZ_CHECK(store.snap(b) == snapB);
    // Saving one display's snap may not drop any display that was listed before.
    for (const auto& uuid : saved)
        FUZZ_CHECK(store.savedUUIDs().count(uuid));

    // Marking a may not clear a mark b already had. An unmarked b is not checked, since it may be
    // the same name as a.
    const bool migratedBefore = store.hasMigratedLegacy(b);
    store.markLegacyMigrated(a);
    FUZZ_CHECK(store.hasMigratedLegacy(a));
    if (migratedBefore) FUZZ_CHECK(store.hasMigratedLegacy(b));
    return 0;
}
