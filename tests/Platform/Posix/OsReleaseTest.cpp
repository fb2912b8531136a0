/*
 * Checks the steps from os-release text to a display name: parse builds a map of fields,
 * prettyName picks a name from such a map, and systemName does the job for a list of candidate
 * paths. The first two run on in-memory data, the last on a temporary folder. Unusable input shows
 * up as absent fields or an empty string.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "Platform/Posix/OsRelease.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace OsReleaseTestFile {

using namespace Platform::Posix;

TEST(OsRelease, ParsesAssignmentsAsTheFileFormatQuotesThem) {
    const auto fields = OsRelease::parse("# comment\n"
                                         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                         "NAME='Debian GNU/Linux'\n"
                                         "VERSION_ID=12\n"
                                         "  HOME_URL=\"https://www.debian.org/\"  \n"
                                         "ESCAPED=\"a \\\"b\\\" \\$c\"\n"
                                         "lower=case\n"
                                         "BROKEN=\"open\n"
                                         "no equals sign\n");
    // Comparing the whole map also proves what is dropped: the comment, the lowercase key, the
    // unclosed quote and the line without an equals sign. Outer spaces go, and escaped quotes and
    // dollar signs lose their backslash.
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
                                                          {"NAME", "Debian GNU/Linux"},
                                                          {"VERSION_ID", "12"},
                                                          {"HOME_URL", "https://www.debian.org/"},
                                                          {"ESCAPED", "a \"b\" $c"}}));
}

TEST(OsRelease, PrettyNameFallsBackToNameAndVersion) {
    struct Row {
        std::map<std::string, std::string> fields;
        const char* want;
    };
    // A non-blank PRETTY_NAME wins; otherwise NAME is joined with VERSION, or with VERSION_ID if
    // that is all there is. The Ubuntu row has both and takes the longer VERSION, while two spaces
    // as PRETTY_NAME count as absent and give "Void".
    const Row rows[] = {
        {{{"PRETTY_NAME", "Fedora Linux 39"}, {"NAME", "Fedora"}}, "Fedora Linux 39"},
        {{{"NAME", "Arch Linux"}}, "Arch Linux"},
        {{{"NAME", "Alpine Linux"}, {"VERSION_ID", "3.19.1"}}, "Alpine Linux 3.19.1"},
        {{{"NAME", "Ubuntu"}, {"VERSION", "22.04.4 LTS (Jammy Jellyfish)"}, {"VERSION_ID", "22.04"}},
         "Ubuntu 22.04.4 LTS (Jammy Jellyfish)"},
        {{{"PRETTY_NAME", "  "}, {"NAME", "Void"}}, "Void"},
        {{}, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OsRelease::prettyName(r.fields), r.want) << r.want;
}

TEST(OsRelease, ReadsTheFirstRegularFile) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(folder + "/usr-lib") << "NAME=Gentoo\n";
    std::filesystem::create_directory(folder + "/a-folder");
    // The missing path and the folder must both be passed over, so a path that merely exists is
    // not enough to stop the search.
    EXPECT_EQ(OsRelease::systemName({folder + "/missing", folder + "/a-folder", folder + "/usr-lib"}),
              "Gentoo");
    EXPECT_EQ(OsRelease::systemName({folder + "/missing"}), "");
}

} // namespace OsReleaseTestFile
