#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include "App/About/AboutText.h"
#include "App/About/FeedbackMail.h"

using Platform::PlistValue;

TEST(AboutText, VersionLineTable) {
    struct Case {
        std::optional<std::string> shortVersion, build;
        std::string line;
    };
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
    const PlistValue info(PlistValue::Dictionary{{"CFBundleShortVersionString", "2.0"},
                                                 {"CFBundleVersion", PlistValue(int64_t{7})}});
    EXPECT_EQ(AboutText::versionLine(info), "Version 2.0");
    EXPECT_EQ(AboutText::versionLine(PlistValue("not a dictionary")), "Version unknown");
}

TEST(FeedbackMail, BodyNamesUnknownPartsAndKeepsValuesAsGiven) {
    EXPECT_EQ(FeedbackMail::body("1.2", std::nullopt, "14.1"), "\n\n\nTavrelin 1.2 (unknown)\nmacOS 14.1");
    EXPECT_EQ(FeedbackMail::body("", " 3", ""), "\n\n\nTavrelin  ( 3)\nmacOS ");
}

TEST(FeedbackMail, UrlCarriesSubjectAndBodyAndKeepsPlusSigns) {
    const PlistValue info(
        PlistValue::Dictionary{{"CFBundleShortVersionString", "1.0+beta"}, {"CFBundleVersion", "9"}});
    const std::string text = FeedbackMail::url(info, "6.1 LTS");
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << text;
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path().toStdString(), AboutText::feedbackAddress);
    EXPECT_NE(text.find("1.0%2Bbeta"), std::string::npos) << text;
    EXPECT_EQ(text.find('+'), std::string::npos) << text;
    // What a mail app decodes from the query: the subject first, then the body with the plus sign.
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, "subject");
    EXPECT_EQ(items[0].second, "Tavrelin feedback");
    EXPECT_EQ(items[1].first, "body");
    EXPECT_EQ(items[1].second.toStdString(), "\n\n\nTavrelin 1.0+beta (9)\nmacOS 6.1 LTS");
}
