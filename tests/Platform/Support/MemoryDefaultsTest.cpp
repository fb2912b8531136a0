/*
 * Checks an in-memory settings store on its own, under a concurrent writer, through its boolean
 * read, and behind a provider that hands stores out by domain name. Reads give back a value that
 * is absent when the key is missing, so the tests ask isAbsent instead of catching errors. The
 * provider keeps its stores between calls: what is written through one handle is seen through the
 * next one for the same name.
 */
#include "Platform/Support/MemoryDefaults.h"
#include "Platform/Support/MemoryDefaultsProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace MemoryDefaultsTestFile {

using namespace Platform;

TEST(MemoryDefaults, SetReadRemoveAndReadOnly) {
    // An entry given an absent value is not kept, so the store starts with one key, not two.
    MemoryDefaults d("x", {{"a", 1}, {"gone", PlistValue()}});
    EXPECT_EQ(d.object("a"), PlistValue(1));
    EXPECT_TRUE(d.object("gone").isAbsent());
    EXPECT_EQ(d.dictionaryRepresentation().size(), 1u);
    d.set("b", "text");
    EXPECT_EQ(*d.object("b").asString(), "text");
    d.remove("a");
    EXPECT_TRUE(d.object("a").isAbsent());
    EXPECT_EQ(d.name(), "x");

    MemoryDefaults ro("y", {{"a", 1}}, /*readOnly*/ true);
    // Writes to a read-only store are ignored silently: nothing is thrown and the value stays 1.
    ro.set("a", 2);
    ro.remove("a");
    EXPECT_EQ(ro.object("a"), PlistValue(1));
    EXPECT_TRUE(ro.isReadOnly());
}

TEST(MemoryDefaults, ReadsWhileAnotherThreadWrites) {
    MemoryDefaults d;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            d.set("k", PlistValue(PlistValue::Array{i, i}));
    });
    int consistent = 0;
    for (int i = 0; i < 2000; ++i) {
        const PlistValue v = d.object("k");
        // Until the first write the key is absent and there is no array to compare; such reads
        // count as consistent, so the total must still reach 2000.
        if (auto a = v.asArray())
            consistent += (a->at(0) == a->at(1));
        else
            ++consistent;
    }
    // Joining first makes the last write, with i at 1999, certain to be visible to the final
    // check.
    writer.join();
    EXPECT_EQ(consistent, 2000);
    EXPECT_EQ(d.object("k"), PlistValue(PlistValue::Array{1999, 1999}));
}

TEST(Defaults, BoolValueIsThePlatformsPlainRead) {
    // Any number other than zero reads as true, so 2 and 0.5 do. NaN reads as false although it
    // compares unequal to zero, so a bare comparison with zero would not be enough.
    MemoryDefaults d("", {{"t", true},
                          {"one", 1},
                          {"two", 2},
                          {"zero", 0},
                          {"half", 0.5},
                          {"nan", std::nan("")},
                          {"YES", "YES"},
                          {"yes", "yes"},
                          {"true", "true"},
                          {"s1", "1"},
                          {"no", "NO"},
                          {"false", "false"},
                          {"arr", PlistValue::Array{true}}});
    for (const char* key : {"t", "one", "two", "half", "YES", "yes", "true", "s1"})
        EXPECT_TRUE(d.boolValue(key)) << key;
    // An array is false even when its only element is true, and a missing key is false too.
    for (const char* key : {"zero", "nan", "no", "false", "arr", "missing"})
        EXPECT_FALSE(d.boolValue(key)) << key;
}

TEST(MemoryDefaultsProvider, SuitesAndForeignDomains) {
    MemoryDefaultsProvider p;
    EXPECT_EQ(p.standard(), p.standard());
    EXPECT_EQ(p.suite("com.tavrelin.app"), nullptr);
    auto s = p.suite("com.tavrelin.app.samplebars");
    ASSERT_TRUE(s);
    s->set("k", 1);
    EXPECT_EQ(p.suite("com.tavrelin.app.samplebars")->object("k"), PlistValue(1));
    EXPECT_TRUE(p.standard()->object("k").isAbsent());

    // A foreign domain is null until its contents are set, and is then handed out read-only.
    EXPECT_EQ(p.foreign("com.example.dock"), nullptr);
    p.setForeign("com.example.dock", {{"orientation", "left"}});
    auto f = p.foreign("com.example.dock");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isReadOnly());
    EXPECT_EQ(*f->object("orientation").asString(), "left");
}

} // namespace MemoryDefaultsTestFile
