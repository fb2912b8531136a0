/*
 * Writes small desktop entries and association lists into temporary folders, then asks the service
 * which schemes have a handler, which files could run and what it declines to open. The data and
 * config folders are passed to the constructor, so the registries read are those written here.
 * couldRun is static and looks at a path alone, without a service object.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Platform/Qt/QtWorkspaceServices.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtWorkspaceServicesTestFile {

using Platform::QtWorkspaceServices;

TEST(QtWorkspaceServices, FindsSchemeHandlersInTheRegistries) {
    TestSupport::TempDir data, config;
    TestSupport::writeFile(data / "applications" / "browser.desktop",
                           "[Desktop Entry]\nName=Browser\nMimeType=text/html;x-scheme-handler/https;\n");
    // No chat.desktop is written, so irc has to be found through this cache line alone. The news
    // key is there with an empty list, which must read as no handler.
    TestSupport::writeFile(data / "applications" / "mimeinfo.cache",
                           "[MIME Cache]\nx-scheme-handler/irc=chat.desktop;\nx-scheme-handler/news=\n");
    TestSupport::writeFile(config / "mimeapps.list",
                           "[Default Applications]\nx-scheme-handler/mailto=mail.desktop\n");
    const QtWorkspaceServices services({data.path().string()}, {config.path().string()});
    struct Row {
        const char* scheme;
        bool handled;
    };
    // MAILTO shows that a scheme's case does not matter. The file scheme is handled although no
    // registry above names it.
    const Row rows[] = {{"https", true}, {"irc", true},  {"mailto", true}, {"MAILTO", true},
                        {"news", false}, {"ftp", false}, {"", false},      {"file", true}};
    for (const auto& r : rows)
        EXPECT_EQ(services.hasHandler(r.scheme), r.handled) << r.scheme;

    TestSupport::TempDir emptyData, emptyConfig;
    EXPECT_FALSE(
        QtWorkspaceServices({emptyData.path().string()}, {emptyConfig.path().string()}).hasHandler("mailto"))
        << "no mail app is not success";
}

TEST(QtWorkspaceServices, TellsFilesThatCouldRunFromDocuments) {
    TestSupport::TempDir dir;
    TestSupport::writeFile(dir / "notes.txt", "hello");
    TestSupport::writeFile(dir / "run.sh", "#!/bin/sh\necho hi\n");
    // This name has no extension to tell by. Of the files here it is the one given mode 0755
    // explicitly.
    TestSupport::writeFile(dir / "tool", "#!/bin/sh\necho hi\n");
    ::chmod((dir / "tool").c_str(), 0755);
    TestSupport::writeFile(dir / "app.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    struct Row {
        const char* name;
        bool couldRun;
    };
    const Row rows[] = {
        {"notes.txt", false}, {"run.sh", true}, {"tool", true}, {"app.desktop", true}, {"missing", false}};
    for (const auto& r : rows)
        EXPECT_EQ(QtWorkspaceServices::couldRun((dir / r.name).string()), r.couldRun) << r.name;
    EXPECT_FALSE(QtWorkspaceServices::couldRun(dir.path().string())) << "a folder opens in the file manager";
}

TEST(QtWorkspaceServices, RefusesWhatNothingHandles) {
    TestSupport::TempDir data, config;
    // Both folders are empty, so mailto finds no handler here.
    const QtWorkspaceServices services({data.path().string()}, {config.path().string()});
    EXPECT_FALSE(services.open("mailto:someone@example.com"));
    EXPECT_FALSE(services.open((data / "missing.txt").string()));
    EXPECT_FALSE(services.open("not a url"));
}

} // namespace QtWorkspaceServicesTestFile
