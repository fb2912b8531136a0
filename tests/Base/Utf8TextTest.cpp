#include "Base/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace Utf8TextTestFile {

TEST(Utf8Text, ACutNeverSplitsACharacter) {
    // "a" (1 byte), "é" (2), "€" (3), "😀" (4), "b" (1).
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                             "b";
    struct Row {
        std::size_t maxBytes;
        std::string head, tail;
    };
    const Row rows[] = {
        {0, "", ""},
        {1, "a", "b"},
        {2, "a",
         "\xF0\x9F\x98\x80"
         "b"},
        {3, "a\xC3\xA9",
         "\xF0\x9F\x98\x80"
         "b"},
        {5, "a\xC3\xA9",
         "\xF0\x9F\x98\x80"
         "b"},
        {6, "a\xC3\xA9\xE2\x82\xAC",
         "\xE2\x82\xAC\xF0\x9F\x98\x80"
         "b"},
        {9, "a\xC3\xA9\xE2\x82\xAC",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
         "b"},
        {10, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", text.substr(1)},
        {11, text, text},
        {100, text, text},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Utf8Text::head(text, r.maxBytes), r.head) << r.maxBytes;
        EXPECT_EQ(Utf8Text::tail(text, r.maxBytes), r.tail) << r.maxBytes;
    }
}

TEST(Utf8Text, BytesThatAreNoUtf8AreCutWhereAsked) {
    // More continuation bytes in a row than any character has.
    const std::string stray(8, '\x80');
    EXPECT_EQ(Utf8Text::head(stray, 5).size(), 5u);
    EXPECT_EQ(Utf8Text::tail(stray, 5).size(), 5u);
    EXPECT_EQ(Utf8Text::boundaryBefore(stray, 20), stray.size());
}

} // namespace Utf8TextTestFile
