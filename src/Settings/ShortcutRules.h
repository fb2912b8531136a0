#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Base/PlistValue.h"
#include "Model/ShortcutEntry.h"
#include "Platform/SystemLocations.h"

/// The stored form of the Shortcuts list, its default, its list edits, and the reader of the shortcuts
/// tool's listing.
namespace ShortcutRules {

/// The built-in commands, in the order of the default list.
const std::vector<std::string>& builtinIDs();
/// One built-in entry per id of `builtinIDs()`.
const std::vector<ShortcutEntry>& defaults();
/// The default list of the desktop whose table is `table`: the built-in commands whose app the
/// table names (this program's own Settings always), in the order of `builtinIDs()`. A desktop
/// without those system apps gets no entry that could only read "Not found".
std::vector<ShortcutEntry> defaults(const Platform::SystemLocations& table);

/// The stored value to entries: `fallback` when nothing usable is stored as a list of dictionaries;
/// otherwise the readable records in order, a repeated key keeping its first record.
std::vector<ShortcutEntry> decode(const Platform::PlistValue& stored,
                                  const std::vector<ShortcutEntry>& fallback);
/// The same with `defaults()` as the fallback.
std::vector<ShortcutEntry> decode(const Platform::PlistValue& stored);
Platform::PlistValue encode(const std::vector<ShortcutEntry>& list);

std::vector<ShortcutEntry> added(std::vector<ShortcutEntry> list, const ShortcutEntry& entry);
std::vector<ShortcutEntry> removed(std::vector<ShortcutEntry> list, const std::string& key);
std::vector<ShortcutEntry> moved(std::vector<ShortcutEntry> list, const std::string& key, int offset);

struct ListedShortcut {
    std::string name;
    std::optional<std::string> identifier;
    bool operator==(const ListedShortcut&) const = default;
};
/// The output of the shortcuts tool's "list --show-identifiers": one shortcut per non-empty line.
std::vector<ListedShortcut> parseShortcutsList(const std::string& output);

} // namespace ShortcutRules
