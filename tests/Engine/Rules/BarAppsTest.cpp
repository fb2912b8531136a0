#include "Engine/Rules/BarApps.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace BarAppsTestFile {

TEST(BarApps, OrderedPIDs) {
    // Times in seconds: 30 and 40 tie at 28800, 10 follows at 32400. 50 has a date that is not a
    // number, while 20 and 99 have no entry.
    const std::map<int32_t, double> dates = {{10, 9 * 3600.0}, {30, 8 * 3600.0}, {40, 8 * 3600.0}, {50, NAN}};
    std::map<int32_t, int> asked;
    const auto launchDate = [&](int32_t pid) -> std::optional<double> {
        ++asked[pid];
        const auto it = dates.find(pid);
        // The NaN of 50 is handed over as a present value, so the ordering itself has to treat it
        // as undated. NaN compares false with every number, which would break the consistent order
        // a sort needs.
        return it == dates.end() ? std::nullopt : std::optional<double>(it->second);
    };
    EXPECT_EQ(BarApps::orderedPIDs({30, 10, 30, 20}, launchDate), (std::vector<int32_t>{30, 10, 20}));
    // Has to stay before the next orderedPIDs call, since the counts add up over the whole test
    // and that call asks for 30 again.
    EXPECT_EQ(asked[30], 1) << "each id is looked up once";
    // Same launch instant: by id; no date (or no usable date): after all dated ones, by id.
    EXPECT_EQ(BarApps::orderedPIDs({99, 50, 10, 40, 30, 20}, launchDate),
              (std::vector<int32_t>{30, 40, 10, 20, 50, 99}));
    // The order of the input must not show in the result: both calls give 30, 40, 20.
    EXPECT_EQ(BarApps::orderedPIDs({20, 40, 30}, launchDate), BarApps::orderedPIDs({30, 20, 40}, launchDate));
    EXPECT_TRUE(BarApps::orderedPIDs({}, launchDate).empty());
}

TEST(BarApps, CleanName) {
    struct Row {
        const char* name;
        std::string in, want;
    };
    // The escapes are UTF-8 bytes. Some literals are split because a hex escape takes in every hex
    // digit that follows, so a "B" directly after \x8D would become part of it.
    const Row rows[] = {
        {"leading mark, trailing spaces",
         "\xE2\x80\x8E"
         "Safari  ",
         "Safari"},
        {"only format characters and spaces", " \xE2\x80\x8F\xE2\x80\x8D \xEF\xBB\xBF", ""},
        {"joiner inside an emoji sequence is a format character",
         "A\xE2\x80\x8D"
         "B",
         "AB"},
        {"control characters inside stay", "Tab\there", "Tab\there"},
        {"line breaks at the ends go", "\n Mail\r\n", "Mail"},
        {"no-break space is white space", "\xC2\xA0Notes\xE2\x80\x83", "Notes"},
        {"plain", "Calendar", "Calendar"},
        {"plain with inner spaces", "App Store", "App Store"},
        {"plain but for a trailing tab", "Maps\t", "Maps"},
        {"plain but for a leading space", " Maps", "Maps"},
        {"format character after plain text", "Maps\xE2\x80\x8E", "Maps"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarApps::cleanName(r.in), r.want) << r.name;
}

TEST(BarApps, ShownBundleName) {
    struct Row {
        const char* name;
        std::string in, want;
    };
    // In the second row the mark and the trailing " \n" go first, leaving "Mail.app" and then
    // "Mail". Looking for the suffix first would miss it, as the text does not yet end in ".app".
    const Row rows[] = {
        {"a bundle's name loses its suffix", "Mail.app", "Mail"},
        {"cleaned before the suffix is looked for", "\xE2\x80\x8EMail.app \n", "Mail"},
        {"no suffix", "Calendar", "Calendar"},
        {"the suffix is case-sensitive", "Maps.APP", "Maps.APP"},
        {"only the last suffix goes", "Old.app.app", "Old.app"},
        {"a suffix inside stays", "My.apps", "My.apps"},
        {"the suffix alone leaves nothing", ".app", ""},
        {"shorter than the suffix", "app", "app"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(BarApps::shownBundleName(r.in), r.want) << r.name;
}

} // namespace BarAppsTestFile
