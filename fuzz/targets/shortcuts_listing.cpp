// The shortcuts tool's listing: any output reads as a list of named shortcuts, each on a line of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Settings/ShortcutRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string output = FuzzSupport::grown(data, size);
    const auto listed = ShortcutRules::parseShortcutsList(output);
    FUZZ_CHECK(listed.size() <= output.size());
    for (const auto& s : listed) {
        FUZZ_CHECK(!s.name.empty());
        FUZZ_CHECK(s.name.find_first_of("\r\n") == std::string::npos);
        if (s.identifier) FUZZ_CHECK(!s.identifier->empty() && s.identifier->find('\n') == std::string::npos);
        // What the listing names can be kept in the Shortcuts list and read back.
        const ShortcutEntry entry = ShortcutEntry::appleShortcut(s.name, s.identifier);
        FUZZ_CHECK(ShortcutRules::decode(ShortcutRules::encode({entry})) ==
                   std::vector<ShortcutEntry>{entry});
    }
    return 0;
}
