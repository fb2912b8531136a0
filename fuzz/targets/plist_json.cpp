// The defaults file decoder: any text reads as a domain or as nothing, and what it writes reads
// back as the same values, of the same kinds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/Support/PlistJson.h"

using Platform::PlistValue;
namespace PlistJson = Platform::PlistJson;

namespace {

// An absent value is no entry of a dictionary (setting one removes the key): drop those the
// generator made, so that the comparison is with what can be stored.
PlistValue plistJsonStorable(const PlistValue& v) {
    if (const auto* array = v.asArray()) {
        PlistValue::Array out;
        for (const auto& e : *array)
            out.push_back(plistJsonStorable(e));
        return PlistValue(std::move(out));
    }
    if (const auto* dict = v.asDictionary()) {
        PlistValue::Dictionary out;
        for (const auto& [k, e] : *dict)
            if (!e.isAbsent()) out.emplace(k, plistJsonStorable(e));
        return PlistValue(std::move(out));
    }
    return v;
}

// Levels of containers in `v`, counted without recursion (a reader that broke its limit would
// hand over a value deep enough to end a recursive count's stack).
int plistJsonDepth(const PlistValue& top) {
    int deepest = 0;
    std::vector<std::pair<const PlistValue*, int>> pending{{&top, 1}};
    while (!pending.empty()) {
        const auto [v, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (const auto* array = v->asArray())
            for (const auto& e : *array)
                pending.emplace_back(&e, level + 1);
        else if (const auto* dict = v->asDictionary())
            for (const auto& [k, e] : *dict)
                pending.emplace_back(&e, level + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzSupport::grown(data, size);
    if (const auto decoded = PlistJson::decodeDomain(text)) {
        // However deep the text, what is read stays within the limit (the domain is one level).
        FUZZ_CHECK(plistJsonDepth(PlistValue(*decoded)) <= Platform::InputLimits::maxDepth);
        const std::string encoded = PlistJson::encodeDomain(*decoded);
        const auto again = PlistJson::decodeDomain(encoded);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(FuzzSupport::samePlist(PlistValue(*decoded), PlistValue(*again)));
        FUZZ_CHECK(PlistJson::encodeDomain(*again) == encoded);
    }

    // The same bytes as a domain of arbitrary values: every kind, odd texts and the tag key itself.
    static const std::vector<std::string> words{
        PlistJson::tagKey, "value",      "data",     "date", "real",
        "string",          "dictionary", "iconSize", "",     "\xff\xfe"};
    FuzzSupport::Bytes in(data, size);
    PlistValue::Dictionary domain;
    while (!in.empty()) {
        const PlistValue value = plistJsonStorable(FuzzSupport::plist(in, words));
        if (!value.isAbsent()) domain[in.wordOrText(words)] = value;
    }
    const auto back = PlistJson::decodeDomain(PlistJson::encodeDomain(domain));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(FuzzSupport::samePlist(PlistValue(domain), PlistValue(*back)));
    return 0;
}
