// The recent apps list as stored: any value reads as at most thirty readable records, a readable
// record beside damaged ones is kept, and what is saved reads back as itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Engine/Rules/RecentAppsStore.h"
#include "FuzzSupport.h"
#include "Platform/Support/MemoryDefaults.h"

using Platform::PlistValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> words{
        "bundleID", "url",   "date",    "com.example.Mail", "file:///Applications/Mail.app",
        "",         "file:", "mailto:x"};
    FuzzSupport::Bytes in(data, size);
    const PlistValue value = FuzzSupport::plist(in, words);
    Platform::MemoryDefaults stored("", {{RecentAppsStore::key, value}});
    const auto list = RecentAppsStore::load(stored);
    FUZZ_CHECK(list.size() <= static_cast<std::size_t>(RecentAppsStore::cap));
    for (const auto& e : list)
        FUZZ_CHECK(!e.bundleID.empty() && !e.url.empty() && std::isfinite(e.date));

    // Saved as the store saves it, the list reads back unchanged.
    Platform::MemoryDefaults resaved("", {{RecentAppsStore::key, RecentAppsStore::encode(list)}});
    FUZZ_CHECK(RecentAppsStore::load(resaved) == list);

    PlistValue::Array records = FuzzSupport::damagedRecords(value);
    const RecentAppEntry good{"fuzz.good", "file:///Applications/Good.app", 1798761600.5};
    records.insert(records.begin(), RecentAppsStore::encode({good}).asArray()->front());
    Platform::MemoryDefaults withGood("", {{RecentAppsStore::key, PlistValue(records)}});
    const auto read = RecentAppsStore::load(withGood);
    FUZZ_CHECK(!read.empty() && read.front() == good);
    return 0;
}
