#include "Platform/Support/PlistJson.h"

#include "Platform/Support/InputLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PlistJsonTestFile {

using namespace Platform;
using Dict = PlistValue::Dictionary;

namespace {
PlistValue roundTrip(const PlistValue& v, PlistJson::Layout layout = PlistJson::Layout::indented) {
    auto text = PlistJson::encodeDomain(Dict{{"k", v}}, layout);
    auto back = PlistJson::decodeDomain(text);
    if (!back || !back->count("k")) return PlistValue();
    return back->at("k");
}
} // namespace

TEST(PlistJson, EveryKindKeepsItsKindAndValue) {
    std::vector<uint8_t> allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.push_back(uint8_t(i));
    struct Row {
        const char* name;
        PlistValue value;
    };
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
    for (const auto layout : {PlistJson::Layout::indented, PlistJson::Layout::compact}) {
        SCOPED_TRACE(layout == PlistJson::Layout::compact ? "compact" : "indented");
        Dict all;
        for (const auto& r : rows) {
            const PlistValue back = roundTrip(r.value, layout);
            EXPECT_EQ(back.kind(), r.value.kind()) << r.name;
            EXPECT_TRUE(back == r.value) << r.name;
            if (auto d = r.value.asDouble(); d && *d == 0) {
                EXPECT_EQ(std::signbit(*back.asDouble()), std::signbit(*d)) << r.name;
            }
            all[r.name] = r.value;
        }
        const PlistValue nan = roundTrip(PlistValue(std::nan("")), layout);
        ASSERT_TRUE(nan.asDouble().has_value());
        EXPECT_TRUE(std::isnan(*nan.asDouble()));
        // Every kind at once, as a file holds them.
        EXPECT_EQ(PlistJson::decodeDomain(PlistJson::encodeDomain(all, layout)), all);
    }
}

// The compact text is the indented one without its layout: no line breaks, no spaces between the
// tokens, so that a domain read near the size limit fits it when written back.
TEST(PlistJson, TheCompactLayoutLeavesOutEverySpaceBetweenTokens) {
    const Dict domain{{"a b", PlistValue::Array{1, "x y", Dict{{"k", true}}, PlistValue::Array{}}},
                      {"data", PlistValue::Data{{1, 2, 3}}},
                      {"n", 2.5}};
    const std::string compact = PlistJson::encodeDomain(domain, PlistJson::Layout::compact);
    EXPECT_EQ(compact, R"({"a b":[1,"x y",{"k":true},[]],"data":{"$plist":"data","value":"AQID"},"n":2.5})"
                       "\n");
    EXPECT_EQ(PlistJson::decodeDomain(compact), domain);
    EXPECT_LT(compact.size(), PlistJson::encodeDomain(domain).size());
}

TEST(PlistJson, ReadsPlainJsonWrittenByHand) {
    auto d = PlistJson::decodeDomain(
        R"({"i": 3, "d": 3.0, "b": false, "a": [null, 1], "s": "x", "nested": {"k": [1.5, {"m": true}]}})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->at("i").kind(), PlistValue::Kind::integer);
    EXPECT_EQ(d->at("d").kind(), PlistValue::Kind::real);
    EXPECT_EQ(d->at("b"), PlistValue(false));
    // An array may hold an absent value; it is written back as null.
    EXPECT_EQ(d->at("a"), PlistValue(PlistValue::Array{PlistValue(), 1}));
    EXPECT_EQ(d->at("nested"), PlistValue(Dict{{"k", PlistValue::Array{1.5, Dict{{"m", true}}}}}));
}

TEST(PlistJson, WhatItDoesNotUnderstandIsWrittenBackAsItWas) {
    using Foreign = PlistValue::Foreign;
    auto number = [](const char* digits) { return PlistValue(Foreign{Foreign::Form::number, digits, {}}); };
    const PlistValue null(Foreign{});
    struct Row {
        const char* name;
        const char* stored; // the JSON of the value of key "k"
        PlistValue reads;   // what a read of it holds
    };
    const Row rows[] = {
        {"null", "null", null},
        {"null inside a dictionary", R"({"a": null, "b": 1})", PlistValue(Dict{{"a", null}, {"b", 1}})},
        {"just above the largest integer", "9223372036854775808", number("9223372036854775808")},
        {"the largest unsigned 64-bit number", "18446744073709551615", number("18446744073709551615")},
        {"beyond 64 bits", "18446744073709551617", number("18446744073709551617")},
        {"beyond 64 bits, negative", "-9223372036854775809", number("-9223372036854775809")},
        {"thirty digits", "123456789012345678901234567890", number("123456789012345678901234567890")},
        {"data that is not base64", R"({"$plist": "data", "value": "not base64!"})",
         PlistValue(Foreign{Foreign::Form::object, {}, Dict{{"$plist", "data"}, {"value", "not base64!"}}})},
        {"a kind nobody writes", R"({"$plist": "thing", "value": 1})",
         PlistValue(Foreign{Foreign::Form::object, {}, Dict{{"$plist", "thing"}, {"value", 1}}})},
        {"a tag beside other entries", R"({"$plist": "real", "value": "nan", "x": null})",
         PlistValue(
             Foreign{Foreign::Form::object, {}, Dict{{"$plist", "real"}, {"value", "nan"}, {"x", null}}})},
        {"a tag that is no text", R"({"$plist": 7, "value": "AA=="})",
         PlistValue(Foreign{Foreign::Form::object, {}, Dict{{"$plist", 7}, {"value", "AA=="}}})},
        // Inside a foreign object nothing is taken as tagged: the inner one stays as it stands too.
        {"a tagged value inside one", R"({"$plist": "x", "value": {"$plist": "data", "value": "AAAA"}})",
         PlistValue(Foreign{Foreign::Form::object,
                            {},
                            Dict{{"$plist", "x"}, {"value", Dict{{"$plist", "data"}, {"value", "AAAA"}}}}})},
        {"pairs with a key that is no text", R"({"$plist": "dictionary", "value": [[1, 2]]})",
         PlistValue(Foreign{Foreign::Form::object,
                            {},
                            Dict{{"$plist", "dictionary"},
                                 {"value", PlistValue::Array{PlistValue(PlistValue::Array{1, 2})}}}})},
        {"in a list", "[1, 18446744073709551616, {\"$plist\": \"date\", \"value\": \"soon\"}]",
         PlistValue(PlistValue::Array{
             1, number("18446744073709551616"),
             PlistValue(Foreign{Foreign::Form::object, {}, Dict{{"$plist", "date"}, {"value", "soon"}}})})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = std::string(R"({"k": )") + r.stored + R"(, "other": 1})";
        const auto read = PlistJson::decodeDomain(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->at("k"), r.reads);
        // Saved (another key changed) and read again: the same value, and the same text again.
        Dict changed = *read;
        changed["other"] = 2;
        const std::string saved = PlistJson::encodeDomain(changed);
        const auto again = PlistJson::decodeDomain(saved);
        ASSERT_TRUE(again.has_value()) << saved;
        EXPECT_EQ(again->at("k"), r.reads) << saved;
        EXPECT_EQ(PlistJson::encodeDomain(*again), saved);
        // The JSON of the value itself is unchanged: the same text, spaces and line breaks aside.
        auto squeezed = [](std::string s) {
            std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
            return s;
        };
        EXPECT_NE(squeezed(saved).find(squeezed(std::string("\"k\":") + r.stored)), std::string::npos)
            << saved;
    }
    // A foreign value is no value of any kind a reader asks for.
    EXPECT_FALSE(number("18446744073709551617").asInteger().has_value());
    EXPECT_FALSE(number("18446744073709551617").asNumber().has_value());
    EXPECT_FALSE(null.asDictionary());
}

TEST(PlistJson, ValuesNestedTooDeeplyAreDroppedAndTheRestIsKept) {
    for (const int levels : {129, 1000, 100000}) {
        SCOPED_TRACE(levels);
        // Both kinds of container, and a deep value inside a list that keeps its other elements.
        const std::string deep =
            std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
        const std::string deepObjects = [&] {
            std::string s;
            for (int i = 0; i < levels; ++i)
                s += R"({"a": )";
            s += "1";
            s.append(static_cast<size_t>(levels), '}');
            return s;
        }();
        const std::string text = R"({"iconSize": 48, "deep": )" + deep + R"(, "deepObjects": )" +
                                 deepObjects + R"(, "list": [1, )" + deep +
                                 R"(, 2], "setupCompleted": true})";
        PlistJson::Damage damage;
        const auto read = PlistJson::decodeDomainReport(text, &damage);
        ASSERT_TRUE(read.has_value()) << damage.what;
        EXPECT_EQ(read->values.at("iconSize"), PlistValue(48));
        EXPECT_EQ(read->values.at("setupCompleted"), PlistValue(true));
        const auto* list = read->values.at("list").asArray();
        ASSERT_TRUE(list && list->size() == 3);
        EXPECT_EQ(list->front(), PlistValue(1));
        EXPECT_EQ(list->back(), PlistValue(2));
        EXPECT_EQ((*list)[1].kind(), PlistValue::Kind::array);
        EXPECT_EQ(read->droppedTooDeep, 3u);
        // What is kept reaches down to the limit, and saving it writes no more than was read.
        const PlistValue* v = &read->values.at("deepObjects");
        int depth = 1;
        while (const Dict* d = v->asDictionary()) {
            if (!d->count("a")) break;
            v = &d->at("a");
            ++depth;
        }
        EXPECT_EQ(depth, InputLimits::maxDepth - 1); // the top level is the first of the levels
        const std::string saved = PlistJson::encodeDomain(read->values);
        EXPECT_LT(saved.size(), 64 * 1024u);
        const auto again = PlistJson::decodeDomainReport(saved);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->values, read->values);
        EXPECT_EQ(again->droppedTooDeep, 0u);
    }
}

TEST(PlistJson, ASaveGrowsLinearlyWithDepthAndLeavesOutWhatIsTooDeep) {
    // Values built in memory, both kinds of container in turn, as a store might hold them.
    auto chain = [](int levels) {
        PlistValue v("leaf");
        for (int i = 0; i < levels; ++i)
            v = i % 2 ? PlistValue(PlistValue::Array{std::move(v), 7})
                      : PlistValue(Dict{{"k", std::move(v)}});
        return v;
    };
    auto saved = [&](int levels) { return PlistJson::encodeDomain(Dict{{"deep", chain(levels)}, {"x", 1}}); };
    // Each level past the first few costs the same: indentation that grew with depth made the
    // increase between 60 and 120 levels four times the one between 30 and 60.
    const double s30 = static_cast<double>(saved(30).size()), s60 = static_cast<double>(saved(60).size()),
                 s120 = static_cast<double>(saved(120).size());
    EXPECT_LE(s120 - s60, 2.2 * (s60 - s30)) << s30 << " " << s60 << " " << s120;
    for (const int levels : {126, 127, 2000}) {
        SCOPED_TRACE(levels);
        const std::string text = saved(levels);
        EXPECT_LT(text.size(), 32 * 1024u);
        const auto back = PlistJson::decodeDomainReport(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->droppedTooDeep, 0u) << "nothing too deep is written";
        EXPECT_EQ(back->values.at("x"), PlistValue(1));
        // What fits is written whole; the part past the limit is left out, the rest of it kept.
        int depth = 0;
        for (const PlistValue* v = &back->values.at("deep"); v;) {
            ++depth;
            if (const auto* d = v->asDictionary())
                v = d->count("k") ? &d->at("k") : nullptr;
            else if (const auto* a = v->asArray())
                v = !a->empty() && a->front().kind() != PlistValue::Kind::integer ? &a->front() : nullptr;
            else
                v = nullptr;
        }
        // The domain itself is the first level of JSON: maxDepth - 1 levels of the value fit.
        const int kept = std::min(levels, InputLimits::maxDepth - 1);
        EXPECT_EQ(depth, kept + (kept == levels ? 1 : 0)) << "levels kept, and the leaf if it fits";
    }
}

TEST(PlistJson, DamageIsPlacedAtItsLineAndColumn) {
    struct Row {
        const char* name;
        std::string text;
        size_t line, column;
    };
    const Row rows[] = {
        {"cut short", "{\n  \"a\": 1,\n  \"b\": tr", 3, 9},
        {"garbage after the end", "{\n  \"a\": 1\n}\nxyz\n", 4, 1},
        {"a NUL byte", std::string("{\n  \"a\": \0 1\n}", 14), 2, 8},
        {"a byte that is not UTF-8", "{\n  \"a\": \"ok\",\n  \"b\": \"x\xffy\"\n}", 3, 10},
        {"not an object", "[1, 2]", 1, 1},
    };
    for (const auto& r : rows) {
        PlistJson::Damage damage;
        EXPECT_FALSE(PlistJson::decodeDomainReport(r.text, &damage).has_value()) << r.name;
        EXPECT_EQ(damage.line, r.line) << r.name << ": " << damage.what;
        EXPECT_EQ(damage.column, r.column) << r.name << ": " << damage.what;
        EXPECT_FALSE(damage.what.empty()) << r.name;
    }
}

TEST(PlistJson, RejectsTextThatIsNotADomain) {
    for (const char* text : {"", "{", "not json", "[1, 2]", "\"text\"", "42", "null", "{\"a\": }"})
        EXPECT_FALSE(PlistJson::decodeDomain(text).has_value()) << text;
    EXPECT_TRUE(PlistJson::decodeDomain("{}").has_value());
}

TEST(PlistJson, KeysThatAreNotUtf8AreWrittenAndReadBackExactly) {
    // A key taken from a file name or a window property may hold any bytes; writing it once threw,
    // which ended the program on its writer thread.
    const Dict nested{{"caf\xe9", 1}, {"plain", "x"}, {PlistJson::tagKey, "kept"}};
    const Dict domain{{"ok", PlistValue(nested)}, {"\xff\xfe", 2.5}, {"iconSize", 48}};
    const std::string text = PlistJson::encodeDomain(domain);
    const auto back = PlistJson::decodeDomain(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, domain);
    EXPECT_EQ(PlistJson::decodeDomain(PlistJson::encodeDomain(*back)), back);
    // A domain holding the tag key itself reads back as written, not as a tagged value.
    const Dict tagLike{{PlistJson::tagKey, "dictionary"}, {"value", PlistValue(Dict{{"a", 1}})}};
    EXPECT_EQ(PlistJson::decodeDomain(PlistJson::encodeDomain(tagLike)), tagLike);
}

// A save measures its text before making it, so the measure is its size to the byte in either layout.
TEST(PlistJson, ValuesSharedWithADomainWriteTheTextOfTheirCopyAtTheSizeMeasured) {
    const Dict nested{{"caf\xe9", 1}, {"plain", "x"}};
    struct Row {
        const char* name;
        Dict domain;
    };
    const Row rows[] = {
        {"empty", {}},
        {"plain values", {{"iconSize", 48}, {"list", PlistValue(PlistValue::Array{1, "two"})}}},
        // The two forms a domain itself may take.
        {"a key that is not UTF-8", {{"ok", PlistValue(nested)}, {"\xff\xfe", 2.5}}},
        {"the tag key", {{PlistJson::tagKey, "dictionary"}, {"value", PlistValue(Dict{{"a", 1}})}}},
        {"tagged and nested kinds",
         {{"deep",
           PlistValue(PlistValue::Array{PlistValue::Array{PlistValue::Array{Dict{{"k", "v\n\"q\""}}}}})},
          {"data", PlistValue::Data{{0, 1, 255}}},
          {"date", PlistValue::Date{1700000000.25}},
          {"nan", std::nan("")},
          {"bytes", std::string("a\xff")},
          {"real", -0.1}}},
    };
    for (const auto layout : {PlistJson::Layout::indented, PlistJson::Layout::compact}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (layout == PlistJson::Layout::compact ? ", compact" : ""));
            PlistJson::SharedValues shared;
            for (const auto& [key, value] : r.domain)
                shared.emplace(key, std::make_shared<const PlistValue>(value));
            const std::string text = PlistJson::encodeDomain(shared, layout, 7);
            EXPECT_EQ(text, PlistJson::encodeDomain(r.domain, layout));
            EXPECT_EQ(PlistJson::encodedSize(shared, layout), text.size());
        }
    }
}

} // namespace PlistJsonTestFile
