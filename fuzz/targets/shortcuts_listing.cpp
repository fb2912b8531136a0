// The shortcuts tool's listing: any output reads as a list of named shortcuts, each on a line of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Settings/ShortcutRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string output = FuzzSupport::grown(data, size);
    const auto listed = ShortcutRules::parseShortcutsList(output);
    FUZZ_CHECK(listed.size() <= output.size());
    std::vector<ShortcutEntry> entries, kept;
    std::set<std::string> keys;
    for (const auto& s : listed) {
        FUZZ_CHECK(!s.name.empty());
        FUZZ_CHECK(s.name.find_first_of("\r\n") == std::string::npos);
        if (s.identifier) FUZZ_CHECK(!s.identifier->empty() && s.identifier->find('\n') == std::string::npos);
        entries.push_back(ShortcutEntry::appleShortcut(s.name, s.identifier));
        if (keys.insert(entries.back().key()).second) kept.push_back(entries.back());
    }
    // What the listing names can be kept in the Shortcuts list and read back, each shortcut once: the
    // whole listing as one list, rather than a list of its own per shortcut.
    FUZZ_CHECK(ShortcutRules::decode(ShortcutRules::encode(entries)) == kept);
    return 0;
}
