/*
 * Checks the rules behind the recent files without loop or provider. One rule turns an app's
 * document types or its whole information list into searchable content types, and yields nullopt
 * when none remain or the app is a browser. Another puts these types, a time and a folder into a
 * query. The last one cuts what a search found down to a short list, newest first.
 */
#include "Engine/Actions/RecentFilesRules.h"

#include <gtest/gtest.h>

#include <map>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace RecentFilesRulesTestFile {

using Platform::PlistValue;
using Types = std::optional<std::vector<std::string>>;

namespace {

// Keys are in lower case and without a dot, so an extension must be brought into that form first.
// Two entries give a dynamic and a generic type, to show that types found through an extension are
// filtered too.
std::optional<std::string> knownTypes(const std::string& ext) {
    static const std::map<std::string, std::string> table = {{"txt", "public.plain-text"},
                                                             {"md", "net.daringfireball.markdown"},
                                                             {"weird", "dyn.ah62d4rv4"},
                                                             {"bin", "public.data"}};
    auto it = table.find(ext);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// An absent value leaves its key out altogether, which differs from a key with an empty list.
PlistValue docType(PlistValue contentTypes, PlistValue extensions = {}) {
    PlistValue::Dictionary d;
    if (!contentTypes.isAbsent()) d["LSItemContentTypes"] = contentTypes;
    if (!extensions.isAbsent()) d["CFBundleTypeExtensions"] = extensions;
    return d;
}

// Takes an array of schemes or a single text, as both forms occur in the rows.
PlistValue urlType(PlistValue schemes) {
    return PlistValue::Dictionary{{"CFBundleURLSchemes", schemes}};
}

} // namespace

TEST(RecentFilesRules, DocumentTypes) {
    struct Row {
        const char* name;
        PlistValue::Array documentTypes;
        Types want;
    };
    // " .TXT" is trimmed, loses its dot and becomes "txt" before it is looked up, while "*", "."
    // and the empty text give nothing. A type reached by extension and by name is listed once. One
    // number in a list voids that whole list, so its "public.png" is lost too.
    const Row rows[] = {
        {"content types in order",
         {docType(PlistValue::Array{"com.adobe.pdf", "public.png"})},
         std::vector<std::string>{"com.adobe.pdf", "public.png"}},
        {"a single text", {docType("com.adobe.pdf")}, std::vector<std::string>{"com.adobe.pdf"}},
        {"generic only", {docType(PlistValue::Array{"public.data", "public.item"})}, std::nullopt},
        {"dynamic skipped",
         {docType(PlistValue::Array{"dyn.abc", "public.rtf"})},
         std::vector<std::string>{"public.rtf"}},
        {"extensions read",
         {docType({}, PlistValue::Array{" .TXT", "*", ".", "", "md"})},
         std::vector<std::string>{"public.plain-text", "net.daringfireball.markdown"}},
        {"unknown, dynamic and generic extensions add nothing",
         {docType({}, PlistValue::Array{"nope", "weird", "bin"})},
         std::nullopt},
        {"given twice, listed once",
         {docType(PlistValue::Array{"public.plain-text"}, "txt"), docType("public.plain-text")},
         std::vector<std::string>{"public.plain-text"}},
        {"both lists of one type",
         {docType("com.adobe.pdf", "md")},
         std::vector<std::string>{"com.adobe.pdf", "net.daringfireball.markdown"}},
        {"a list with a non-text is nothing", {docType(PlistValue::Array{"public.png", 3})}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RecentFilesRules::contentTypes(r.documentTypes, knownTypes), r.want) << r.name;
}

TEST(RecentFilesRules, BrowsersAndInformationLists) {
    // These documents alone give a type, so a row that keeps them and still wants nullopt owes it
    // to its URL types.
    const PlistValue::Array docs = {docType("public.html")};
    struct Row {
        const char* name;
        PlistValue::Dictionary info;
        Types want;
    };
    // One http or https scheme in any case makes a browser. A list with an entry that is no
    // dictionary is dropped as a whole: among URL types this also hides the https beside it, and
    // among document types it leaves nothing to search for.
    const Row rows[] = {
        {"documents only", {{"CFBundleDocumentTypes", docs}}, std::vector<std::string>{"public.html"}},
        {"https in capitals is a browser",
         {{"CFBundleDocumentTypes", docs},
          {"CFBundleURLTypes", PlistValue::Array{urlType(PlistValue::Array{"HTTPS"})}}},
         std::nullopt},
        {"a single-text http scheme",
         {{"CFBundleDocumentTypes", docs}, {"CFBundleURLTypes", PlistValue::Array{urlType("http")}}},
         std::nullopt},
        {"other schemes are no browser",
         {{"CFBundleDocumentTypes", docs},
          {"CFBundleURLTypes", PlistValue::Array{urlType(PlistValue::Array{"mailto", "ftp"})}}},
         std::vector<std::string>{"public.html"}},
        {"URL types not dictionaries are ignored",
         {{"CFBundleDocumentTypes", docs}, {"CFBundleURLTypes", PlistValue::Array{urlType("https"), "x"}}},
         std::vector<std::string>{"public.html"}},
        {"document types not all dictionaries",
         {{"CFBundleDocumentTypes", PlistValue::Array{docs[0], "x"}}},
         std::nullopt},
        {"no document types", {}, std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(RecentFilesRules::contentTypes(r.info, knownTypes), r.want) << r.name;
}

TEST(RecentFilesRules, TypesReachTheQueryAsValues) {
    // The quote and operators would change the meaning of a query written as text; as a value they
    // have to come through unaltered.
    const std::string hostile = "public.text\" || kMDItemFSName == \"*";
    const auto query = RecentFilesRules::predicate({"com.adobe.pdf", hostile}, 100.0, "/home/u");
    EXPECT_EQ(query.contentTypes, (std::vector<std::string>{"com.adobe.pdf", hostile}));
    EXPECT_EQ(query.usedSince, 100.0);
    EXPECT_EQ(query.scopeFolder, "/home/u");
}

TEST(RecentFilesRules, Trimmed) {
    using F = RecentFilesRules::Found;
    const std::string home = "/home/u";
    // The first path has dates 1 and 5. Only the 5 counts, which puts it ahead of the path with
    // date 3.
    EXPECT_EQ(RecentFilesRules::trimmed({{"/home/u/a", 1}, {"/home/u/b", 3}, {"/home/u/a", 5}}, home, 10),
              (std::vector<std::string>{"/home/u/a", "/home/u/b"}))
        << "the newer of one path";
    // Library is left out as a folder, not as a prefix: "Libraryish" begins with the same letters
    // and stays.
    EXPECT_EQ(RecentFilesRules::trimmed(
                  {{"/home/u/Library/x", 9}, {"/home/u/Libraryish", 8}, {"/home/u/c", 7}}, home, 10),
              (std::vector<std::string>{"/home/u/Libraryish", "/home/u/c"}));
    // Equal dates need a stable order, or the list could change between two runs over the same
    // files.
    EXPECT_EQ(RecentFilesRules::trimmed({{"/home/u/p", 2}, {"/home/u/q", 2}}, home, 10),
              (std::vector<std::string>{"/home/u/p", "/home/u/q"}))
        << "same date keeps order";
    std::vector<F> many;
    // Each date equals its number, so the ten newest of 0 to 14 are 14 down to 5.
    for (int i = 0; i < 15; ++i)
        many.push_back({"/home/u/f" + std::to_string(i), double(i)});
    const auto ten = RecentFilesRules::trimmed(many, home, 10);
    // Stops the test on a wrong size, because front and back must not be called on an empty list.
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten.front(), "/home/u/f14");
    EXPECT_EQ(ten.back(), "/home/u/f5");
}

} // namespace RecentFilesRulesTestFile
