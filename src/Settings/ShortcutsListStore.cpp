/*
 * Keeps the shortcut list in the defaults and announces writes to it. `add`, `remove` and `move`
 * read the list in force, let ShortcutRules work out the new one and write only if it differs, so
 * an edit without effect posts nothing; `set` writes and posts unconditionally.
 */
#include "Settings/ShortcutsListStore.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SystemLocations.h"
#include "Settings/ShortcutRules.h"

ShortcutsListStore::ShortcutsListStore(std::shared_ptr<Platform::Defaults> defaults,
                                       Platform::NotificationCenter& center)
    : defaults_(std::move(defaults)), center_(center) {}

std::vector<ShortcutEntry> ShortcutsListStore::entries() const {
    return ShortcutRules::decode(defaults_->object(key), defaultEntries());
}

std::vector<ShortcutEntry> ShortcutsListStore::defaultEntries() {
    return ShortcutRules::defaults(Platform::SystemLocations::current());
}

void ShortcutsListStore::set(const std::vector<ShortcutEntry>& list) {
    defaults_->set(key, ShortcutRules::encode(list));
    // Posted after the write, so an observer that calls `entries()` gets the new list.
    center_.post(didChange, this);
}

// With nothing stored yet, the edit starts from the default list and stores all of it along with
// the change.
void ShortcutsListStore::add(const ShortcutEntry& entry) {
    const auto current = entries();
    setIfChanged(current, ShortcutRules::added(current, entry));
}

void ShortcutsListStore::remove(const std::string& entryKey) {
    const auto current = entries();
    setIfChanged(current, ShortcutRules::removed(current, entryKey));
}

void ShortcutsListStore::move(const std::string& entryKey, int offset) {
    const auto current = entries();
    setIfChanged(current, ShortcutRules::moved(current, entryKey, offset));
}

void ShortcutsListStore::setIfChanged(const std::vector<ShortcutEntry>& before,
                                      const std::vector<ShortcutEntry>& after) {
    if (after != before) set(after);
}
