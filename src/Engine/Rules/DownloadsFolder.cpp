#include "Engine/Rules/DownloadsFolder.h"

#include "Platform/FileSystem.h"
#include "Platform/SystemLocations.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace DownloadsFolder {

namespace {

QString lastComponent(const std::string& path) {
    return QString::fromStdString(std::filesystem::path(path).filename().string());
}

} // namespace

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

std::vector<Entry> newest(std::vector<Entry> entries, int limit) {
    if (limit < 1) return {};
    // A collator per call: they are not safe to share between the background readers.
    // The C locale collates byte by byte and ignores numeric mode; names still sort naturally there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    struct Keyed {
        double date;
        QCollatorSortKey name;
        Entry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (auto& e : entries) {
        const double d = std::isnan(e.date()) ? distantPast : e.date(); // NaN would break the ordering
        keyed.push_back({d, collator.sortKey(lastComponent(e.path)), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.name.compare(b.name) < 0;
    });
    const size_t n = std::min(keyed.size(), static_cast<size_t>(limit));
    std::vector<Entry> result;
    result.reserve(n);
    for (size_t i = 0; i < n; ++i)
        result.push_back(std::move(keyed[i].entry));
    return result;
}

const std::string& privacySettingsURL() {
    static const std::string url = Platform::SystemLocations::current().filesAndFoldersPrivacyURL;
    return url;
}

} // namespace DownloadsFolder
