// The defaults file decoder: any text reads as a domain or as nothing, and what it writes reads
// back as the same values, of the same kinds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Platform/PlistJson.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = FuzzSupport::grown(data, size);
    if (const auto decoded = PlistJson::decodeDomain(text)) {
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
