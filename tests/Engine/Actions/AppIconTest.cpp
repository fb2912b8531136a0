#include "Engine/Actions/AppIcon.h"

#include <gtest/gtest.h>

#include "Engine/AppBundleFixtures.h"
#include "Platform/Qt/QtAppBundles.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimSystemIcons.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace AppIconTestFile {

using namespace AppBundleFixtures;
using Platform::PlistValue;

namespace {

// Opaque ARGB values, with alpha in the top byte. They must differ from each other and from the 0
// that stands for no picture.
constexpr QRgb red = 0xffff0000;
constexpr QRgb blue = 0xff0000ff;
constexpr QRgb green = 0xff00ff00;

// The colour of an image's first pixel, as the fixtures fill whole pictures with one colour.
uint32_t colourOf(const Platform::ImageRef& image) {
    // A missing or empty picture gives 0, so a test fails on the colour instead of reading through
    // a null pointer.
    return image && !image->argb.empty() ? image->argb[0] : 0;
}

PlistValue::Dictionary iconEntry(const std::string& value) {
    return {{"CFBundleIconFile", value}};
}

} // namespace

TEST(AppIcon, IconFileNames) {
    struct Row {
        const char* name;
        std::optional<PlistValue::Dictionary> info;
        std::vector<std::string> want;
    };
    // Whatever the entry holds, the list ends in AppIcon.icns and is never empty. A usable name
    // goes before it, trimmed and given .icns only if it has no such extension in either case. A
    // name with a slash, a backslash or just two dots is dropped whole, not shortened to its last
    // part.
    const Row rows[] = {
        {"no information list", std::nullopt, {"AppIcon.icns"}},
        {"no entry", PlistValue::Dictionary{}, {"AppIcon.icns"}},
        {"without extension", iconEntry("Mail"), {"Mail.icns", "AppIcon.icns"}},
        {"with extension", iconEntry("Mail.icns"), {"Mail.icns", "AppIcon.icns"}},
        {"extension in capitals kept", iconEntry("Mail.ICNS"), {"Mail.ICNS", "AppIcon.icns"}},
        {"trimmed of spaces and tabs", iconEntry(" \tMail \t"), {"Mail.icns", "AppIcon.icns"}},
        {"AppIcon only once", iconEntry("AppIcon"), {"AppIcon.icns"}},
        {"blank entry", iconEntry("  "), {"AppIcon.icns"}},
        {"not a string", PlistValue::Dictionary{{"CFBundleIconFile", PlistValue(3)}}, {"AppIcon.icns"}},
        {"path separator refused", iconEntry("../../../../etc/secret"), {"AppIcon.icns"}},
        {"parent folder refused", iconEntry(".."), {"AppIcon.icns"}},
        {"absolute path refused", iconEntry("/Users/me/icon.icns"), {"AppIcon.icns"}},
        {"backslash refused", iconEntry("..\\x"), {"AppIcon.icns"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AppIcon::iconFileNames(r.info), r.want) << r.name;
}

TEST(AppIcon, ReadsTheNamedIconFileOfAFixtureBundle) {
    TestSupport::TempDir dir;
    Platform::QtAppBundles bundles;
    Platform::SimSystemIcons icons;

    // Both files exist, so red shows that the named one goes before AppIcon.icns and not merely
    // that some file was found.
    const auto named = makeBundle(dir.path(), "Named.app", infoPlist({{"CFBundleIconFile", "Named"}}),
                                  {{"Named.icns", red}, {"AppIcon.icns", blue}});
    EXPECT_EQ(colourOf(AppIcon::of(bundles, icons, named.string())), red) << "extension added";

    // icnsImage() looks only inside the bundle, without the later fallbacks of of(). With no
    // AppIcon.icns here, green can come only from the named file.
    const auto withExt = makeBundle(dir.path(), "WithExt.app", infoPlist({{"CFBundleIconFile", "Icon.icns"}}),
                                    {{"Icon.icns", green}});
    EXPECT_EQ(colourOf(AppIcon::icnsImage(bundles, withExt.string())), green);

    const auto fallback = makeBundle(dir.path(), "Fallback.app", infoPlist({{"CFBundleIconFile", "Missing"}}),
                                     {{"AppIcon.icns", blue}});
    EXPECT_EQ(colourOf(AppIcon::icnsImage(bundles, fallback.string())), blue) << "then AppIcon.icns";

    const auto damaged = makeBundle(dir.path(), "Damaged.app", infoPlist({{"CFBundleIconFile", "Bad"}}),
                                    {{"AppIcon.icns", blue}});
    // The file exists but cannot be decoded, so finding it must not end the search: the next name
    // still has to be tried.
    TestSupport::writeFile(damaged / "Contents" / "Resources" / "Bad.icns", "not a picture");
    EXPECT_EQ(colourOf(AppIcon::icnsImage(bundles, damaged.string())), blue) << "a damaged file is skipped";
}

TEST(AppIcon, FallsBackToTheFileIconThenToTheGenericAppIcon) {
    TestSupport::TempDir dir;
    Platform::QtAppBundles bundles;
    Platform::SimSystemIcons icons;

    // The bundle names AppIcon but is given no picture files, so icnsImage() finds nothing and
    // of() has to go on to the path's own icon.
    const auto noIcon = makeBundle(dir.path(), "NoIcon.app", infoPlist({{"CFBundleIconFile", "AppIcon"}}));
    EXPECT_EQ(AppIcon::icnsImage(bundles, noIcon.string()), nullptr);
    const auto icon = AppIcon::of(bundles, icons, noIcon.string());
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(colourOf(icon), Platform::SimSystemIcons::applicationColour)
        << "the workspace's icon of the path";

    // Nothing exists at this path, so the bundle and the path give no icon and the generic one is
    // left.
    const auto missing = AppIcon::of(bundles, icons, (dir / "Nowhere.app").string());
    EXPECT_EQ(colourOf(missing), Platform::SimSystemIcons::applicationColour);
}

TEST(AppIcon, TakesTheBundlesIconThenTheNamedOneThenTheAppsOwnBeforeAnyGenericOne) {
    /// A bundle whose every source of an icon is there or not, as a row says.
    struct Sources final : Platform::AppBundles {
        Platform::ImageRef icns, named, file;
        bool isApp(const std::string&) const override { return true; }
        std::optional<PlistValue::Dictionary> infoDictionary(const std::string&) const override {
            return iconEntry("Own");
        }
        Platform::ImageRef resourceImage(const std::string&, const std::string& name) const override {
            // Answers to one name only, the one made from the information list's "Own", so a
            // wrongly built file name would count as a missing picture.
            return name == "Own.icns" ? icns : nullptr;
        }
        Platform::ImageRef fileIcon(const std::string&) const override { return file; }
        Platform::ImageRef namedIcon(const std::string&) const override { return named; }
    };
    const auto picture = [](uint32_t argb) { return Platform::Image::filled(2, 2, {2, 2}, argb); };
    constexpr QRgb yellow = 0xffffff00;
    constexpr uint32_t generic = Platform::SimSystemIcons::applicationColour;
    struct Row {
        const char* name;
        bool icns, named, own, file;
        uint32_t want;
    };
    // From row to row the source that won before is switched off, so the next in line has to show:
    // red, blue, green, yellow, then the generic colour.
    const Row rows[] = {
        {"the bundle's own file first", true, true, true, true, red},
        {"then the icon it names where the desktop keeps icons", false, true, true, true, blue},
        {"then the running app's own picture", false, false, true, true, green},
        {"then the workspace's icon of the path", false, false, false, true, yellow},
        {"then the generic app icon", false, false, false, false, generic},
    };
    Platform::SimSystemIcons icons;
    for (const auto& r : rows) {
        // Made anew for each row, since a picture set for an earlier row would otherwise stay and
        // win.
        Sources bundles;
        if (r.icns) bundles.icns = picture(red);
        if (r.named) bundles.named = picture(blue);
        if (r.file) bundles.file = picture(yellow);
        int asked = 0;
        const auto own = [&]() -> Platform::ImageRef {
            // Counts the calls, because the running app should be asked only when it is needed.
            ++asked;
            return r.own ? picture(green) : nullptr;
        };
        EXPECT_EQ(colourOf(AppIcon::of(bundles, icons, "/apps/x", own)), r.want) << r.name;
        // The first two rows expect 0 calls and the others 1, including those where the app is
        // asked and has no picture.
        EXPECT_EQ(asked, r.icns || r.named ? 0 : 1) << r.name << ": asked only when the bundle gives none";
        // Without the callback the running app's step is left out: the third row, green above,
        // gives yellow here.
        EXPECT_EQ(colourOf(AppIcon::of(bundles, icons, "/apps/x")), r.icns    ? red
                                                                    : r.named ? blue
                                                                    : r.file  ? yellow
                                                                              : generic)
            << r.name << ", no running app";
    }
}

TEST(AppIcon, AHostileIconNameCannotReachOutsideTheBundle) {
    TestSupport::TempDir dir;
    Platform::QtAppBundles bundles;
    Platform::SimSystemIcons icons;
    // A picture another app's information list points at, outside its own bundle.
    writeImage(dir / "outside.icns", red);
    // Three steps up from Contents/Resources lead to the temporary folder, where the red picture
    // really exists. A null result therefore means that the name was refused, not that the file
    // was missing.
    const auto hostile =
        makeBundle(dir.path(), "Hostile.app", infoPlist({{"CFBundleIconFile", "../../../outside.icns"}}));
    EXPECT_EQ(AppIcon::icnsImage(bundles, hostile.string()), nullptr);
    EXPECT_NE(colourOf(AppIcon::of(bundles, icons, hostile.string())), red);
    // Asks the bundle reader directly, without AppIcon's own check of the name, so each of the two
    // has to refuse it independently.
    EXPECT_EQ(bundles.resourceImage(hostile.string(), "../../../outside.icns"), nullptr)
        << "the facility refuses it too";

    Platform::Sim::SimAppBundles sim;
    sim.addBundle("/Applications/Hostile.app", {iconEntry("../../x"), {}});
    // The returned picture does not matter here. The simulated bundles record each read as path
    // and name, and that record must hold the AppIcon.icns request alone.
    AppIcon::icnsImage(sim, "/Applications/Hostile.app");
    EXPECT_EQ(sim.resourceReads(), std::vector<std::string>{"/Applications/Hostile.app|AppIcon.icns"})
        << "the hostile name is never asked for";
}

} // namespace AppIconTestFile
