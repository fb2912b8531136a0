/*
 * Decodes property lists from literal XML and checks the kind and value of every element, then the
 * texts that must be refused. The result is an optional value: a good text gives the whole tree,
 * and a bad one gives nullopt with no partial tree. One dictionary holds all the kinds, so a
 * single decode feeds all the value checks.
 */
#include "Platform/Support/PlistXml.h"

#include <gtest/gtest.h>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PlistXmlTestFile {

using Platform::PlistValue;
namespace PlistXml = Platform::PlistXml;

TEST(PlistXml, ReadsEveryKind) {
    const auto value = PlistXml::decode(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "x.dtd">
<plist version="1.0"><dict>
  <key>s</key><string>Caf&#233; &amp; co</string>
  <key>i</key><integer>-42</integer>
  <key>r</key><real>2.5</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>d</key><date>2027-01-01T00:00:00Z</date>
  <key>b</key><data>AAEC
  Aw==</data>
  <key>a</key><array><string>x</string><dict/></array>
  <key>e</key><string/>
</dict></plist>)");
    ASSERT_TRUE(value);
    const auto& d = *value->asDictionary();
    // The raw literal leaves the references for the decoder: 233 is U+00E9, which is the two bytes
    // C3 A9 in UTF-8.
    EXPECT_EQ(*d.at("s").asString(), "Caf\xC3\xA9 & co");
    EXPECT_EQ(d.at("i").asInteger(), -42);
    EXPECT_EQ(d.at("r").asDouble(), 2.5);
    EXPECT_EQ(d.at("t").asBool(), true);
    EXPECT_EQ(d.at("f").asBool(), false);
    EXPECT_EQ(d.at("d").asDate()->secondsSince1970, 1798761600.0);
    // The base64 text is split by a line break and spaces, which must be skipped: AAEC gives 0, 1,
    // 2 and Aw== gives 3.
    EXPECT_EQ(d.at("b").asData()->bytes, (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(*d.at("a").asArray(), (PlistValue::Array{"x", PlistValue::Dictionary{}}));
    EXPECT_EQ(*d.at("e").asString(), "");
}

TEST(PlistXml, RefusesWhatIsNotAPropertyList) {
    const char* bad[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><thing/></plist>",
        "<html><dict/></html>",
        "<plist><dict/><dict/></plist>",
        "<plist><dict><key>a</key><string>x</string>",
    };
    // The last text holds a complete entry before it breaks off, and even that entry is not
    // returned.
    for (const char* text : bad)
        EXPECT_EQ(PlistXml::decode(text), std::nullopt) << text;
    std::string deep = "<plist>";
    for (int i = 0; i < 1000; ++i)
        deep += "<array>";
    EXPECT_EQ(PlistXml::decode(deep), std::nullopt) << "deep nesting";
}

} // namespace PlistXmlTestFile
