/*
 * Pins down how a Dock label becomes badge content and how an app is paired with its Dock item.
 * BadgeText::content trims a label and yields nothing, a dot or a short text. BadgeMatcher::find
 * goes by location, then bundle id, then name, and a location match beats an earlier item with the
 * right id. BadgeMatcher::match does this for many targets and keeps the full labels by pid, so
 * shortening is left to the content step.
 */
#include "Engine/Sensing/BadgeMatching.h"

#include <gtest/gtest.h>

#include <map>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BadgeMatchingTestFile {

namespace {

const std::string lrm = "\u200E"; // invisible left-to-right mark

DockItem item(std::optional<std::string> title, std::optional<std::string> url,
              std::optional<std::string> label) {
    return DockItem{std::move(title), std::move(url), std::move(label)};
}

// A bundle-id lookup over a fixed table that records what it was asked.
struct Lookup {
    std::map<std::string, std::string> ids;
    std::vector<std::string> asked;
    // The returned function points back at this Lookup, so the object must outlive its calls. A
    // URL missing from the table is still recorded before the answer is nullopt.
    BadgeMatcher::BundleIDLookup fn() {
        return [this](const std::string& url) -> std::optional<std::string> {
            asked.push_back(url);
            auto it = ids.find(url);
            if (it == ids.end()) return std::nullopt;
            return it->second;
        };
    }
};

} // namespace

TEST(BadgeText, Content) {
    struct Row {
        const char* name;
        std::optional<std::string> label;
        std::optional<BadgeContent> want;
    };
    const auto text = BadgeContent::makeText;
    // Four characters is the longest text kept whole; beyond that three stay and an ellipsis takes
    // the fourth place, so 12345 becomes 123 and the ellipsis. Characters are counted as a reader
    // sees them: four accented letters are eight code points here, and so are four flags, yet both
    // pass uncut.
    const Row rows[] = {
        {"absent", std::nullopt, std::nullopt},
        {"blank", " \n\t ", std::nullopt},
        {"bullet", "\u2022", BadgeContent::makeDot()},
        {"bullet with spaces", " \u2022 ", BadgeContent::makeDot()},
        {"two bullets", "\u2022\u2022", text("\u2022\u2022")},
        {"padded digit", " 3 ", text("3")},
        {"three characters", "99+", text("99+")},
        {"four characters", "abcd", text("abcd")},
        {"five characters", "abcde", text("abc\u2026")},
        {"five-digit count", "12345", text("123\u2026")},
        {"four accented letters",
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81",
         text("e\xCC\x81"
              "e\xCC\x81"
              "e\xCC\x81"
              "e\xCC\x81")},
        {"four flags stay whole",
         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
         "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
         text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
              "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5")},
        {"five emoji cut between clusters",
         "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
         "\xF0\x9F\x94\xA5\xF0\x9F\x94\xA5",
         text("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F"
              "\xBD\u2026")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BadgeText::content(r.label), r.want) << r.name;
    EXPECT_NE(BadgeContent::makeText("\u2022"), BadgeContent::makeDot());
}

TEST(BadgeMatcher, LocationThenBundleIDThenName) {
    // The two Editor items share a title and a bundle id and differ in location and label, so
    // comparing whole items shows which of them was picked.
    const std::vector<DockItem> items = {
        item("Mail", "file:///Applications/Mail.app/", "2"),
        item("Editor", "file:///Volumes/Old/Editor.app/", "1"),
        item("Editor", "file:///Applications/Editor.app/", "7"),
        item(lrm + "Chat  ", std::nullopt, "12345"),
        item("Notes", "file:///Applications/Notes.app/", std::nullopt),
    };
    Lookup lookup;
    lookup.ids = {{"file:///Applications/Mail.app/", "com.example.mail"},
                  {"file:///Volumes/Old/Editor.app/", "com.example.editor"},
                  {"file:///Applications/Editor.app/", "com.example.editor"}};

    struct Row {
        const char* name;
        BadgeTarget target;
        std::optional<size_t> want; // index into items
    };
    // The second row's path reduces to /Applications/Mail.app, because the two dots cancel
    // Utilities. In the fourth row no location fits, so the first of the two items with that id
    // wins, index 1.
    const Row rows[] = {
        {"own location beats an earlier copy with the same id",
         {1, "file:///Applications/Editor.app", "com.example.editor", "Editor"},
         2},
        {"trailing slash and dot components",
         {1, "file:///Applications/./Utilities/../Mail.app", {}, "x"},
         0},
        {"plain path as location", {1, "/Applications/Editor.app/", {}, "x"}, 2},
        {"bundle id when the location matches nothing",
         {1, "file:///elsewhere/Editor.app", "com.example.editor", "x"},
         1},
        {"bundle id is case-sensitive", {1, {}, "COM.EXAMPLE.MAIL", "nope"}, std::nullopt},
        {"name with invisible mark and spaces on the Dock side", {1, {}, "", "CHAT"}, 3},
        {"name padded on the target side does not match", {1, {}, {}, " Chat"}, std::nullopt},
        {"empty name matches nothing", {1, {}, {}, ""}, std::nullopt},
        {"name found though the item has no badge", {1, {}, {}, "notes"}, 4},
    };
    for (const auto& r : rows) {
        const auto got = BadgeMatcher::find(r.target, items, lookup.fn());
        if (r.want) {
            ASSERT_TRUE(got.has_value()) << r.name;
            EXPECT_EQ(*got, items[*r.want]) << r.name;
        } else {
            EXPECT_FALSE(got.has_value()) << r.name;
        }
    }

    // The lookup is asked only for items with a URL, and not at all when the location already matched.
    lookup.asked.clear();
    BadgeMatcher::find({1, "file:///Applications/Mail.app", "com.example.mail", "Mail"}, items, lookup.fn());
    EXPECT_TRUE(lookup.asked.empty());
    // Four of the five items have a URL and none of their ids equals this one, so all four are
    // asked about before the name is tried.
    BadgeMatcher::find({1, {}, "com.example.none", "Mail"}, items, lookup.fn());
    EXPECT_EQ(lookup.asked.size(), 4u);
}

TEST(BadgeMatcher, EmptyNameNeverMatchesAnEmptyTitle) {
    DockItem untitled, invisible;
    untitled.label = "1";
    // Once the mark is stripped this title is empty too, so both items would equal an empty name
    // if empty names were compared.
    invisible.title = lrm;
    invisible.label = "2";
    BadgeTarget nameless;
    nameless.pid = 1;
    EXPECT_FALSE(BadgeMatcher::find(nameless, {untitled, invisible}, nullptr).has_value());
}

TEST(BadgeMatcher, MatchKeepsWholeTrimmedLabelsOfBadgedTargets) {
    const std::vector<DockItem> items = {
        item("Mail", "file:///Applications/Mail.app/", " 3 "),
        item("Chat", std::nullopt, "12345"),
        item("Notes", std::nullopt, "   "),
        item("Music", std::nullopt, std::nullopt),
        item("Calendar", std::nullopt, "\u2022"),
    };
    const std::vector<BadgeTarget> targets = {
        {10, "file:///Applications/Mail.app", {}, "Mail"},
        {20, {}, {}, "Chat"},
        {30, {}, {}, "Notes"},
        {40, {}, {}, "Music"},
        {50, {}, {}, "Nothing here"},
        {60, {}, {}, "Calendar"},
        {10, {}, {}, "Chat"}, // a later target with the same pid wins
    };
    // The targets carry no bundle id, so the lookup can be null here. Pid 10 matches Mail with 3
    // and later Chat with 12345, which replaces it. Pids 30 and 40 find items without a usable
    // label and pid 50 finds no item, so these three are left out of the map.
    const auto labels = BadgeMatcher::match(targets, items, nullptr);
    const std::unordered_map<int32_t, std::string> want = {{10, "12345"}, {20, "12345"}, {60, "\u2022"}};
    EXPECT_EQ(labels, want);
}

TEST(BadgeMatcher, StandardizedPath) {
    // A URL and a plain path come down to one form: escapes decoded, dot parts resolved, no
    // trailing slash.
    EXPECT_EQ(BadgeMatcher::standardizedPath("file:///Applications/My%20App.app/"),
              "/Applications/My App.app");
    EXPECT_EQ(BadgeMatcher::standardizedPath("file:///a/b/../c/./d.app"), "/a/c/d.app");
    EXPECT_EQ(BadgeMatcher::standardizedPath("/a/b/"), "/a/b");
}

} // namespace BadgeMatchingTestFile
