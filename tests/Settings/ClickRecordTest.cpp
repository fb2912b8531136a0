/*
 * Checks the click record as a value: its equality, its encoding to a property list dictionary and
 * the strict way back. Encoding followed by decoding must give an equal record. Decoding a
 * dictionary with a missing field, a wrong kind or a number out of range gives no record at all,
 * never a partly filled one.
 */
#include "Settings/ClickRecord.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ClickRecordTestFile {

using Platform::PlistValue;

namespace {

// 4000000000 is above 2147483647, the largest signed 32-bit number, but fits an unsigned one, so a
// window id squeezed through a signed type would show up.
ClickRecord sample() {
    return ClickRecord{412, {30, 10, 4000000000u}, 77, 91, false};
}

} // namespace

TEST(ClickRecord, EqualOnlyWhenEveryFieldIsEqual) {
    const ClickRecord base = sample();
    EXPECT_EQ(base, sample());
    // Each change is made to a fresh copy of the base, so one field differs at a time and a field
    // left out of the comparison is caught.
    auto differs = [&](auto change) {
        ClickRecord r = base;
        change(r);
        return !(r == base);
    };
    EXPECT_TRUE(differs([](ClickRecord& r) { r.clickedPID = 413; }));
    EXPECT_TRUE(differs([](ClickRecord& r) { r.targets = {10, 30, 4000000000u}; })); // order matters
    EXPECT_TRUE(differs([](ClickRecord& r) { r.previousPID = 78; }));
    EXPECT_TRUE(differs([](ClickRecord& r) { r.previousWindow = 92; }));
    EXPECT_TRUE(differs([](ClickRecord& r) { r.otherAppActivated = true; }));
}

TEST(ClickRecord, EncodesUnderItsFieldNamesAndReadsBack) {
    // A negative process id is accepted and must survive, while a negative window id is refused in
    // the table further down.
    const ClickRecord r{-1, {30, 10, 4000000000u}, 77, 91, true};
    const PlistValue encoded = r.encoded();
    const auto* d = encoded.asDictionary();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->at("clickedPID").asInteger(), -1);
    EXPECT_EQ(d->at("targets").asArray()->size(), 3u);
    EXPECT_EQ(d->at("targets").asArray()->at(2).asInteger(), 4000000000);
    EXPECT_EQ(d->at("previousPID").asInteger(), 77);
    EXPECT_EQ(d->at("previousWindow").asInteger(), 91);
    EXPECT_EQ(d->at("otherAppActivated").asBool(), true);
    EXPECT_EQ(ClickRecord::decoded(encoded), r);
}

TEST(ClickRecord, RejectsRecordsWithMissingOrBadFields) {
    struct Row {
        const char* name;
        const char* key;
        PlistValue value; // absent removes the key
    };
    // Each row spoils one field of a good record, so the refusal can only come from that field.
    // The large numbers are chosen with care: cut to 32 bits, both 1 << 40 and 1 << 33 become 0
    // and would look valid, so the range has to be checked before narrowing.
    const Row rows[] = {
        {"pid missing", "clickedPID", PlistValue()},
        {"pid as text", "clickedPID", PlistValue("412")},
        {"pid beyond 32 bits", "clickedPID", PlistValue(int64_t{1} << 40)},
        {"negative window id", "previousWindow", PlistValue(-1)},
        {"window id beyond 32 bits", "previousWindow", PlistValue(int64_t{1} << 33)},
        {"targets not a list", "targets", PlistValue(30)},
        {"a target of another kind", "targets",
         PlistValue(PlistValue::Array{PlistValue(1), PlistValue("2")})},
        {"flag as a number", "otherAppActivated", PlistValue(1)},
        {"previous pid missing", "previousPID", PlistValue()},
    };
    for (const auto& r : rows) {
        // Copies the dictionary within this statement, since the encoded value it belongs to is a
        // temporary that ends with it. Every row thus starts from an unspoiled record.
        PlistValue::Dictionary d = *sample().encoded().asDictionary();
        if (r.value.isAbsent())
            d.erase(r.key);
        else
            d[r.key] = r.value;
        EXPECT_EQ(ClickRecord::decoded(PlistValue(d)), std::nullopt) << r.name;
    }
    // The outer value must itself be a dictionary; text and an empty list are refused as well.
    EXPECT_EQ(ClickRecord::decoded(PlistValue("record")), std::nullopt);
    EXPECT_EQ(ClickRecord::decoded(PlistValue(PlistValue::Array{})), std::nullopt);
}

} // namespace ClickRecordTestFile
