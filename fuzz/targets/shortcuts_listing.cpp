// The shortcuts tool's listing: any output reads as a list of named shortcuts, each on a line of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "Settings/ShortcutRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string output = FuzzSupport::grown(data, size);
    const auto listed = ShortcutRules::parseShortcutsList(output);
    FUZZ_CHECK(listed.size() <= output.size());
    // Each shortcut the listing names, once: a listing repeats its lines by the thousand.
    std::set<std::pair<std::string, std::optional<std::string>>> distinct;
    // Those whose identity is first in the listing make one list, as the Shortcuts list keeps them;
    // one that shares its identity with an earlier one is kept in a list of its own.
    std::vector<ShortcutEntry> firsts, sharing;
    std::set<std::string> keys;
    for (const auto& s : listed) {
        FUZZ_CHECK(!s.name.empty());
        FUZZ_CHECK(s.name.find_first_of("\r\n") == std::string::npos);
        if (s.identifier) FUZZ_CHECK(!s.identifier->empty() && s.identifier->find('\n') == std::string::npos);
        if (!distinct.emplace(s.name, s.identifier).second) continue;
        ShortcutEntry entry = ShortcutEntry::appleShortcut(s.name, s.identifier);
        (keys.insert(entry.key()).second ? firsts : sharing).push_back(std::move(entry));
    }
    // What the listing names can be kept in the Shortcuts list and read back.
    FUZZ_CHECK(ShortcutRules::decode(ShortcutRules::encode(firsts)) == firsts);
    for (const auto& entry : sharing)
        FUZZ_CHECK(ShortcutRules::decode(ShortcutRules::encode({entry})) ==
                   std::vector<ShortcutEntry>{entry});
    return 0;
}
