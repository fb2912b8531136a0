// The pinned lists of the bars and their group names, as the store reads them from the domain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "FuzzSupport.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/PinnedAppsStore.h"
#include "Settings/PinnedGroups.h"
#include "Settings/PinnedRules.h"

using Platform::PlistValue;

namespace {

// Field names, bar texts and odd texts share one list, so each can turn up in another's place.
// "Group" is also the fallback name, so a typed name can equal it.
const std::vector<std::string>& pinnedWords() {
    static const std::vector<std::string> words{
        "bundleID", "path",     "group", "com.example.Mail", "/Applications/Mail.app",
        "g1",       "D1/first", "D1/S2", "D2/first",         "",
        "\x7f",     "Group"};
    return words;
}

// What a decoded list must keep: an ID and a path in each record, no ID twice, and a form that
// survives being written and read again. A list with the same app under two paths fails, since
// only the ID counts.
void checkPinnedList(const std::vector<PinnedApp>& list) {
    std::set<std::string> ids;
    for (const auto& app : list) {
        FUZZ_CHECK(!app.bundleID.empty() && !app.path.empty());
        // A group is either absent or has text; an empty text would be a third state that means
        // neither.
        FUZZ_CHECK(!app.group || !app.group->empty());
        FUZZ_CHECK(ids.insert(app.bundleID).second);
    }
    FUZZ_CHECK(PinnedRules::decode(PlistValue(PinnedRules::encode(list))) == list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::Bytes in(data, size);
    const PlistValue value = FuzzSupport::plist(in, pinnedWords());
    const auto list = PinnedRules::decode(value);
    checkPinnedList(list);

    // A readable record beside damaged ones is kept: first, and last under an ID of its own.
    PlistValue::Array records = FuzzSupport::damagedRecords(value);
    const PinnedApp good{"fuzz.good.first", "/Applications/Good.app", std::nullopt};
    records.insert(records.begin(), PlistValue(PinnedRules::encode({good}).front()));
    std::string tailID = "fuzz.good.tail";
    // IDs are unique within a decoded list, so a tail sharing its ID with an earlier record could
    // be dropped as a repeat. If the list already holds "fuzz.good.tail", the tail becomes
    // "fuzz.good.tail+", and so on until the ID is free.
    while (std::any_of(list.begin(), list.end(), [&](const PinnedApp& a) { return a.bundleID == tailID; }))
        tailID += "+";
    const PinnedApp tail{tailID, "/Applications/Tail.app", std::string("tail-group")};
    records.push_back(PlistValue(PinnedRules::encode({tail}).front()));
    const auto withGood = PinnedRules::decode(PlistValue(records));
    FUZZ_CHECK(!withGood.empty() && withGood.front() == good);
    FUZZ_CHECK(withGood.back() == tail);

    // The store over damaged lists of several bars: a change to one bar keeps every other bar's list.
    PlistValue::Dictionary byBar;
    for (int i = 0; i < 4 && !in.empty(); ++i)
        byBar[in.wordOrText(pinnedWords())] = FuzzSupport::plist(in, pinnedWords());
    auto defaults = std::make_shared<Platform::MemoryDefaults>(
        "", PlistValue::Dictionary{{PinnedAppsStore::byBarKey, PlistValue(byBar)},
                                   {PinnedAppsStore::groupNamesKey, FuzzSupport::plist(in, pinnedWords())}});
    Platform::NotificationCenter center;
    PinnedAppsStore store(defaults, center, std::string("com.tavrelin.app"));
    // Decoded straight from the dictionary, not asked of the store, so the store is compared with
    // an independent answer. It also serves as the baseline for the pin below.
    const auto before = PinnedRules::decodeAll(PlistValue(byBar));
    FUZZ_CHECK(store.byBar() == before);
    for (const auto& [bar, apps] : before)
        checkPinnedList(apps);

    const BarKey key{in.wordOrText(pinnedWords()), in.wordOrText(pinnedWords())};
    const bool pinned = store.pin(std::string("fuzz.pinned"), "/Applications/Pinned.app", key);
    // Read from the domain again, so that the check covers what the store wrote and not only what
    // it holds in memory.
    const auto after = PinnedRules::decodeAll(defaults->object(PinnedAppsStore::byBarKey));
    // The pinned bar is left out because its list may rightly have changed. The others are
    // compared whether or not the pin was accepted.
    for (const auto& [bar, apps] : before)
        if (bar != key.text()) FUZZ_CHECK(after.count(bar) && after.at(bar) == apps);
    if (pinned) FUZZ_CHECK(store.isPinned(std::string("fuzz.pinned"), key));

    // Group names: a damaged name reads as the fallback, never as nothing; a rename keeps the others.
    const std::string groupID = in.wordOrText(pinnedWords());
    // Kept before the rename, since the loop at the end needs the names as they were first stored.
    const PlistValue namesBefore = defaults->object(PinnedAppsStore::groupNamesKey);
    FUZZ_CHECK(!store.groupName(groupID).empty());
    const std::string typed = in.wordOrText(pinnedWords());
    store.renameGroup(groupID, typed);
    const auto clean = PinnedGroups::cleanName(typed);
    // A typed name that cleans to nothing gives "Group" even if the group had a readable name
    // before: the rename does not fall back to the old one.
    FUZZ_CHECK(store.groupName(groupID) == clean.value_or("Group"));
    // Cleaning a clean name changes nothing, so a name can pass through it again without drifting.
    if (clean) FUZZ_CHECK(PinnedGroups::cleanName(*clean) == clean);
    if (const auto* names = namesBefore.asDictionary()) {
        const auto namesAfter = defaults->object(PinnedAppsStore::groupNamesKey).dictionaryOrEmpty();
        // Stored values are compared, not the names read from them, so another group's damaged
        // entry must also stay as it was. If the stored value was no dictionary, there is nothing
        // to keep and the loop is skipped.
        for (const auto& [id, name] : *names)
            if (id != groupID)
                FUZZ_CHECK(namesAfter.count(id) && FuzzSupport::samePlist(namesAfter.at(id), name));
    }
    return 0;
}
