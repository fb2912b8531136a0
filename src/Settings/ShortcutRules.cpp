/*
 * Turns the stored shortcut list into entries and back, edits such lists, and reads the text
 * listing of the shortcuts tool. Decoding judges the stored value as a whole first and then record
 * by record. An entry's `key()` is its identity throughout: decoding, adding, removing and moving
 * compare keys rather than whole entries. The edits take a list by value and return the result, so
 * storing it is left to the caller.
 */
#include "Settings/ShortcutRules.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace ShortcutRules {

namespace {

using Platform::PlistValue;

/// A non-empty text field of a record, or nothing.
const std::string* nonEmptyText(const PlistValue::Dictionary& record, const char* field) {
    auto it = record.find(field);
    if (it == record.end()) return nullptr;
    const std::string* text = it->second.asString();
    return text && !text->empty() ? text : nullptr;
}

// Reads one record by its kind. A kind not handled here, or a required field that is absent or
// empty, gives nothing, and `decode` then skips just this record. The identifier of an
// appleShortcut is not required.
std::optional<ShortcutEntry> entryOf(const PlistValue::Dictionary& record) {
    const std::string* kind = nonEmptyText(record, "kind");
    if (!kind) return std::nullopt;
    if (*kind == "builtin") {
        if (auto id = nonEmptyText(record, "id")) return ShortcutEntry::builtin(*id);
    } else if (*kind == "appleShortcut") {
        if (auto name = nonEmptyText(record, "name")) {
            std::optional<std::string> identifier;
            if (auto id = nonEmptyText(record, "identifier")) identifier = *id;
            return ShortcutEntry::appleShortcut(*name, identifier);
        }
    } else if (*kind == "app") {
        if (auto path = nonEmptyText(record, "path")) return ShortcutEntry::app(*path);
    }
    return std::nullopt;
}

// --- UTF-8 helpers for the listing: line breaks and blanks beyond ASCII. ---

/// Length in bytes of the line break starting at `i`, or 0.
size_t lineBreakAt(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Text and most other bytes start no break: one test for them.
    if (c > '\r' && c < 0xC2) return 0;
    if (c == '\r') return (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2; // NEL
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(s[i + 2]);
        if (d == 0xA8 || d == 0xA9) return 3; // line and paragraph separators
    }
    return 0;
}

/// Tab and the space separators: the blanks trimmed from a listed line.
bool isBlank(uint32_t cp) {
    return cp == 0x09 || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

/// Decodes the code point of a well-formed sequence of `len` bytes at `p`; malformed input gives U+FFFD.
uint32_t decode(const unsigned char* p, size_t len) {
    if (len == 1) return p[0] < 0x80 ? p[0] : 0xFFFD;
    // The mask keeps the payload bits of the lead byte; each following byte then adds six more.
    // For E3 80 80, `len` is 3 and the mask 0x0F, so 3 shifted left by 12 gives 0x3000, which is a
    // blank.
    uint32_t cp = p[0] & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (p[k] & 0x3F);
    return cp;
}

// The length announced by the lead byte. A stray continuation byte or an invalid lead counts as
// one byte, which `decode` turns into U+FFFD; that is not a blank, so trimming stops there.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

std::string trimmedBlanks(const std::string& s) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    size_t begin = 0, end = s.size();
    while (begin < end) {
        // A sequence cut short by the end of the text is taken as the bytes that are left, so
        // `decode` reads nothing past them.
        size_t len = std::min(sequenceLength(bytes[begin]), end - begin);
        if (!isBlank(decode(bytes + begin, len))) break;
        begin += len;
    }
    while (end > begin) {
        // Going backwards, the lead byte has to be found first: step back over at most three
        // continuation bytes and not below `begin`. With E3 80 80 at the end, `start` moves back
        // two bytes to E3 and all three are dropped together.
        size_t start = end - 1;
        while (start > begin && (bytes[start] & 0xC0) == 0x80 && end - start < 4)
            --start;
        if (!isBlank(decode(bytes + start, end - start))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool isIdentifierText(const std::string& s) {
    return s.size() == 36 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
           });
}

} // namespace

const std::vector<std::string>& builtinIDs() {
    static const std::vector<std::string> ids{"missionControl", "launchpad", "screenshot", "systemSettings",
                                              "tavrelinSettings"};
    return ids;
}

const std::vector<ShortcutEntry>& defaults() {
    static const std::vector<ShortcutEntry> list = [] {
        std::vector<ShortcutEntry> l;
        for (const auto& id : builtinIDs())
            l.push_back(ShortcutEntry::builtin(id));
        return l;
    }();
    return list;
}

// An id needs a branch in `named` to appear here; one added only to `builtinIDs()` would be in the
// plain `defaults()` but not in this list. launchpad is kept when either of its two apps is named.
std::vector<ShortcutEntry> defaults(const Platform::SystemLocations& table) {
    auto named = [&table](const std::string& id) {
        if (id == "missionControl") return !table.missionControlApp.empty();
        if (id == "launchpad") return !table.launchpadApp.empty() || !table.appsApp.empty();
        if (id == "screenshot") return !table.screenshotApp.empty();
        if (id == "systemSettings") return !table.systemSettingsApp.empty();
        return id == "tavrelinSettings";
    };
    std::vector<ShortcutEntry> list;
    for (const auto& id : builtinIDs())
        if (named(id)) list.push_back(ShortcutEntry::builtin(id));
    return list;
}

std::vector<ShortcutEntry> decode(const PlistValue& stored) {
    return decode(stored, defaults());
}

std::vector<ShortcutEntry> decode(const PlistValue& stored, const std::vector<ShortcutEntry>& fallback) {
    const PlistValue::Array* array = stored.asArray();
    if (!array) return fallback;
    // Checked before any record is read: a single element that is not a dictionary rejects the
    // whole value. An empty array passes, so a list that was emptied stays empty instead of
    // turning back into the fallback.
    for (const auto& element : *array)
        if (!element.asDictionary()) return fallback;

    std::vector<ShortcutEntry> result;
    std::unordered_set<std::string> seen;
    for (const auto& element : *array) {
        auto entry = entryOf(*element.asDictionary());
        if (entry && seen.insert(entry->key()).second) result.push_back(std::move(*entry));
    }
    return result;
}

PlistValue encode(const std::vector<ShortcutEntry>& list) {
    PlistValue::Array array;
    for (const auto& entry : list) {
        PlistValue::Dictionary record;
        if (auto b = std::get_if<ShortcutEntry::Builtin>(&entry.value)) {
            record = {{"kind", "builtin"}, {"id", b->id}};
        } else if (auto s = std::get_if<ShortcutEntry::AppleShortcut>(&entry.value)) {
            record = {{"kind", "appleShortcut"}, {"name", s->name}};
            if (s->identifier) record["identifier"] = *s->identifier;
        } else {
            record = {{"kind", "app"}, {"path", std::get<ShortcutEntry::App>(entry.value).path}};
        }
        array.emplace_back(std::move(record));
    }
    return array;
}

// An entry whose key is already listed changes nothing: the old entry keeps its content and its
// place.
std::vector<ShortcutEntry> added(std::vector<ShortcutEntry> list, const ShortcutEntry& entry) {
    const std::string key = entry.key();
    if (std::none_of(list.begin(), list.end(), [&](const ShortcutEntry& e) { return e.key() == key; }))
        list.push_back(entry);
    return list;
}

std::vector<ShortcutEntry> removed(std::vector<ShortcutEntry> list, const std::string& key) {
    std::erase_if(list, [&](const ShortcutEntry& e) { return e.key() == key; });
    return list;
}

// The target index is clamped, so a large offset stops at an end: in a list of four, index 1 with
// offset 5 goes to 3. An unknown key returns the list unchanged, which also keeps an empty list
// away from the clamp.
std::vector<ShortcutEntry> moved(std::vector<ShortcutEntry> list, const std::string& key, int offset) {
    auto it = std::find_if(list.begin(), list.end(), [&](const ShortcutEntry& e) { return e.key() == key; });
    if (it == list.end()) return list;
    const int64_t from = it - list.begin();
    const int64_t to = std::clamp<int64_t>(from + offset, 0, static_cast<int64_t>(list.size()) - 1);
    if (to == from) return list;
    ShortcutEntry entry = std::move(*it);
    list.erase(it);
    // `to` is the index in the finished list. The erase made the list one shorter, so `to` is at
    // most its present size, still a valid place to insert.
    list.insert(list.begin() + to, std::move(entry));
    return list;
}

std::vector<ListedShortcut> parseShortcutsList(const std::string& output) {
    std::vector<ListedShortcut> result;
    // Each line is cut out whole once its break is found rather than grown a byte at a time.
    auto take = [&result](const std::string& raw) {
        std::string line = trimmedBlanks(raw);
        if (line.empty()) return;
        if (line.back() == ')') {
            // The last bracket counts, so a name may hold brackets of its own. In "Notes (old)"
            // the inner text has 3 characters and fails the identifier test, so the whole line
            // becomes the name.
            const size_t open = line.rfind('(');
            if (open != std::string::npos) {
                std::string inner = line.substr(open + 1, line.size() - open - 2);
                std::string name = trimmedBlanks(line.substr(0, open));
                if (isIdentifierText(inner) && !name.empty()) {
                    result.push_back({std::move(name), std::move(inner)});
                    return;
                }
            }
        }
        result.push_back({std::move(line), std::nullopt});
    };
    size_t start = 0;
    for (size_t i = 0; i < output.size();) {
        if (size_t len = lineBreakAt(output, i)) {
            take(output.substr(start, i - start));
            i += len;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last break is a line too; when the output ends with a break this is empty and
    // `take` drops it.
    take(output.substr(start));
    return result;
}

} // namespace ShortcutRules
