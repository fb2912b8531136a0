#include "Engine/Rules/DownloadsFolder.h"

#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace DownloadsFolder {

std::optional<std::vector<Entry>> list(const Platform::FileSystem& fileSystem, const std::string& folder,
                                       int limit) {
    auto found = fileSystem.visibleEntries(folder);
    if (!found) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(found->size());
    for (auto& e : *found)
        entries.push_back(Entry{std::move(e.path), e.added, e.modified});
    return newest(std::move(entries), limit);
}

namespace {

double sortDate(const Entry& e) {
    const double d = e.date();
    return std::isnan(d) ? distantPast : d; // NaN would break the ordering
}

// The `limit` newest of `entries`, which come in the order that decides between equal names and hold
// every entry with the date of the last kept one: only these few are collated.
std::vector<Entry> collated(std::vector<Entry> entries, size_t limit) {
    // A collator per call: they are not safe to share between the background readers.
    // The C locale collates byte by byte and ignores numeric mode; names still sort naturally there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    struct Keyed {
        double date;
        QCollatorSortKey name;
        std::string bytes;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (auto& e : entries) {
        std::string bytes = std::filesystem::path(e.path).filename().string();
        QCollatorSortKey key = collator.sortKey(QString::fromStdString(bytes));
        keyed.push_back({sortDate(e), std::move(key), std::move(bytes), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.date != b.date) return a.date > b.date;
        if (const int c = a.name.compare(b.name); c != 0) return c < 0;
        // Names that collate alike ("a.txt", "A.txt") go by their bytes, not by where the folder
        // happens to list them.
        return a.bytes < b.bytes;
    });
    const size_t n = std::min(keyed.size(), limit);
    std::vector<Entry> result;
    result.reserve(n);
    for (size_t i = 0; i < n; ++i)
        result.push_back(std::move(keyed[i].entry));
    return result;
}

} // namespace

std::vector<Entry> newest(std::vector<Entry> entries, int limit) {
    if (limit < 1) return {};
    const auto n = static_cast<size_t>(limit);
    if (entries.size() > n) {
        // The date of the last entry kept decides which can make the cut; the rest go uncollated.
        std::vector<double> dates;
        dates.reserve(entries.size());
        for (const auto& e : entries)
            dates.push_back(sortDate(e));
        std::nth_element(dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(n - 1), dates.end(),
                         std::greater<>());
        const double cut = dates[n - 1];
        std::erase_if(entries, [cut](const Entry& e) { return sortDate(e) < cut; });
    }
    return collated(std::move(entries), n);
}

bool Index::readAll(const Platform::FileSystem& fileSystem, const std::string& folder) {
    byName_.clear();
    byDate_.clear();
    nextOrder_ = 0;
    auto found = fileSystem.visibleEntries(folder);
    if (!found) return false;
    byName_.reserve(found->size());
    for (auto& e : *found) {
        const auto slash = e.path.rfind('/');
        prefix_ = e.path.substr(0, slash + 1);
        put(e.path.substr(slash + 1), e.added, e.modified);
    }
    return true;
}

void Index::update(const Platform::FileSystem& fileSystem, const std::string& folder,
                   const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto e = fileSystem.visibleEntry(folder, name);
        if (!e) {
            forget(name);
            continue;
        }
        const auto slash = e->path.rfind('/');
        prefix_ = e->path.substr(0, slash + 1);
        put(e->path.substr(slash + 1), e->added, e->modified);
    }
}

void Index::put(std::string name, std::optional<double> added, std::optional<double> modified) {
    const double date = sortDate(Entry{{}, added, modified});
    auto [it, fresh] = byName_.try_emplace(std::move(name));
    Item& item = it->second;
    if (fresh) {
        item.key = Key{date, nextOrder_++};
    } else {
        byDate_.erase(item.key);
        item.key.date = date;
    }
    item.added = added;
    item.modified = modified;
    byDate_.emplace(item.key, &it->first);
}

void Index::forget(const std::string& name) {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return;
    byDate_.erase(it->second.key);
    byName_.erase(it);
}

std::vector<Entry> Index::newest(int limit, const std::function<bool(const Entry&)>& keep) const {
    if (limit < 1) return {};
    const auto n = static_cast<size_t>(limit);
    // Walked newest first, in listing order within a date: the kept ones and those tied with the last.
    std::vector<Entry> kept;
    for (const auto& [key, name] : byDate_) {
        if (kept.size() >= n && key.date != sortDate(kept.back())) break;
        const Item& item = byName_.at(*name);
        Entry entry{prefix_ + *name, item.added, item.modified};
        if (!keep || keep(entry)) kept.push_back(std::move(entry));
    }
    return collated(std::move(kept), n);
}

const std::string& privacySettingsURL() {
    static const std::string url = Platform::SystemLocations::current().filesAndFoldersPrivacyURL;
    return url;
}

} // namespace DownloadsFolder
