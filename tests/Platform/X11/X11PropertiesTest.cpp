/*
 * Feeds hand-made property replies to the Properties readers and checks what they make of them,
 * with no server involved. Two helpers build a reply from type, format and raw bytes; the tests
 * place such replies in ClientValues for client(), or hand them to a single reader. The rule
 * behind most cases is that a reply of the wrong type, format or length counts as absent, so that
 * an older property or an empty result takes its place.
 */
#include "Platform/X11/X11Properties.h"

#include <gtest/gtest.h>

#include <cstring>

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11PropertiesTestFile {

using namespace Platform::X11;

namespace {

Properties::Value cardinalValue(std::vector<uint32_t> items, uint8_t format = 32) {
    // Four bytes an item in the machine's own order, so three items make 12 bytes. The format is
    // only a label and does not change the bytes.
    std::string bytes(items.size() * 4, '\0');
    if (!items.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
    return {6, format, bytes};
}

// 31 is STRING, as the titles test below names it. Another format keeps the bytes but makes the
// reply unreadable as text.
Properties::Value textValue(std::string text, uint8_t format = 8) {
    return {31, format, std::move(text)};
}

} // namespace

TEST(X11Properties, ClientReadsWhatCanBeReadAndNoMore) {
    Properties::ClientValues v;
    v.pid = cardinalValue({4242});
    v.wmName = textValue("Old title");
    v.netWMName = textValue("Title", 16); // wrong format: the older name is used
    // The length is given because the text holds zero bytes: 5 + 1 + 5 + 1 = 12. Without it the
    // string would end after "xterm".
    v.wmClass = textValue(std::string("xterm\0XTerm\0", 12));
    v.desktop = cardinalValue({0xffffffffu});
    v.frameExtents = cardinalValue({1, 2, 3}); // too short: no extents
    v.kdeDesktopFileName = textValue("org.kde.konsole");
    const X11Client c = Properties::client(7, v);
    EXPECT_EQ(c.id, 7u);
    EXPECT_EQ(c.pid, 4242);
    EXPECT_EQ(c.title, "Old title");
    EXPECT_EQ(c.wmInstance, "xterm");
    EXPECT_EQ(c.wmClass, "XTerm");
    EXPECT_EQ(c.desktop, -1);
    // Would be 1 if the three items present had been taken.
    EXPECT_EQ(c.extents[0], 0u);
    EXPECT_EQ(c.appID, "org.kde.konsole");
}

TEST(X11Properties, APidThatCannotBeAProcessReadsAsNone) {
    // Read as a signed number it would name a process group, or every process.
    for (uint32_t pid : {0u, 0x80000000u, 0xffffffffu}) {
        // 0x80000000 is the first number past the largest int32_t, 2147483647; 0xffffffff would
        // turn into -1.
        Properties::ClientValues v;
        v.pid = cardinalValue({pid});
        EXPECT_EQ(Properties::client(1, v).pid, 0) << pid;
    }
}

TEST(X11Properties, PartialItemsAndMissingPropertiesReadAsNothing) {
    // Five bytes hold one whole item and a quarter of the next, which is dropped.
    EXPECT_EQ(Properties::cardinals({6, 32, std::string("\x01\0\0\0\x02", 5)}), std::vector<uint32_t>{1});
    // Type 0 is the server's answer for a property that is not set, so the four bytes do not
    // count.
    EXPECT_FALSE(Properties::cardinals({0, 32, std::string(4, '\0')}));
    EXPECT_FALSE(Properties::text({0, 8, "x"}));
    EXPECT_EQ(Properties::wmClass("only"), std::make_pair(std::string("only"), std::string()));
}

TEST(X11Properties, TitlesAreReadByTheirTypeTheNewerNameFirst) {
    // STRING has a fixed number in the protocol. The others stand for atoms a server hands out,
    // which is why the reading is told the one for UTF8_STRING.
    constexpr uint32_t string = 31, utf8 = 300, compound = 301, unknown = 302;
    // The decoder stands for Xlib: it reads COMPOUND_TEXT only.
    const Properties::TextReading reading{utf8, [](const Properties::Value& v) -> std::optional<std::string> {
                                              if (v.type != compound) return std::nullopt;
                                              return "decoded " + v.bytes;
                                          }};
    struct Row {
        const char* name;
        Properties::Value netWMName, wmName;
        std::optional<std::string> want;
    };
    // The Latin-1 literal is split after \xdf because the e that follows would otherwise be read
    // as another hexadecimal digit.
    const std::vector<Row> rows{
        {"Latin-1 STRING",
         {},
         {string, 8,
          "Gr\xfc\xdf"
          "e aus K\xf6ln"},
         "Grüße aus Köln"},
        {"UTF8_STRING Cyrillic", {}, {utf8, 8, "Привет, мир"}, "Привет, мир"},
        {"UTF8_STRING CJK", {}, {utf8, 8, "東京の天気"}, "東京の天気"},
        {"COMPOUND_TEXT goes to the decoder", {}, {compound, 8, "\x1b-L\xbf\xe0"}, "decoded \x1b-L\xbf\xe0"},
        {"_NET_WM_NAME before WM_NAME", {utf8, 8, "Новый"}, {string, 8, "old"}, "Новый"},
        {"an unreadable _NET_WM_NAME gives way", {unknown, 8, "?"}, {string, 8, "K\xf6ln"}, "Köln"},
        {"a type nothing reads is no title", {}, {unknown, 8, "\x1b$B"}, std::nullopt},
        {"format 16 is no text", {}, {string, 16, "ab"}, std::nullopt},
        {"no property", {}, {}, std::nullopt},
    };
    for (const auto& r : rows) {
        Properties::ClientValues v;
        v.netWMName = r.netWMName;
        v.wmName = r.wmName;
        EXPECT_EQ(Properties::client(1, v, reading).title, r.want) << r.name;
    }
    // Without a decoder, COMPOUND_TEXT is no title rather than its escapes.
    EXPECT_EQ(Properties::utf8Text({compound, 8, "\x1b-L\xbf"}, {utf8, {}}), std::nullopt);
    // With no UTF8_STRING atom known, the bytes of type 0 are still no text.
    EXPECT_EQ(Properties::utf8Text({0, 8, "x"}, {}), std::nullopt);
}

TEST(X11Properties, LargestIconStopsAtAPictureThatDoesNotFit) {
    struct Row {
        const char* name;
        std::vector<uint32_t> data;
        std::optional<Properties::IconPicture> want;
    };
    // A picture is width, height, then its pixels. In the first row the 1 by 1 picture fills
    // places 0 to 2, the next header 3 and 4, so the larger one's pixels start at 5. The huge
    // sides are chosen because their product wraps to 1 in 32 bits, just the one pixel present.
    const std::vector<Row> rows{
        {"two pictures", {1, 1, 0xff, 2, 2, 1, 2, 3, 4}, Properties::IconPicture{2, 2, 5}},
        {"larger than allowed skipped", {300, 1}, std::nullopt},
        {"claims more pixels than there are", {2, 2, 1, 2, 3}, std::nullopt},
        {"huge sides never overflow", {0xffffffffu, 0xffffffffu, 1}, std::nullopt},
        {"zero side ends the list", {0, 5, 1, 1, 9}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Properties::largestIcon(r.data), r.want) << r.name;
}

} // namespace X11PropertiesTestFile
