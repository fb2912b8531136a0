#include "Engine/Rules/BarApps.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Model/UnicodeText.h"

namespace BarApps {

std::vector<int32_t> orderedPIDs(const std::vector<int32_t>& windowPIDs,
                                 const std::function<std::optional<double>(int32_t)>& launchDate) {
    struct Entry {
        int32_t pid;
        std::optional<double> date;
    };
    std::vector<Entry> entries;
    std::set<int32_t> seen;
    for (int32_t pid : windowPIDs)
        if (seen.insert(pid).second) entries.push_back({pid, launchDate ? launchDate(pid) : std::nullopt});
    // A NaN date has no order; treat it as no date so the sort stays a strict weak order.
    for (auto& e : entries)
        if (e.date && std::isnan(*e.date)) e.date.reset();
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.date.has_value() != b.date.has_value()) return a.date.has_value();
        if (a.date && *a.date != *b.date) return *a.date < *b.date;
        return a.pid < b.pid;
    });
    std::vector<int32_t> result;
    result.reserve(entries.size());
    for (const auto& e : entries)
        result.push_back(e.pid);
    return result;
}

std::string cleanName(const std::string& name) {
    // Most names are plain printable ASCII with no space at either end: nothing to remove or trim,
    // and no need to go through UTF-32 for every app of every bar on every cycle.
    const bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                       std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    if (plain) return name;
    return UnicodeText::trimmed(UnicodeText::removingFormatCharacters(name, false));
}

std::string shownBundleName(const std::string& raw) {
    std::string name = cleanName(raw);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".app") == 0) name.erase(name.size() - 4);
    return name;
}

} // namespace BarApps
