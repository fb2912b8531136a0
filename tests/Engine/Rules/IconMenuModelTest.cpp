/*
 * Checks how the state of an app icon becomes its context menu: which items appear, in which
 * order, with which titles, and where separators fall. Tests fill an IconMenuState, pass it to the
 * builder with a set of desktop words, and mostly compare the whole menu as a list of titles.
 * Actions are checked separately, because a title does not show which window or file an item
 * stands for. The last tests cover the counting and shortening of user-perceived characters, on
 * which the title limits rest.
 */
#include "Engine/Rules/IconMenuModel.h"

#include <gtest/gtest.h>

#include "Engine/Rules/Graphemes.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace IconMenuModelTestFile {

namespace {

using Kind = IconMenuAction::Kind;

// The menu as titles, with "---" for separators, so whole menus compare in one line.
std::vector<std::string> titles(const std::vector<IconMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.kind == IconMenuItem::Kind::separator ? "---" : i.title);
    return out;
}

// Appends whole strings, so a character of several bytes stays intact; a count of zero or less
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(IconMenuBuilder, RunningPinnedAppWithWindowsAndRecentFiles) {
    IconMenuState s;
    s.isRunning = true;
    s.isPinned = true;
    // Both flags are set on purpose: for an app already pinned the menu offers removal, and canPin
    // adds no second item.
    s.canPin = true;
    s.hasLocation = true;
    s.hasNewWindow = true;
    const std::string long49 = repeat("a", 40) + "bcdefghij"; // 49 characters
    // Titles are trimmed, and a blank one becomes "Untitled". 48 characters still fit; 49 are cut
    // to 47 plus the ellipsis, which makes 48 again.
    s.windows = {
        {11, "  Report.txt \n", false},
        {12, " \t ", false},
        {13, repeat("x", 48), false},
        {14, long49, false},
        {15, long49, true},
        {16, "Caf\xC3\xA9 notes", true},
    };
    // Two more than the submenu shows: it stops after ten, in the order given, so f10 is the last.
    for (int i = 1; i <= 12; ++i)
        s.recentFiles.push_back({"file:///docs/f" + std::to_string(i), "f" + std::to_string(i)});
    // Too long by nine, and cut in the middle so that the end with the extension stays readable:
    // 37 characters, the ellipsis and the last 10 make 48.
    const std::string longName = repeat("n", 30) + "1234567" + "MIDDLEPART" + "-end.pages"; // 57 characters
    s.recentFiles[1].name = longName;

    const auto items = IconMenuBuilder::items(s, Platform::DesktopWords::original());
    const std::vector<std::string> want = {
        "Report.txt",
        "Untitled",
        repeat("x", 48),
        repeat("a", 40) + "bcdefgh\u2026",
        repeat("a", 40) + "bcdefgh\u2026 (minimized)",
        "Caf\xC3\xA9 notes (minimized)",
        "---",
        "New Window",
        "---",
        "Recent Files",
        "---",
        "Remove from Tavrelin",
        "Show in Finder",
        "---",
        "Hide",
        "Quit",
    };
    EXPECT_EQ(titles(items), want);
    // The suffix is added after the shortening and does not count towards the limit: 48 characters
    // plus 12 for " (minimized)" make 60.
    EXPECT_EQ(Graphemes::count(items[4].title), 60u);
    // The id ties an item to its window; windows 14 and 15 have the same title and could not be
    // told apart by it.
    EXPECT_EQ(items[0].action, IconMenuAction::window(11));
    EXPECT_EQ(items[5].action, IconMenuAction::window(16));
    EXPECT_EQ(items[7].action, IconMenuAction::plain(Kind::newWindow));

    // Six windows, a separator, the new-window item and another separator come before it, hence
    // index 9.
    const IconMenuItem& recent = items[9];
    ASSERT_EQ(recent.kind, IconMenuItem::Kind::submenu);
    // An ASSERT, because the lines below index into the children and would read past the end of a
    // shorter list.
    ASSERT_EQ(recent.children.size(), 10u);
    EXPECT_EQ(recent.children[0].action, IconMenuAction::openRecentFile("file:///docs/f1"));
    EXPECT_EQ(recent.children[9].title, "f10");
    EXPECT_EQ(recent.children[1].title, repeat("n", 30) + "1234567\u2026" + "-end.pages");
    EXPECT_EQ(Graphemes::count(recent.children[1].title), 48u);
    EXPECT_EQ(items.back().action, IconMenuAction::plain(Kind::quit));
    for (const auto& i : items)
        EXPECT_FALSE(i.isChecked) << i.title;
}

TEST(IconMenuBuilder, ShowInTheFileManagerByItsName) {
    IconMenuState s;
    s.hasLocation = true;
    const auto x11 = Platform::DesktopWords::freedesktop({"PCManFM", ""});
    EXPECT_EQ(titles(IconMenuBuilder::items(s, x11)), (std::vector<std::string>{"Open", "Show in PCManFM"}));
    // With no file manager name to insert, the title falls back to a general wording.
    EXPECT_EQ(titles(IconMenuBuilder::items(s, Platform::DesktopWords::freedesktop({}))),
              (std::vector<std::string>{"Open", "Show in File Manager"}));
    EXPECT_EQ(titles(IconMenuBuilder::items(s, Platform::DesktopWords::original())),
              (std::vector<std::string>{"Open", "Show in Finder"}));
}

TEST(IconMenuBuilder, ClockAppNotRunning) {
    IconMenuState s;
    s.isPinned = true;
    s.hasLocation = true;
    s.offersDigitalClock = true;
    // Windows and the new-window item belong to a running app; set here while isRunning is false,
    // they must leave no trace in the menu.
    s.windows = {{1, "ignored", false}};
    s.hasNewWindow = true;
    // The title stays the same in both modes; only the check mark follows the setting.
    for (bool digital : {true, false}) {
        s.digitalClock = digital;
        const auto items = IconMenuBuilder::items(s, Platform::DesktopWords::original());
        EXPECT_EQ(titles(items), (std::vector<std::string>{"Open", "Show in Finder", "Remove from Tavrelin",
                                                           "---", "Digital Clock"}));
        EXPECT_EQ(items[0].action, IconMenuAction::plain(Kind::open));
        EXPECT_EQ(items.back().action, IconMenuAction::plain(Kind::toggleDigitalClock));
        EXPECT_EQ(items.back().isChecked, digital);
    }
}

TEST(IconMenuBuilder, SectionsAndSeparators) {
    struct Row {
        const char* name;
        IconMenuState state;
        std::vector<std::string> want;
    };
    // Starts from a default state that is merely running and lets each row change what it is
    // about, so a row shows just its difference.
    auto running = [](auto&& change) {
        IconMenuState s;
        s.isRunning = true;
        change(s);
        return s;
    };
    // Being hidden turns Hide into Show, and Option turns Quit into Force Quit, independently of
    // each other. The clock item leads the menu of a running app but closes that of one not
    // running, as the test above shows.
    const Row rows[] = {
        {"bare running app", running([](IconMenuState&) {}), {"Hide", "Quit"}},
        {"hidden with Option",
         running([](IconMenuState& s) { s.isHidden = s.optionHeld = true; }),
         {"Show", "Force Quit\u2026"}},
        {"pinnable, no location",
         running([](IconMenuState& s) { s.canPin = true; }),
         {"Keep in Tavrelin", "---", "Hide", "Quit"}},
        {"running Clock app",
         running([](IconMenuState& s) {
             s.offersDigitalClock = true;
             s.hasLocation = true;
         }),
         {"Digital Clock", "---", "Show in Finder", "---", "Hide", "Quit"}},
        {"not running, not pinnable", IconMenuState{}, {"Open"}},
        {"not running, pinnable",
         [] {
             IconMenuState s;
             s.canPin = true;
             // Recent files are offered for running apps only, so this one must not appear.
             s.recentFiles = {{"file:///a", "a"}};
             return s;
         }(),
         {"Open", "Keep in Tavrelin"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(titles(IconMenuBuilder::items(r.state, Platform::DesktopWords::original())), r.want)
            << r.name;
}

TEST(IconMenuAction, EqualByCaseAndPayload) {
    EXPECT_EQ(IconMenuAction::window(3), IconMenuAction::window(3));
    EXPECT_NE(IconMenuAction::window(3), IconMenuAction::window(4));
    EXPECT_NE(IconMenuAction::openRecentFile("file:///a"), IconMenuAction::openRecentFile("file:///b"));
    EXPECT_NE(IconMenuAction::plain(Kind::hide), IconMenuAction::plain(Kind::show));
    // Window id 0 could be mistaken for an action without a payload, so the kind has to take part
    // in the comparison.
    EXPECT_NE(IconMenuAction::window(0), IconMenuAction::plain(Kind::open));
}

TEST(Graphemes, CountsUserPerceivedCharacters) {
    struct Row {
        const char* name;
        std::string text;
        size_t want;
    };
    // The family is three emoji held together by two joiners, 18 bytes in all, and the flag is two
    // code points of four bytes; each counts as one character.
    const Row rows[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"combining accent", "e\xCC\x81", 1},
        {"family emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},
        {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1},
        {"skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Graphemes::count(r.text), r.want) << r.name;
    // Shortening never splits a cluster.
    const std::string flags = repeat("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 5);
    // Five flags exceed the limit of 4, so two from the front, the ellipsis and one from the end
    // remain, which makes exactly 4.
    EXPECT_EQ(Graphemes::shortened(flags, 4, 2, 1),
              repeat("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2) + "\u2026" + "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
}

} // namespace IconMenuModelTestFile
