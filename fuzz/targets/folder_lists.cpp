// The folder lists of the bars, shared and per display, as the store reads them from the domain.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "FuzzSupport.h"
#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/FolderListStore.h"
#include "Settings/FolderRules.h"

using Platform::PlistValue;

namespace {

// Built once, on the first call, and reused for every later input, because the fuzzer calls the
// entry point over and over in one process.
const std::vector<std::string>& folderWords() {
    static const std::vector<std::string> words{
        "path", "bookmark", "/home/u/Documents", "/tmp", "D1", "D2", "shared", "", "..", "/"};
    return words;
}

// Holds for a list that has been through decoding: every path has text, no path comes twice, and
// writing the list and reading it again loses nothing, bookmarks and order included.
void checkFolderList(const std::vector<BarFolder>& list) {
    std::set<std::string> paths;
    for (const auto& f : list) {
        FUZZ_CHECK(!f.path.empty());
        // The second half of insert's result is false when the path is already in the set, so a
        // second "/tmp" fails here. Paths compare as exact text: "/tmp" and "/tmp/" count as two.
        FUZZ_CHECK(paths.insert(f.path).second);
    }
    FUZZ_CHECK(FolderRules::decode(FolderRules::encode(list)) == list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::Bytes in(data, size);
    const PlistValue value = FuzzSupport::plist(in, folderWords());
    const auto list = FolderRules::decode(value);
    checkFolderList(list);

    PlistValue::Array records = FuzzSupport::damagedRecords(value);
    const BarFolder good{"/fuzz/good/first", std::vector<std::uint8_t>{1, 2, 3}};
    // The record comes from the encoder itself, so it has the form the decoder expects. It goes in
    // front so that a later record with the same path cannot take its place.
    records.insert(records.begin(), FolderRules::encode({good}).asArray()->front());
    const auto withGood = FolderRules::decode(PlistValue(records));
    FUZZ_CHECK(!withGood.empty() && withGood.front() == good);

    // The store: each display's list reads on its own, and a change to one display keeps the others.
    PlistValue::Dictionary stored;
    // The right side of the assignment runs first, so a value takes its bytes before its display
    // name does. A name drawn twice keeps the later value, leaving fewer than four entries.
    for (int i = 0; i < 4 && !in.empty(); ++i)
        stored[in.wordOrText(folderWords())] = FuzzSupport::plist(in, folderWords());
    const PlistValue whole = in.flag() ? PlistValue(stored) : FuzzSupport::plist(in, folderWords());
    auto defaults =
        std::make_shared<Platform::MemoryDefaults>("", PlistValue::Dictionary{{FolderListStore::key, whole}});
    Platform::VirtualClock clock;
    Platform::SimFileSystem files(clock);
    Platform::NotificationCenter center;
    const bool showDownloads = in.flag();
    FolderListStore store(
        defaults, center, [=] { return showDownloads; }, files);

    const std::string display = in.wordOrText(folderWords());
    const std::string other = in.wordOrText(folderWords());
    // Read before the write below, as the baseline for the last check. A display may have no list
    // of its own, and then it must still have none afterwards.
    const auto otherBefore = store.ownList(other);
    if (otherBefore) checkFolderList(*otherBefore);
    const auto shown = store.list(FolderScope{display});
    checkFolderList(shown);
    (void)store.shownPaths(display, true);
    store.set({BarFolder{"/fuzz/new", std::nullopt}}, FolderScope{display});
    const std::vector<BarFolder> expectedNew{BarFolder{"/fuzz/new", std::nullopt}};
    // The write replaces the list and does not add to it: exactly one folder is left, whatever was
    // stored before and whichever way showDownloads fell.
    FUZZ_CHECK(store.list(FolderScope{display}) == expectedNew);
    if (other != display) FUZZ_CHECK(store.ownList(other) == otherBefore);
    return 0;
}
