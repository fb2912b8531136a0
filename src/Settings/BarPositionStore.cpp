/*
 * Keeps each display's snap position as text in one dictionary of the defaults. A change reads the
 * whole dictionary, alters one entry, writes it back and then announces it, so observers that read
 * again see the new state. The older origins are only read, and a separate list of UUIDs records
 * which displays are done with them. Marking a display in that list is not announced by itself.
 */
#include "Settings/BarPositionStore.h"

#include <cmath>
#include <map>
#include <vector>

using Platform::PlistValue;

namespace {

// Only entries whose value is text count; a damaged entry is skipped alone, so one bad value never
// costs the other displays their positions.
std::map<std::string, std::string> barPositionTextEntries(const PlistValue& value) {
    std::map<std::string, std::string> out;
    // Anything other than a dictionary, including no value at all, gives an empty map.
    if (const auto* dict = value.asDictionary())
        for (const auto& [key, v] : *dict)
            if (const std::string* text = v.asString()) out[key] = *text;
    return out;
}

std::vector<std::string> barPositionMigratedList(const PlistValue& value) {
    std::vector<std::string> out;
    const auto* array = value.asArray();
    if (!array) return out;
    for (const auto& v : *array) {
        const std::string* text = v.asString();
        // One element that is not text voids the whole list, unlike the snaps above, where such an
        // entry is skipped alone.
        if (!text) return {};
        out.push_back(*text);
    }
    return out;
}

} // namespace

BarPositionStore::BarPositionStore(std::shared_ptr<Platform::Defaults> defaults,
                                   Platform::NotificationCenter* center)
    : defaults_(std::move(defaults)), center_(center) {}

void BarPositionStore::announce() {
    // Without a center, changes are saved silently.
    if (center_) center_->post(didChange, this);
}

std::optional<SnapPosition> BarPositionStore::snap(const std::string& uuid) const {
    const auto entries = barPositionTextEntries(defaults_->object(snapsKey));
    const auto it = entries.find(uuid);
    if (it == entries.end()) return std::nullopt;
    // Text that is no readable position also gives none, though savedUUIDs still lists the
    // display.
    return SnapPosition::fromStorageText(it->second);
}

void BarPositionStore::setSnap(SnapPosition position, const std::string& uuid) {
    // Starting from the text entries means that damaged ones are dropped by this write.
    auto entries = barPositionTextEntries(defaults_->object(snapsKey));
    entries[uuid] = position.storageText();
    PlistValue::Dictionary dict;
    for (auto& [key, text] : entries)
        dict[key] = PlistValue(text);
    defaults_->set(snapsKey, PlistValue(std::move(dict)));
    announce();
}

void BarPositionStore::removePosition(const std::string& uuid) {
    // dict points into stored, so stored must live as long as dict is used.
    const PlistValue stored = defaults_->object(snapsKey);
    const auto* dict = stored.asDictionary();
    if (!dict || dict->find(uuid) == dict->end()) return;
    // The raw dictionary is copied here, not just its text entries: a damaged entry can be removed
    // as well, and those of other displays stay as they are.
    PlistValue::Dictionary kept = *dict;
    kept.erase(uuid);
    defaults_->set(snapsKey, PlistValue(std::move(kept)));
    announce();
}

std::set<std::string> BarPositionStore::savedUUIDs() const {
    std::set<std::string> out;
    for (const auto& [key, text] : barPositionTextEntries(defaults_->object(snapsKey)))
        out.insert(key);
    return out;
}

std::optional<Point> BarPositionStore::legacyPosition(const std::string& uuid) const {
    const PlistValue stored = defaults_->object(legacyPositionsKey);
    const auto* dict = stored.asDictionary();
    if (!dict) return std::nullopt;
    // The dictionary is readable only when every value is a list of numbers.
    for (const auto& [key, v] : *dict) {
        const auto* list = v.asArray();
        if (!list) return std::nullopt;
        for (const auto& n : *list)
            if (!n.asNumber()) return std::nullopt;
    }
    const auto it = dict->find(uuid);
    if (it == dict->end()) return std::nullopt;
    const auto& list = *it->second.asArray();
    // An empty list passes the check above and is turned away here.
    if (list.size() != 2) return std::nullopt;
    const double x = *list[0].asNumber(), y = *list[1].asNumber();
    // A NaN or infinite coordinate would spoil any later arithmetic on the point.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return Point{x, y};
}

bool BarPositionStore::hasMigratedLegacy(const std::string& uuid) const {
    for (const auto& u : barPositionMigratedList(defaults_->object(legacyMigratedKey)))
        if (u == uuid) return true;
    return false;
}

void BarPositionStore::markLegacyMigrated(const std::string& uuid) {
    auto list = barPositionMigratedList(defaults_->object(legacyMigratedKey));
    // Returning early avoids both a duplicate and a needless write.
    for (const auto& u : list)
        if (u == uuid) return;
    list.push_back(uuid);
    PlistValue::Array array;
    for (auto& u : list)
        array.emplace_back(u);
    defaults_->set(legacyMigratedKey, PlistValue(std::move(array)));
}

void BarPositionStore::removeAllPositions() {
    defaults_->remove(snapsKey);
    // The old origins stay in the defaults; marking their displays is what retires them. Each mark
    // reads the list afresh, so it builds on the one before.
    const PlistValue stored = defaults_->object(legacyPositionsKey);
    if (const auto* dict = stored.asDictionary())
        for (const auto& [key, v] : *dict)
            markLegacyMigrated(key);
    // Announced last, so an observer that reads at once finds the snaps gone and the marks in
    // place. It is sent even if nothing was saved.
    announce();
}
