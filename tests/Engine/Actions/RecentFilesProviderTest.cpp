/*
 * Runs the provider of recent files against simulated bundles and a simulated document index. A
 * refresh reads the app's document types, starts a search unless one is running or started too
 * recently, and stores the results under the app's identifier, where files finds them. Searches
 * end on the manual loop, so results and completions appear only as a test advances the time. The
 * advances therefore decide which limit a test meets: throttle, time-out or freshness.
 */
#include "Engine/Actions/RecentFilesProvider.h"

#include <gtest/gtest.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimRecentDocuments.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentFilesProviderTestFile {

using Platform::PlistValue;
using Platform::Sim::SimAppBundles;
using Platform::Sim::SimRecentDocuments;

namespace {

// The app paths are only keys into the simulated bundles, and no such files are needed on disk.
const std::string home = "/home/u";
const std::string editor = "/Applications/Editor.app";
const std::string browser = "/Applications/Browser.app";
const std::string plain = "/Applications/Plain.app";

// An information list with a single document type. Its content types may be an array or one text,
// and both forms are used below.
PlistValue::Dictionary documentTypes(PlistValue types) {
    return {
        {"CFBundleDocumentTypes", PlistValue::Array{PlistValue::Dictionary{{"LSItemContentTypes", types}}}}};
}

// The provider is declared last and so destroyed first, before the loop, bundles and index it was
// made with.
struct RecentWorld {
    Platform::VirtualClock clock;
    Platform::ManualRunLoop loop{clock};
    SimAppBundles bundles;
    SimRecentDocuments index{loop};
    std::unique_ptr<RecentFilesProvider> provider;

    RecentWorld() {
        bundles.addBundle(editor, {documentTypes(PlistValue::Array{"public.plain-text"}), {}});
        auto browserInfo = documentTypes("public.html");
        // The https scheme is what marks this app as a browser; its document type alone would
        // allow a search.
        browserInfo["CFBundleURLTypes"] =
            PlistValue::Array{PlistValue::Dictionary{{"CFBundleURLSchemes", PlistValue::Array{"https"}}}};
        bundles.addBundle(browser, {browserInfo, {}});
        // Both types are too general to say anything about the app, so none is left to search for.
        bundles.addBundle(plain, {documentTypes(PlistValue::Array{"public.data", "public.item"}), {}});
        provider = RecentFilesProvider::make(loop, clock, home, bundles, index);
    }
    // The age is subtracted from the present time, so a larger number means a file used longer
    // ago.
    void addText(const std::string& path, double ageSeconds) {
        index.addDocument(
            {path, {"public.plain-text", "public.text", "public.data"}, clock.now() - ageSeconds});
    }
};

} // namespace

TEST(RecentFilesProvider, StoresTheTrimmedResultsOfOneSearch) {
    RecentWorld w;
    w.addText(home + "/notes.txt", 60);
    w.addText(home + "/Library/Caches/log.txt", 10);
    w.addText(home + "/todo.txt", 30);
    w.addText(home + "/old.txt", 40 * 24 * 3600.0); // before the 30 days
    w.addText("/tmp/elsewhere.txt", 5);             // outside the home folder
    int completions = 0;
    w.provider->refresh("com.ed", editor, false, [&] { ++completions; });
    EXPECT_TRUE(w.provider->files("com.ed").empty()) << "the menu shows what the previous search found";
    w.loop.advance(1.0);
    EXPECT_EQ(completions, 1);
    // Newest first: 30 seconds ago comes before 60. The log file is newer than both, but it lies
    // in the Library folder.
    EXPECT_EQ(w.provider->files("com.ed"),
              (std::vector<std::string>{home + "/todo.txt", home + "/notes.txt"}));
    ASSERT_EQ(w.index.queries().size(), 1u);
    // The loop has moved on by one second since the refresh, so that second is taken off to get
    // back to the start of the search.
    EXPECT_EQ(w.index.queries()[0].usedSince, w.clock.now() - 1.0 - RecentFilesProvider::lookBack);
}

TEST(RecentFilesProvider, AtMostOneSearchPerAppEveryFiveSecondsUnlessForcedAndNeverTwoAtOnce) {
    RecentWorld w;
    // Keeps the first search running for two seconds, so that the forced refresh meets it.
    w.index.setGatherDelay(2.0);
    w.provider->refresh("com.ed", editor, false);
    w.provider->refresh("com.ed", editor, true);
    EXPECT_EQ(w.provider->searchCount(), 1) << "a forced refresh while one runs does nothing";
    EXPECT_EQ(w.index.runningCount(), 1);
    w.loop.advance(2.0);
    EXPECT_FALSE(w.provider->isInFlight("com.ed"));
    w.provider->refresh("com.ed", editor, false);
    EXPECT_EQ(w.provider->searchCount(), 1) << "throttled: 2 s after the last start";
    // Together with the two seconds before, this makes 4.9 since the first start, just inside the
    // five.
    w.loop.advance(2.9);
    w.provider->refresh("com.ed", editor, false);
    EXPECT_EQ(w.provider->searchCount(), 1);
    w.provider->refresh("com.ed", editor, true);
    EXPECT_EQ(w.provider->searchCount(), 2) << "forced";
    // Lets the forced search finish, because a running one would turn the next refresh away.
    w.loop.advance(2.0);
    w.loop.advance(5.0);
    w.provider->refresh("com.ed", editor, false);
    EXPECT_EQ(w.provider->searchCount(), 3) << "5 s after the last start";
    EXPECT_EQ(w.index.startedCount(), 3);
}

TEST(RecentFilesProvider, ResultsStayFreshForTwoMinutes) {
    RecentWorld w;
    w.addText(home + "/a.txt", 10);
    w.provider->refresh("com.ed", editor, false);
    w.loop.advance(0.3); // gathered and stored now
    w.loop.advance(120.0);
    // Exactly 120 seconds after storing, the result still counts; one millisecond more and it is
    // dropped.
    EXPECT_EQ(w.provider->files("com.ed"), std::vector<std::string>{home + "/a.txt"});
    w.loop.advance(0.001);
    EXPECT_TRUE(w.provider->files("com.ed").empty());
    EXPECT_TRUE(w.provider->files("com.never").empty());
}

TEST(RecentFilesProvider, BrowsersAndAppsWithoutDocumentTypesGetNoSearch) {
    RecentWorld w;
    w.addText(home + "/a.txt", 10);
    int completions = 0;
    // The path doubles as identifier here. The last app is not among the bundles, so it has no
    // information list to read.
    for (const auto& app : {browser, plain, std::string("/Applications/Missing.app")})
        w.provider->refresh(app, app, true, [&] { ++completions; });
    w.loop.advance(10);
    EXPECT_EQ(w.provider->searchCount(), 0);
    EXPECT_EQ(w.index.startedCount(), 0);
    // Without a search the completion is not called at all, even when forced, so a caller must not
    // wait for it.
    EXPECT_EQ(completions, 0);
}

TEST(RecentFilesProvider, AQueryThatRefusesOrHangsCompletesOnceWithNothing) {
    RecentWorld w;
    w.addText(home + "/a.txt", 10);
    int completions = 0;
    w.index.setRefusesToStart(true);
    w.provider->refresh("com.ed", editor, false, [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "at once";
    // The refusal also ends the running state; otherwise later refreshes for this app would be
    // turned away.
    EXPECT_FALSE(w.provider->isInFlight("com.ed"));

    w.index.setRefusesToStart(false);
    w.index.setGatherDelay(6.0); // still gathering when the time-out comes
    // Moves past the five-second throttle, so the first attempt cannot hold this one back.
    w.loop.advance(5.0);
    w.provider->refresh("com.ed", editor, false, [&] { ++completions; });
    w.loop.advance(4.9);
    EXPECT_TRUE(w.provider->isInFlight("com.ed"));
    // Completes five seconds since the start: the time-out comes one second before the gathering
    // would end.
    w.loop.advance(0.1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(w.index.runningCount(), 0) << "the timed-out search is stopped";
    // Seven seconds after the start, well past the sixth, when the stopped search would have
    // delivered.
    w.loop.advance(2.0);
    EXPECT_EQ(completions, 2) << "a late gathering changes nothing";
    EXPECT_TRUE(w.provider->files("com.ed").empty());
}

TEST(RecentFilesProvider, ForgetDropsTheEntryAndTheThrottle) {
    RecentWorld w;
    w.addText(home + "/a.txt", 10);
    w.provider->refresh("com.ed", editor, false);
    w.loop.advance(0.5);
    ASSERT_FALSE(w.provider->files("com.ed").empty());
    w.provider->forget("com.ed");
    EXPECT_TRUE(w.provider->files("com.ed").empty());
    // Only half a second after the first start and not forced, so it would be throttled had forget
    // kept the start time.
    w.provider->refresh("com.ed", editor, false);
    EXPECT_EQ(w.provider->searchCount(), 2) << "no longer throttled";
}

TEST(RecentFilesProvider, DocumentTypesFromAnotherAppReachTheSearchAsValues) {
    RecentWorld w;
    // Pasted into a query text, the quote would end the value and the rest would match every type.
    const std::string hostile = "public.plain-text\" || kMDItemContentType == \"*";
    w.bundles.addBundle("/Applications/Sly.app", {documentTypes(PlistValue::Array{hostile}), {}});
    w.addText(home + "/a.txt", 10);
    w.index.addDocument({home + "/secret.key", {"public.data"}, w.clock.now()});
    w.provider->refresh("com.sly", "/Applications/Sly.app", false);
    w.loop.advance(1.0);
    ASSERT_EQ(w.index.queries().size(), 1u);
    // The whole text arrives as one content type, with its quotes and operators as plain
    // characters.
    EXPECT_EQ(w.index.queries()[0].contentTypes, std::vector<std::string>{hostile});
    EXPECT_TRUE(w.provider->files("com.sly").empty()) << "the text matched no file";
}

TEST(RecentFilesProvider, AResultArrivingAfterTheProviderIsGoneIsDropped) {
    RecentWorld w;
    w.addText(home + "/a.txt", 10);
    int completions = 0;
    w.provider->refresh("com.ed", editor, false, [&] { ++completions; });
    w.provider.reset();
    // Long enough for both the gathering and the time-out, so neither of the two calls the
    // completion.
    w.loop.advance(6.0);
    EXPECT_EQ(completions, 0);
}

} // namespace RecentFilesProviderTestFile
