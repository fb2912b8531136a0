// The Shortcuts list as stored: any value reads as a list (the built-in one when nothing usable
// is stored), and a list written reads back as itself.
#include <cstddef>
#include <cstdint>
#include <set>

#include "FuzzSupport.h"
#include "Settings/ShortcutRules.h"

using Platform::PlistValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> words{"kind", "builtin",    "appleShortcut", "app",       "id",
                                                "name", "identifier", "path",          "launchpad", "Morning",
                                                "",     "\n"};
    FuzzSupport::Bytes in(data, size);
    const PlistValue value = FuzzSupport::plist(in, words);
    const auto entries = ShortcutRules::decode(value);
    std::set<std::string> keys;
    for (const auto& e : entries)
        FUZZ_CHECK(keys.insert(e.key()).second);
    FUZZ_CHECK(ShortcutRules::decode(ShortcutRules::encode(entries)) == entries);

    // A readable record first in a damaged list is kept, first.
    PlistValue::Array records = FuzzSupport::damagedRecords(value);
    const ShortcutEntry good = ShortcutEntry::appleShortcut("Fuzz good", std::string("F-1"));
    records.insert(records.begin(), ShortcutRules::encode({good}).asArray()->front());
    const auto withGood = ShortcutRules::decode(PlistValue(records));
    FUZZ_CHECK(!withGood.empty() && withGood.front() == good);
    return 0;
}
