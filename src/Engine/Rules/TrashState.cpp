/*
 * Supplies the count, its text and the picture for the Trash item through three functions that
 * share no state.
 */
#include "Engine/Rules/TrashState.h"

#include "Platform/FileSystem.h"
#include "Platform/SystemIcons.h"
#include "Platform/SystemLocations.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <limits>

namespace TrashState {

int itemCount(const Platform::FileSystem& fileSystem, const std::string& folder) {
    std::int64_t count = fileSystem.entryCount(folder).value_or(0);
    const std::string metadata = Platform::SystemLocations::current().folderMetadataFileName;
    // An empty or unreadable folder needs no lookup. Otherwise the metadata file is taken off if
    // present: 5 entries with it give 4.
    if (count > 0 && !metadata.empty()) {
        const std::string sep = !folder.empty() && folder.back() == '/' ? "" : "/";
        if (fileSystem.fileExists(folder + sep + metadata)) --count;
    }
    // Keeps a count beyond the range of int at its maximum instead of letting the cast wrap.
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

std::string formatted(int count) {
    // A copy of the default locale, so the option changed below affects this call alone.
    QLocale locale;
    // The C locale omits grouping by default; the count always reads grouped.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString text = locale.toString(count);
    if (text.isEmpty()) return std::to_string(count);
    return text.toStdString();
}

Platform::ImageRef icon(bool full, const Platform::SystemIcons& icons) {
    if (auto image =
            icons.systemImage(full ? Platform::SystemImage::trashFull : Platform::SystemImage::trashEmpty))
        return image;
    return icons.genericApplicationIcon();
}

} // namespace TrashState
