// The saved order of each bar's open apps: any stored value reads as orders without empty texts
// or repeats, and a bar's new order leaves every other bar's order as it was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "FuzzSupport.h"
#include "Platform/Support/MemoryDefaults.h"
#include "Settings/OpenAppsOrderStore.h"
#include "Settings/OpenOrderRules.h"

using Platform::PlistValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> words{"D1/first",          "D1/S2", "com.example.Mail",
                                                "com.example.Notes", "",      "D2/first"};
    FuzzSupport::Bytes in(data, size);
    const PlistValue value = FuzzSupport::plist(in, words);
    const auto orders = OpenOrderRules::decodeAll(value);
    for (const auto& [bar, ids] : orders) {
        FUZZ_CHECK(!ids.empty());
        std::set<std::string> seen;
        for (const auto& id : ids)
            FUZZ_CHECK(!id.empty() && seen.insert(id).second);
    }

    auto defaults = std::make_shared<Platform::MemoryDefaults>(
        "", PlistValue::Dictionary{{OpenAppsOrderStore::key, value}});
    OpenAppsOrderStore store(defaults);
    FUZZ_CHECK(store.byBar() == orders);
    const BarKey bar{in.wordOrText(words), in.wordOrText(words)};
    std::vector<std::string> shown;
    for (int i = 0, n = in.byte() % 5; i < n; ++i)
        shown.push_back(in.wordOrText(words));
    store.setVisibleOrder(shown, bar);
    // What was written reads back the same, and no other bar lost its order.
    const auto reread = OpenOrderRules::decodeAll(defaults->object(OpenAppsOrderStore::key));
    for (const auto& [key, ids] : orders)
        if (key != bar.text()) FUZZ_CHECK(reread.count(key) && reread.at(key) == ids);
    FUZZ_CHECK(OpenAppsOrderStore(defaults).order(bar) == store.order(bar));
    return 0;
}
