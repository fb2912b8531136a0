/*
 * Checks the table that gives each user-visible phrase two wordings, the original one and one for
 * freedesktop desktops, and the filling of places in braces. The first tests walk the whole table
 * for completeness and forbidden words, and later ones compare chosen phrases with exact texts.
 * The last test checks which wording a simulated desktop hands out, and that it can be replaced.
 */
#include <gtest/gtest.h>

#include <set>

#include "Base/DesktopWords.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimDesktop.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DesktopWordsTestFile {

using Platform::DesktopWords;
using Platform::Phrase;

// What a freedesktop desktop does not have, so no text there may name it.
const char* const otherSystem[] = {"macOS",
                                   "Finder",
                                   "menu bar",
                                   "System Settings",
                                   "Privacy & Security",
                                   "Dock",
                                   "Liquid Glass",
                                   "Apple",
                                   "New Window",
                                   "update",
                                   "Update",
                                   "Command",
                                   "Option",
                                   "⌘",
                                   "⌥",
                                   "⌃"};

TEST(DesktopWords, EveryPhraseHasOneRowWithBothColumns) {
    const auto& all = DesktopWords::allPhrases();
    // Counts phrases by the numeric value of the last one, so feedbackSystemLine has to stay last
    // in the enum: were its value 9, ten rows would be expected. A phrase added after it needs
    // this line changed.
    EXPECT_EQ(all.size(), static_cast<size_t>(Phrase::feedbackSystemLine) + 1) << "a phrase without a row";
    // The set drops duplicates, so a phrase listed twice makes it smaller than the list. Without
    // this check, one doubled row could hide one missing row from the count above.
    EXPECT_EQ(std::set<Phrase>(all.begin(), all.end()).size(), all.size()) << "a phrase with two rows";
    for (Phrase p : all) {
        SCOPED_TRACE(DesktopWords::originalText(p));
        EXPECT_STRNE(DesktopWords::originalText(p), "");
        // Each row rewords something: a row the same in both columns does not belong in the table.
        EXPECT_STRNE(DesktopWords::originalText(p), DesktopWords::freedesktopText(p));
    }
}

TEST(DesktopWords, OnAFreedesktopDesktopNoTextNamesTheOtherSystem) {
    // The names go in order: the file manager, then the system.
    const auto words = DesktopWords::freedesktop({"PCManFM", "Debian GNU/Linux 12 (bookworm)"});
    for (Phrase p : DesktopWords::allPhrases()) {
        // Every phrase gets both values, whether or not its text has a place for them; a value
        // without a place is ignored.
        const std::string text = words.text(p, {{"name", "Documents"}, {"version", "6.1"}});
        // The search is case-sensitive and matches inside longer words, which is why "update" and
        // "Update" are both listed and why "Options" would fail on "Option".
        for (const char* word : otherSystem)
            EXPECT_EQ(text.find(word), std::string::npos) << "\"" << word << "\" in: " << text;
        EXPECT_EQ(text.find('{'), std::string::npos) << "a place left unfilled in: " << text;
    }
}

TEST(DesktopWords, TheTextsAsFirstWrittenStayAsTheyStand) {
    const auto words = DesktopWords::original();
    EXPECT_TRUE(words.isOriginal());
    // Asked without values, the original words return the stored text unchanged, with any places
    // still in braces.
    for (Phrase p : DesktopWords::allPhrases())
        EXPECT_EQ(words.text(p), DesktopWords::originalText(p));
    // Literal texts catch an edit to the table itself, which the loop above would not notice
    // because both of its sides read the same column.
    EXPECT_EQ(words.text(Phrase::showInFileManager), "Show in Finder");
    EXPECT_EQ(words.text(Phrase::folderUnreadable, {{"name", "Work"}}),
              "Tavrelin can't read Work. Open in Finder");
    EXPECT_EQ(words.text(Phrase::feedbackSystemLine, {{"version", "14.1"}}), "macOS 14.1");
}

TEST(DesktopWords, FreedesktopPlacesAreFilledFromTheDesktopsNames) {
    struct Row {
        const char* name;
        DesktopWords::Names names;
        Phrase phrase;
        std::map<std::string, std::string> values;
        const char* want;
    };
    // An empty name falls back to a general word that suits its position: "File Manager" in a
    // command, "file manager" within a sentence, "Linux" for the system. The row with the value
    // "{system}" requires that inserted values are not scanned again; otherwise the folder's name
    // would turn into the system's name.
    const Row rows[] = {
        {"file manager by name", {"PCManFM", ""}, Phrase::showInFileManager, {}, "Show in PCManFM"},
        {"no file manager", {}, Phrase::openInFileManager, {}, "Open in File Manager"},
        {"in a sentence",
         {},
         Phrase::folderDragHint,
         {},
         "You can also drag a folder from the file manager onto the end of a bar."},
        {"caller's value beside the desktop's",
         {"Thunar", ""},
         Phrase::folderUnreadable,
         {{"name", "Work"}},
         "Tavrelin can't read Work. Open in Thunar"},
        {"a value is not read as a place",
         {"Thunar", ""},
         Phrase::folderUnreadable,
         {{"name", "{system}"}},
         "Tavrelin can't read {system}. Open in Thunar"},
        {"the system by its name",
         {"", "Debian GNU/Linux 12 (bookworm)"},
         Phrase::feedbackSystemLine,
         {{"version", "6.1"}},
         "Debian GNU/Linux 12 (bookworm)"},
        {"no system name", {}, Phrase::feedbackSystemLine, {{"version", "6.1"}}, "Linux"},
        {"a promise left out", {}, Phrase::setupAutomaticUpdates, {}, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DesktopWords::freedesktop(r.names).text(r.phrase, r.values), r.want) << r.name;
    // Leaving a phrase out depends on the wording, not on the names: it holds with no names given,
    // while the original wording keeps the same phrase.
    EXPECT_TRUE(DesktopWords::freedesktop({}).leavesOut(Phrase::featureNewWindow));
    EXPECT_FALSE(DesktopWords::original().leavesOut(Phrase::featureNewWindow));
}

TEST(DesktopWords, TheSimulatedDesktopSpeaksTheOriginalsUnlessATestAsksOtherwise) {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    // The loop and clock are declared before the desktop, so they are destroyed after it.
    auto desk = Platform::Sim::SimDesktop::fromScenario(
        R"({"displays": [{"id": 1, "name": "D", "bounds": [0, 0, 800, 600]}]})", loop, clock);
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->words(), DesktopWords::original());
    // Replaces the desktop's words as a whole; the next line asks the desktop again instead of
    // using words fetched earlier.
    desk->useWords(DesktopWords::freedesktop({"Nautilus", ""}));
    EXPECT_EQ(desk->words().text(Phrase::openInFileManager), "Open in Nautilus");
}

} // namespace DesktopWordsTestFile
