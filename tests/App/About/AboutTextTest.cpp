#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include "App/About/AboutText.h"
#include "App/About/FeedbackMail.h"
#include "Platform/Sim/ScriptedPresenters.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AboutTextTestFile {

using Platform::PlistValue;

TEST(AboutText, VersionLineTable) {
    struct Case {
        std::optional<std::string> shortVersion, build;
        std::string line;
    };
    // Text made only of blanks counts as missing, and blanks around a value are trimmed: " 1.2\t"
    // with " 45 " gives "Version 1.2 (build 45)".
    const Case cases[] = {
        {std::nullopt, std::nullopt, "Version unknown"},
        {"", " \t", "Version unknown"},
        {std::nullopt, "45", "Build 45"},
        {"1.2", std::nullopt, "Version 1.2"},
        {"1.2", "   ", "Version 1.2"},
        {" 1.2\t", " 45 ", "Version 1.2 (build 45)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutText::versionLine(c.shortVersion, c.build), c.line)
            << c.shortVersion.value_or("<none>") << " / " << c.build.value_or("<none>");
}

TEST(AboutText, VersionLineOfABundleTakesOnlyTextEntries) {
    // The build is an integer here, not text, so it is passed over and the line names the version
    // alone.
    const PlistValue info(PlistValue::Dictionary{{"CFBundleShortVersionString", "2.0"},
                                                 {"CFBundleVersion", PlistValue(int64_t{7})}});
    EXPECT_EQ(AboutText::versionLine(info), "Version 2.0");
    EXPECT_EQ(AboutText::versionLine(PlistValue("not a dictionary")), "Version unknown");
}

TEST(FeedbackMail, BodyNamesUnknownPartsAndKeepsValuesAsGiven) {
    EXPECT_EQ(FeedbackMail::body("1.2", std::nullopt, "macOS 14.1"),
              "\n\n\nTavrelin 1.2 (unknown)\nmacOS 14.1");
    // Unlike the version line, the body trims nothing and replaces only an absent value with
    // "unknown". The empty version therefore leaves two spaces before the bracket, and the blanks
    // in " 3" and "macOS " stay.
    EXPECT_EQ(FeedbackMail::body("", " 3", "macOS "), "\n\n\nTavrelin  ( 3)\nmacOS ");
}

TEST(FeedbackMail, TheSystemLineNamesTheSystemTheAppRunsOn) {
    const std::string version = FeedbackMail::systemVersion();
    EXPECT_EQ(FeedbackMail::systemLine(Platform::DesktopWords::original()), "macOS " + version);
    // On X11 the system names itself (os-release), never as the other system with this one's number.
    EXPECT_EQ(
        FeedbackMail::systemLine(Platform::DesktopWords::freedesktop({"", "Debian GNU/Linux 12 (bookworm)"})),
        "Debian GNU/Linux 12 (bookworm)");
}

TEST(FeedbackMail, UrlCarriesSubjectAndBodyAndKeepsPlusSigns) {
    const PlistValue info(
        PlistValue::Dictionary{{"CFBundleShortVersionString", "1.0+beta"}, {"CFBundleVersion", "9"}});
    const std::string text = FeedbackMail::url(info, "macOS 6.1 LTS");
    // Strict mode refuses a badly encoded link, where the tolerant mode would try to repair it.
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << text;
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path().toStdString(), AboutText::feedbackAddress);
    EXPECT_NE(text.find("1.0%2Bbeta"), std::string::npos) << text;
    // Many decoders read a plus sign in a query as a space, so "1.0+beta" must travel as
    // "1.0%2Bbeta". Finding no plus at all also shows that spaces are not written as plus signs.
    EXPECT_EQ(text.find('+'), std::string::npos) << text;
    // What a mail app decodes from the query: the subject first, then the body with the plus sign.
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    // An assertion that stops the test, because the lines below index both items.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, "subject");
    EXPECT_EQ(items[0].second, "Tavrelin feedback");
    EXPECT_EQ(items[1].first, "body");
    EXPECT_EQ(items[1].second.toStdString(), "\n\n\nTavrelin 1.0+beta (9)\nmacOS 6.1 LTS");
}

namespace {

struct FeedbackDesktop {
    Platform::Sim::ScriptedAlertPresenter alerts;
    bool mailApp = true;
    bool openWorks = true;
    std::vector<std::string> opened;
    std::optional<std::string> clipboard;
    int activations = 0;

    // The callbacks capture this object, so it must outlive the `Desktop` it returns.
    FeedbackMail::Desktop desktop() {
        FeedbackMail::Desktop d;
        d.hasHandlerForScheme = [this](const std::string& scheme) { return scheme == "mailto" && mailApp; };
        d.openURL = [this](const std::string& url) {
            // Recorded before the result is given, so a failed opening counts as an attempt too.
            opened.push_back(url);
            return openWorks;
        };
        d.copyText = [this](const std::string& text) { clipboard = text; };
        d.activateApp = [this] { ++activations; };
        d.alerts = &alerts;
        d.systemLine = "Debian GNU/Linux 12 (bookworm)";
        return d;
    }
};

const PlistValue sampleInfo(PlistValue::Dictionary{{"CFBundleShortVersionString", "1.0"}});

} // namespace

TEST(FeedbackMail, OpensTheDraftWhenAMailAppExists) {
    FeedbackDesktop world;
    FeedbackMail::open(world.desktop(), sampleInfo);
    ASSERT_EQ(world.opened.size(), 1u);
    // `rfind` with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(world.opened[0].rfind("mailto:", 0), 0u);
    const QUrlQuery query{QUrl(QString::fromStdString(world.opened[0]))};
    // The system line comes from the desktop passed in, not from the machine the test runs on, so
    // the expected ending is fixed.
    EXPECT_TRUE(
        query.queryItemValue("body", QUrl::FullyDecoded).endsWith("\nDebian GNU/Linux 12 (bookworm)"));
    EXPECT_TRUE(world.alerts.shown().empty());
}

TEST(FeedbackMail, NoMailAppShowsTheFallbackAndCopiesTheAddressOnlyWhenAsked) {
    struct Case {
        bool mailApp, openWorks;
        std::string answer;
        bool copied;
    };
    // The first two rows have no mail app and differ in the button chosen; in the third an app is
    // registered but opening fails. All three must lead to the same alert.
    const Case cases[] = {
        {false, true, "Copy Address", true}, {false, true, "OK", false}, {true, false, "Copy Address", true}};
    for (const auto& c : cases) {
        FeedbackDesktop world;
        world.mailApp = c.mailApp;
        world.openWorks = c.openWorks;
        // The answer is set beforehand because `open` shows the alert and acts on the reply before
        // it returns.
        world.alerts.answerNext(c.answer);
        FeedbackMail::open(world.desktop(), sampleInfo);
        // With no registered mail app nothing is handed to the desktop at all.
        EXPECT_EQ(world.opened.size(), c.mailApp ? 1u : 0u);
        ASSERT_EQ(world.alerts.shown().size(), 1u);
        const auto& alert = world.alerts.shown()[0];
        EXPECT_EQ(alert.message, "No email app found");
        EXPECT_EQ(alert.informativeText,
                  std::string("Please send your feedback to ") + AboutText::feedbackAddress + ".");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Copy Address", "OK"}));
        // The app is brought forward once for the alert, whichever button is then chosen.
        EXPECT_EQ(world.activations, 1);
        EXPECT_EQ(world.clipboard.has_value(), c.copied) << c.answer;
        if (c.copied) {
            EXPECT_EQ(*world.clipboard, AboutText::feedbackAddress);
        }
    }
}

} // namespace AboutTextTestFile
