/*
 * Writes small app bundles into a temporary folder and reads their names back through the Qt
 * bundle reader. The display name is tried first, then the bundle name, then the file name without
 * its extension.
 */
#include "Engine/Actions/AppName.h"

#include <gtest/gtest.h>

#include "Engine/AppBundleFixtures.h"
#include "Platform/Qt/QtAppBundles.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppNameTestFile {

using namespace AppBundleFixtures;

TEST(AppName, FromFixtureBundles) {
    struct Row {
        const char* name;
        const char* folder;
        std::string info;
        const char* want;
    };
    // A name that is blank once trimmed is passed over: three spaces as display name lead to
    // "Notes". The extension is removed only in lower case, so "Loud.APP" stays whole.
    const Row rows[] = {
        {"display name first", "A.app", infoPlist({{"CFBundleDisplayName", " Mail "}, {"CFBundleName", "M"}}),
         "Mail"},
        {"blank display name", "B.app",
         infoPlist({{"CFBundleDisplayName", "   "}, {"CFBundleName", "Notes"}}), "Notes"},
        {"line breaks trimmed", "C.app", infoPlist({{"CFBundleName", "\n\tPages\n"}}), "Pages"},
        {"no names: file name", "Keynote.app", infoPlist({}), "Keynote"},
        {"no information list", "Numbers.app", "", "Numbers"},
        {"unreadable information list", "Broken.app", "<plist><dict><key>x</dict>", "Broken"},
        {"extension in capitals kept", "Loud.APP", "", "Loud.APP"},
        {"not a bundle name", "Tool", "", "Tool"},
    };
    TestSupport::TempDir dir;
    Platform::QtAppBundles bundles;
    for (const auto& r : rows) {
        const auto bundle = makeBundle(dir.path(), r.folder, r.info);
        EXPECT_EQ(AppName::of(bundles, bundle.string()), r.want) << r.name;
        // With a trailing slash the last path component would be empty if it were simply cut at
        // the last slash.
        EXPECT_EQ(AppName::of(bundles, bundle.string() + "/"), r.want) << r.name << ", folder URL form";
    }
    // This bundle was never made, so the name can come from the path alone.
    EXPECT_EQ(AppName::of(bundles, (dir / "Gone.app").string()), "Gone");
}

} // namespace AppNameTestFile
