/*
 * Checks that a domain, a dictionary of property list values, survives being encoded as JSON text
 * and decoded again. JSON lacks some of the kinds, such as data, dates and non-finite numbers, so
 * these are carried in objects marked with a tag key, and much of the testing concerns
 * dictionaries that merely look like such objects. Further tests decode handwritten text, refuse
 * text that is no domain, and use keys that are not UTF-8.
 */
#include "Platform/PlistJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Platform;
using Dict = PlistValue::Dictionary;

namespace {
// Wraps the value under a single key, because only whole domains are encoded. If decoding fails or
// the key is lost, the result is an empty value, whose kind matches no row of the table, so the
// failure is reported under that row's name.
PlistValue roundTrip(const PlistValue& v) {
    auto text = PlistJson::encodeDomain(Dict{{"k", v}});
    auto back = PlistJson::decodeDomain(text);
    if (!back || !back->count("k")) return PlistValue();
    return back->at("k");
}
} // namespace

TEST(PlistJson, EveryKindKeepsItsKindAndValue) {
    std::vector<uint8_t> allBytes;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(uint8_t(i));
    struct Row {
        const char* name;
        PlistValue value;
    };
    // The rows with a tag key are ordinary dictionaries that resemble encoded values. Written out
    // unchanged, {"$plist": "data", "value": "AAAA"} would come back as data instead of a
    // dictionary. The nested rows check the same below the top level and inside arrays.
    const Row rows[] = {
        {"true", PlistValue(true)},
        {"false", PlistValue(false)},
        {"zero integer", PlistValue(0)},
        {"int64 max", PlistValue(std::numeric_limits<int64_t>::max())},
        {"int64 min", PlistValue(std::numeric_limits<int64_t>::min())},
        {"whole double stays double", PlistValue(1.0)},
        {"negative zero", PlistValue(-0.0)},
        {"fraction", PlistValue(0.1)},
        {"tiny", PlistValue(5e-324)},
        {"huge double", PlistValue(1.7976931348623157e308)},
        {"infinity", PlistValue(std::numeric_limits<double>::infinity())},
        {"minus infinity", PlistValue(-std::numeric_limits<double>::infinity())},
        {"string", PlistValue("Grüße ✓")},
        {"string that names a tag", PlistValue("nan")},
        {"empty string", PlistValue("")},
        {"string not UTF-8", PlistValue(std::string("a\xff\xfe/b\xc0\x80"))},
        {"data", PlistValue(PlistValue::Data{allBytes})},
        {"empty data", PlistValue(PlistValue::Data{})},
        {"date", PlistValue(PlistValue::Date{1700000000.25})},
        {"date at infinity", PlistValue(PlistValue::Date{std::numeric_limits<double>::infinity()})},
        {"empty array", PlistValue(PlistValue::Array{})},
        {"mixed array", PlistValue(PlistValue::Array{1, 2.0, "x", true, PlistValue::Array{}, Dict{}})},
        {"empty dictionary", PlistValue(Dict{})},
        {"dictionary with the tag key", PlistValue(Dict{{"$plist", "data"}, {"value", "AAAA"}})},
        {"dictionary with only the tag key", PlistValue(Dict{{"$plist", 1}})},
        {"nested tag key", PlistValue(Dict{{"a", Dict{{"$plist", "real"}, {"value", "nan"}}}})},
        {"dictionary in array", PlistValue(PlistValue::Array{Dict{{"$plist", Dict{{"$plist", 2.5}}}}})},
    };
    for (const auto& r : rows) {
        const PlistValue back = roundTrip(r.value);
        // The kind is compared separately, so 1.0 coming back as the integer 1 fails whatever
        // equality makes of the two.
        EXPECT_EQ(back.kind(), r.value.kind()) << r.name;
        EXPECT_TRUE(back == r.value) << r.name;
        // Negative zero equals zero, so only the sign bit shows whether the minus sign was kept.
        if (auto d = r.value.asDouble(); d && *d == 0) {
            EXPECT_EQ(std::signbit(*back.asDouble()), std::signbit(*d)) << r.name;
        }
    }
    // NaN is unequal to itself, so it cannot be a row of the table and is tested by isnan.
    const PlistValue nan = roundTrip(PlistValue(std::nan("")));
    ASSERT_TRUE(nan.asDouble().has_value());
    EXPECT_TRUE(std::isnan(*nan.asDouble()));
}

TEST(PlistJson, ReadsPlainJsonWrittenByHand) {
    auto d = PlistJson::decodeDomain(
        R"({"i": 3, "d": 3.0, "big": 18446744073709551615, "b": false, "n": null, "a": [null, 1],
            "badTag": {"$plist": "data", "value": "not base64!"}, "oddTag": {"$plist": "thing", "value": 1}})");
    ASSERT_TRUE(d);
    // The way a number is written decides its kind: 3 is read as an integer, 3.0 as a real.
    EXPECT_EQ(d->at("i").kind(), PlistValue::Kind::integer);
    EXPECT_EQ(d->at("d").kind(), PlistValue::Kind::real);
    // Too large for a 64-bit integer: kept as a number rather than wrapped around.
    EXPECT_DOUBLE_EQ(*d->at("big").asDouble(), 18446744073709551615.0);
    EXPECT_EQ(d->at("b"), PlistValue(false));
    // A null directly in the domain leaves no entry, whereas a null in an array keeps its place as
    // an empty value; dropping it there would move the 1 from index 1 to index 0.
    EXPECT_EQ(d->count("n"), 0u);
    EXPECT_EQ(d->at("a"), PlistValue(PlistValue::Array{PlistValue(), 1}));
    // Tagged objects that are not well formed are kept as the dictionaries they are.
    EXPECT_EQ(d->at("badTag"), PlistValue(Dict{{"$plist", "data"}, {"value", "not base64!"}}));
    EXPECT_EQ(d->at("oddTag"), PlistValue(Dict{{"$plist", "thing"}, {"value", 1}}));
}

TEST(PlistJson, RejectsTextThatIsNotADomain) {
    // Some of these are valid JSON, such as 42 and [1, 2], but a domain must be an object at the
    // top.
    for (const char* text : {"", "{", "not json", "[1, 2]", "\"text\"", "42", "null", "{\"a\": }"})
        EXPECT_FALSE(PlistJson::decodeDomain(text).has_value()) << text;
    // An empty domain is a success, so callers must tell it from a failure by the optional, not by
    // emptiness.
    EXPECT_TRUE(PlistJson::decodeDomain("{}").has_value());
}

TEST(PlistJson, KeysThatAreNotUtf8AreWrittenAndReadBackExactly) {
    // A key taken from a file name or a window property may hold any bytes; writing it once threw,
    // which ended the program on its writer thread.
    const Dict nested{{"caf\xe9", 1}, {"plain", "x"}, {PlistJson::tagKey, "kept"}};
    // Invalid bytes appear both in a top-level key and in a nested one, next to plain keys that
    // must come through unchanged.
    const Dict domain{{"ok", PlistValue(nested)}, {"\xff\xfe", 2.5}, {"iconSize", 48}};
    const std::string text = PlistJson::encodeDomain(domain);
    const auto back = PlistJson::decodeDomain(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, domain);
    // A second pass must change nothing, or such keys would drift a little with every save.
    EXPECT_EQ(PlistJson::decodeDomain(PlistJson::encodeDomain(*back)), back);
    // A domain holding the tag key itself reads back as written, not as a tagged value.
    const Dict tagLike{{PlistJson::tagKey, "dictionary"}, {"value", PlistValue(Dict{{"a", 1}})}};
    EXPECT_EQ(PlistJson::decodeDomain(PlistJson::encodeDomain(tagLike)), tagLike);
}
