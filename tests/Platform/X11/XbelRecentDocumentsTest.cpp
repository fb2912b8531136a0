/*
 * Feeds small XBEL lists to the parser, the matcher and the search, and checks which local files
 * come back and in what order. Parsing and matching are called directly on strings and marks. The
 * search reads a real file in a temporary folder, on a manual loop that the test turns by hand.
 * Its answer lands in an optional, so a search that has not answered can be told from one that
 * found nothing.
 */
#include "Platform/X11/XbelRecentDocuments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "Platform/Clock.h"
#include "Platform/Doubles/ManualRunLoop.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace XbelRecentDocumentsTestFile {

using namespace Platform;
using namespace Platform::X11;

namespace {
// Each bookmark tries one rule: a percent-encoded path whose three times differ, a time with a
// fraction of a second, a web address, and a file outside /home/u whose type is only a kind of
// plain text.
const char* xbelSample = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/notes%20one.txt" added="2026-01-01T10:00:00Z" modified="2026-01-03T10:00:00Z" visited="2026-01-02T10:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/></metadata></info>
  </bookmark>
  <bookmark href="file:///home/u/picture.png" added="2026-01-05T10:00:00.500Z" modified="2026-01-05T10:00:00.500Z" visited="2026-01-05T10:00:00.500Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="image/png"/></metadata></info>
  </bookmark>
  <bookmark href="https://example.com/page" added="2026-01-06T10:00:00Z" modified="2026-01-06T10:00:00Z" visited="2026-01-06T10:00:00Z"/>
  <bookmark href="file:///elsewhere/code.c" added="2026-01-07T10:00:00Z" modified="2026-01-07T10:00:00Z" visited="2026-01-07T10:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/x-csrc"/></metadata></info>
  </bookmark>
</xbel>)";

// Day 1 is the base itself, so at(3) adds two days of 86400 seconds and gives 1767434400.
double at(int day) {
    return 1767261600.0 + (day - 1) * 86400.0; // 2026-01-<day>T10:00:00Z
}
} // namespace

TEST(XbelRecentDocuments, ReadsLocalFilesWithTheirLatestUseAndType) {
    const auto marks = XbelRecentDocuments::parse(xbelSample);
    // Four bookmarks give three marks, in the order of the list: the https one is no local file
    // and is dropped.
    ASSERT_EQ(marks.size(), 3u);
    // %20 becomes a space, and the latest of the three times wins: modified on day 3, over visited
    // on day 2 and added on day 1.
    EXPECT_EQ(marks[0], (XbelBookmark{"/home/u/notes one.txt", at(3), "text/plain"}));
    // The half second must survive parsing. 0.5 is exact in a double, so comparing for equality
    // holds here.
    EXPECT_EQ(marks[1], (XbelBookmark{"/home/u/picture.png", at(5) + 0.5, "image/png"}));
    EXPECT_EQ(marks[2].path, "/elsewhere/code.c");
    // XML that breaks off gives an empty list, not an error.
    EXPECT_TRUE(XbelRecentDocuments::parse("<xbel><bookmark").empty());
}

TEST(XbelRecentDocuments, MatchesByTypeOrItsParentsInScopeAndTime) {
    const auto marks = XbelRecentDocuments::parse(xbelSample);
    struct Row {
        const char* name;
        RecentDocumentsQuery query;
        std::vector<std::string> paths;
    };
    // Paths are expected newest first: in the "parent type" row code.c of day 7 precedes the notes
    // of day 3, the reverse of their order in the list. In the "since" row at(4) shuts out the
    // notes of day 3 and lets in the picture of day 5. An empty list of types matches nothing, not
    // everything.
    const std::vector<Row> rows{
        {"exact type", {{"image/png"}, 0, "/home/u"}, {"/home/u/picture.png"}},
        // C source is plain text too.
        {"parent type", {{"text/plain"}, 0, "/"}, {"/elsewhere/code.c", "/home/u/notes one.txt"}},
        {"scope", {{"text/plain"}, 0, "/home/u"}, {"/home/u/notes one.txt"}},
        {"since", {{"text/plain", "image/png"}, at(4), "/home"}, {"/home/u/picture.png"}},
        {"no type", {{}, 0, "/"}, {}},
    };
    for (const auto& r : rows) {
        std::vector<std::string> paths;
        for (const auto& item : XbelRecentDocuments::matches(marks, r.query))
            paths.push_back(*item.path);
        EXPECT_EQ(paths, r.paths) << r.name;
    }
}

TEST(XbelRecentDocuments, AFileOutsideTheFolderNeverPassesForOneInsideIt) {
    // In the first address three ".." climb over Documents, u and home to the root, which leaves
    // /etc/passwd. A plain prefix comparison of the raw text would place it inside Documents.
    const auto marks = XbelRecentDocuments::parse(R"(<xbel>
  <bookmark href="file:///home/u/Documents/../../../etc/passwd" visited="2026-01-02T10:00:00Z"/>
  <bookmark href="file:///home/u/Documents/./sub/../a.txt" visited="2026-01-02T10:00:00Z"/>
  <bookmark href="file:relative/b.txt" visited="2026-01-02T10:00:00Z"/>
</xbel>)");
    // The third address has no absolute path and is dropped.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].path, "/etc/passwd");
    EXPECT_EQ(marks[1].path, "/home/u/Documents/a.txt");
    std::vector<std::string> paths;
    // The scope is resolved like the paths, so "Documents/sub/.." means Documents. These bookmarks
    // state no type, yet a.txt must match text/plain, so a missing type in the list does not rule
    // a file out.
    for (const auto& item :
         XbelRecentDocuments::matches(marks, {{"text/plain"}, 0, "/home/u/Documents/sub/.."}))
        paths.push_back(*item.path);
    EXPECT_EQ(paths, std::vector<std::string>{"/home/u/Documents/a.txt"});
}

TEST(XbelRecentDocuments, AListThatIsNoRegularFileGivesNothingAndNeverWaits) {
    TestSupport::TempDir dir;
    const auto fifo = dir / "recently-used.xbel";
    // With no writer at the other end, an ordinary blocking open of this FIFO for reading would
    // wait forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto link = dir / "zero.xbel";
    // The link leads to a device that never reports an end of file, so the check has to look at
    // what the link points to.
    std::filesystem::create_symlink("/dev/zero", link);
    VirtualClock clock;
    ManualRunLoop loop(clock);
    RecentDocumentsQuery query;
    query.contentTypes = {"text/plain"};
    for (const auto& file : {fifo, link}) {
        // A FIFO held the search in its opening for a writer; a device was read without end.
        XbelRecentDocuments recents(loop, file.string());
        std::optional<std::vector<RecentDocumentItem>> found;
        auto search =
            recents.start(query, [&](std::vector<RecentDocumentItem> items) { found = std::move(items); });
        // Background work is not held back in this test, so this one call brings the answer too.
        loop.runPending();
        // An answer must come even for a list that can't be read; an empty optional here would
        // mean the caller was left waiting.
        ASSERT_TRUE(found.has_value()) << file;
        EXPECT_TRUE(found->empty()) << file;
    }
}

TEST(XbelRecentDocuments, TheListIsReadAndParsedOffTheMainThread) {
    TestSupport::TempDir dir;
    const auto file = dir / "recently-used.xbel";
    // The raw string is cut in the middle of the address so that the name completes the path. Two
    // lists built this way differ only in that name, which shows which version was read.
    auto listOf = [](const char* name) {
        return std::string(R"(<xbel xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/)") +
               name + R"(" modified="2026-01-03T10:00:00Z">
    <info><metadata><mime:mime-type type="text/plain"/></metadata></info>
  </bookmark>
</xbel>)";
    };
    TestSupport::writeFile(file, listOf("before.txt"));
    VirtualClock clock;
    ManualRunLoop loop(clock);
    // Held background work stays queued through runPending and runs only in runBackground, which
    // lets the test step between the two.
    loop.holdBackground(true);
    XbelRecentDocuments recents(loop, file.string());
    RecentDocumentsQuery query;
    query.contentTypes = {"text/plain"};
    query.scopeFolder = "/home/u";
    std::optional<std::vector<RecentDocumentItem>> found;
    auto search =
        recents.start(query, [&](std::vector<RecentDocumentItem> items) { found = std::move(items); });
    // The main thread's turns alone neither read the list nor answer.
    loop.runPending();
    EXPECT_FALSE(found.has_value());
    // What the search finds is the list as its background read sees it.
    TestSupport::writeFile(file, listOf("after.txt"));
    // Reads the file as rewritten above and also delivers the answer, with no further runPending
    // needed.
    loop.runBackground();
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().path, "/home/u/after.txt");

    // A search stopped before its read runs answers nothing.
    std::optional<std::vector<RecentDocumentItem>> late;
    auto stopped =
        recents.start(query, [&](std::vector<RecentDocumentItem> items) { late = std::move(items); });
    // The read is already queued at this point, so stopping has to silence a search that is under
    // way, not just prevent its start.
    stopped->stop();
    loop.runBackground();
    EXPECT_FALSE(late.has_value());
}

TEST(XbelRecentDocuments, DeepNestingReadsWithoutExhaustingTheStack) {
    std::string xml = "<xbel version=\"1.0\">";
    // A parser or tree walk that calls itself once per level would need 100000 nested calls here.
    for (int i = 0; i < 100000; ++i)
        xml += "<info>";
    xml += "<bookmark href=\"file:///home/u/deep.txt\" modified=\"2026-01-03T10:00:00Z\"/>";
    for (int i = 0; i < 100000; ++i)
        xml += "</info>";
    xml += "<bookmark href=\"file:///home/u/after.txt\" modified=\"2026-01-03T10:00:00Z\"/></xbel>";
    const auto marks = XbelRecentDocuments::parse(xml);
    // Guards the call to back() below, which is undefined on an empty vector. What becomes of the
    // deeply nested bookmark is left open; only the one after it must be found.
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back().path, "/home/u/after.txt");
}

} // namespace XbelRecentDocumentsTestFile
