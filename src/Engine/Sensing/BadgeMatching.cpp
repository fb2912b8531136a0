/*
 * Turns Dock labels into displayable badges and pairs the apps on the bars with Dock items.
 * `match` runs `find` for each target and keeps the labels that `BadgeText::content` accepts.
 * `find` makes up to three passes over the items, by path, bundle identifier and title, so a path
 * match late in the list beats a title match early in it. Paths and titles are normalised before
 * they are compared.
 */
#include "Engine/Sensing/BadgeMatching.h"

#include <QDir>
#include <QString>
#include <QUrl>

#include "Engine/Rules/Graphemes.h"
#include "Model/CanonicalText.h"

namespace BadgeText {

std::optional<BadgeContent> content(const std::optional<std::string>& label) {
    if (!label) return std::nullopt;
    const std::string trimmed = Graphemes::trimmed(*label);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed == "\u2022") return BadgeContent::makeDot();
    const auto chars = Graphemes::split(trimmed);
    // Length counts graphemes, not bytes: "1234" stays whole, while "12345" becomes "123…".
    if (chars.size() < 5) return BadgeContent::makeText(trimmed);
    return BadgeContent::makeText(chars[0] + chars[1] + chars[2] + "\u2026");
}

} // namespace BadgeText

namespace BadgeMatcher {

namespace {

// Lowercased, with format characters (direction marks, joiners) removed and the ends trimmed.
std::string cleanTitle(const std::optional<std::string>& title) {
    if (!title) return {};
    const QString s = QString::fromStdString(*title);
    QString kept;
    kept.reserve(s.size());
    for (auto it = s.begin(); it != s.end(); ++it) {
        char32_t cp = it->unicode();
        // A character outside the basic plane takes two UTF-16 units. Its category must be looked
        // up from the combined code point, and both units are kept or dropped together.
        const bool pair = it->isHighSurrogate() && (it + 1) != s.end() && (it + 1)->isLowSurrogate();
        if (pair) cp = QChar::surrogateToUcs4(*it, *(it + 1));
        if (QChar::category(cp) != QChar::Other_Format) {
            kept.append(*it);
            if (pair) kept.append(*(it + 1));
        }
        if (pair) ++it;
    }
    return kept.trimmed().toLower().toStdString();
}

} // namespace

std::string standardizedPath(const std::string& url) {
    QString path;
    if (!url.empty() && url.front() == '/')
        path = QString::fromStdString(url);
    else
        path = QUrl(QString::fromStdString(url)).path(QUrl::FullyDecoded);
    if (path.isEmpty()) return {};
    return QDir::cleanPath(path).toStdString();
}

std::optional<DockItem> find(const BadgeTarget& target, const std::vector<DockItem>& items,
                             const BundleIDLookup& bundleID) {
    if (target.bundleURL) {
        const std::string path = standardizedPath(*target.bundleURL);
        for (const auto& item : items)
            if (item.url && CanonicalText::equal(standardizedPath(*item.url), path)) return item;
    }
    // Runs only after the path pass has failed for all items, so the lookup isn't called for
    // targets found by location.
    if (target.bundleID && !target.bundleID->empty() && bundleID) {
        for (const auto& item : items) {
            if (!item.url) continue;
            const auto answer = bundleID(*item.url);
            if (answer && *answer == *target.bundleID) return item;
        }
    }
    const std::string name = QString::fromStdString(target.name).toLower().toStdString();
    // An item without a title cleans to an empty string, so an empty name would match the first
    // such item.
    if (name.empty()) return std::nullopt;
    for (const auto& item : items)
        if (CanonicalText::equal(cleanTitle(item.title), name)) return item;
    return std::nullopt;
}

std::unordered_map<int32_t, std::string> match(const std::vector<BadgeTarget>& targets,
                                               const std::vector<DockItem>& items,
                                               const BundleIDLookup& bundleID) {
    std::unordered_map<int32_t, std::string> labels;
    for (const auto& target : targets) {
        const auto item = find(target, items, bundleID);
        if (!item || !BadgeText::content(item->label)) continue;
        // The map holds the whole trimmed label; `content` above only tells whether there is a
        // badge, and its shortened form is not stored.
        labels[target.pid] = Graphemes::trimmed(*item->label);
    }
    return labels;
}

} // namespace BadgeMatcher
