/*
 * Checks how open and minimized windows become labelled preview cards, along with the text and
 * geometry helpers around them. Windows are first filtered by app and display, the minimized ones
 * also being sorted. The build step then makes one card per window, open ones first, asks a lookup
 * for a title where an open window has no usable one, and adds sizes where labels collide. No
 * desktop or clock is involved: small factories make the records and the lookup is a plain
 * function.
 */
#include <gtest/gtest.h>

#include "Engine/Previews/PreviewCards.h"
#include "Engine/Previews/PreviewLayout.h"
#include "Engine/Previews/PreviewTitles.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PreviewCardsTestFile {

namespace {
// The default pid 7 and display 1 are the ones the filter tests ask for, so a window is out of
// scope only where a test says so.
WindowInfo cardWindow(uint32_t id, std::optional<std::string> title, Size size, int32_t pid = 7,
                      uint32_t display = 1) {
    WindowInfo w;
    w.windowID = id;
    w.ownerPID = pid;
    w.title = std::move(title);
    w.frame = Rect{0, 0, size.width, size.height};
    w.displayID = display;
    return w;
}
MinimizedWindowInfo cardMinimized(uint32_t id, std::optional<std::string> title, std::optional<Size> size,
                                  std::optional<int64_t> order = std::nullopt, int32_t pid = 7,
                                  uint32_t display = 1) {
    MinimizedWindowInfo m;
    m.windowID = id;
    m.ownerPID = pid;
    m.title = std::move(title);
    // Without a size the frame stays absent, which is not the same as a frame of zero size: such a
    // window gets no size in its label.
    if (size) m.frame = Rect{0, 0, size->width, size->height};
    m.displayID = display;
    m.minimizedOrder = order;
    return m;
}
std::vector<std::string> labelsOf(const std::vector<PreviewCard>& cards) {
    std::vector<std::string> out;
    for (const auto& c : cards)
        out.push_back(c.label);
    return out;
}
// A lookup that finds nothing, so blank titles have to end as "Untitled".
const PreviewCards::AXTitleLookup noAXTitle = [](uint32_t) { return std::nullopt; };
} // namespace

TEST(PreviewCards, PicksTheAppsWindowsOnTheDisplayInSnapshotOrder) {
    const std::vector<WindowInfo> all = {cardWindow(1, "a", {1, 1}), cardWindow(2, "b", {1, 1}, 8),
                                         cardWindow(3, "c", {1, 1}, 7, 2), cardWindow(4, "d", {1, 1})};
    // Window 2 belongs to another app and window 3 is on another display, leaving 1 and 4 in their
    // original order.
    const auto got = PreviewCards::windows(all, 7, 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].windowID, 1u);
    EXPECT_EQ(got[1].windowID, 4u);
}

TEST(PreviewCards, OrdersMinimizedWindowsMostRecentFirstAndUnnumberedLast) {
    const std::vector<MinimizedWindowInfo> all = {
        cardMinimized(1, "a", {}, 3), cardMinimized(2, "b", {}),       cardMinimized(3, "c", {}, 5),
        cardMinimized(4, "d", {}, 3), cardMinimized(5, "e", {}, 9, 8), cardMinimized(6, "f", {})};
    std::vector<uint32_t> ids;
    for (const auto& m : PreviewCards::minimizedWindows(all, 7, 1))
        ids.push_back(m.windowID);
    // Order 5 puts window 3 first; 1 and 4 share order 3 and keep their input order, as do 2 and
    // 6, which have none. Window 5 has the highest order, 9, but belongs to pid 8 and is dropped.
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 1, 4, 2, 6}));
}

// Equality is judged on the label after the fallback, so a missing, an empty and a blank title all
// collide as "Untitled" and get sizes. A minimized window without a frame has no size to show, yet
// it still makes its open namesake show one.
TEST(PreviewCards, LabelsTellEqualTitlesApartBySize) {
    struct Row {
        const char* name;
        std::vector<WindowInfo> visible;
        std::vector<MinimizedWindowInfo> minimized;
        PreviewCards::AXTitleLookup ax;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"equal titles get sizes, a unique one stays plain",
         {cardWindow(1, "Report", {800, 600}), cardWindow(2, "Report", {1024, 768.4}),
          cardWindow(3, "Notes", {5, 5})},
         {},
         noAXTitle,
         {"Report (800 × 600)", "Report (1024 × 768)", "Notes"}},
        {"blank title without an Accessibility title",
         {cardWindow(1, " \n", {1, 1})},
         {},
         noAXTitle,
         {"Untitled"}},
        {"blank title with an Accessibility title",
         {cardWindow(1, " \n", {1, 1})},
         {},
         [](uint32_t) { return std::optional<std::string>("Inbox"); },
         {"Inbox"}},
        {"an unusable Accessibility title falls back",
         {cardWindow(1, std::nullopt, {1, 1})},
         {},
         [](uint32_t) { return std::optional<std::string>("\t"); },
         {"Untitled"}},
        {"a usable title keeps its blanks",
         {cardWindow(1, "  Draft  ", {1, 1})},
         {},
         noAXTitle,
         {"  Draft  "}},
        {"three untitled windows",
         {cardWindow(1, std::nullopt, {10, 20}), cardWindow(2, "", {30, 40}), cardWindow(3, " ", {50, 60})},
         {},
         noAXTitle,
         {"Untitled (10 × 20)", "Untitled (30 × 40)", "Untitled (50 × 60)"}},
        {"a frameless minimized duplicate stays plain",
         {cardWindow(1, "Letter", {640, 480})},
         {cardMinimized(2, "Letter", std::nullopt)},
         noAXTitle,
         {"Letter (640 × 480)", "Letter"}},
        {"duplicates are found across open and minimized windows",
         {cardWindow(1, "Letter", {640, 480})},
         {cardMinimized(2, "Letter", Size{300, 200})},
         noAXTitle,
         {"Letter (640 × 480)", "Letter (300 × 200)"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(labelsOf(PreviewCards::build(r.visible, r.minimized, r.ax)), r.want) << r.name;
}

// Blankness covers Unicode white space, not just ASCII, but a title with any other character is
// kept whole, with its outer spaces. U+200B does not count as white space, so a title of that
// alone is usable and shows as it is.
TEST(PreviewCards, TitlesOfOnlyWhiteSpaceOfAnyKindAreUntitled) {
    struct Row {
        const char* name;
        std::string title;
        std::string want;
    };
    const Row rows[] = {
        {"no-break spaces", "\u00A0\u00A0", "Untitled"},
        {"an ideographic space", "\u3000", "Untitled"},
        {"em spaces and a line break", "\u2003\n\u2003", "Untitled"},
        {"a next-line control", "\u0085", "Untitled"},
        {"a line separator and a thin space", "\u2028\u2009", "Untitled"},
        {"text inside ideographic spaces keeps them", "\u3000Notes\u3000", "\u3000Notes\u3000"},
        {"a zero-width space is no white space", "\u200B", "\u200B"},
    };
    // Each title is tried as an open and as a minimized window, since both kinds must agree on
    // what is blank.
    for (const auto& r : rows) {
        EXPECT_EQ(labelsOf(PreviewCards::build({cardWindow(1, r.title, {1, 1})}, {}, noAXTitle)),
                  std::vector<std::string>{r.want})
            << r.name;
        EXPECT_EQ(labelsOf(PreviewCards::build({}, {cardMinimized(2, r.title, std::nullopt)}, noAXTitle)),
                  std::vector<std::string>{r.want})
            << r.name << ", minimized";
    }
}

TEST(PreviewCards, AccessibilityIsAskedOnlyForUnusableTitles) {
    std::vector<uint32_t> asked;
    const auto ax = [&](uint32_t id) {
        asked.push_back(id);
        return std::optional<std::string>("X");
    };
    PreviewCards::build({cardWindow(1, "Mail", {1, 1}), cardWindow(2, std::nullopt, {1, 1})},
                        {cardMinimized(3, std::nullopt, Size{1, 1})}, ax);
    // Window 1 has a usable title, and window 3 is minimized: an untitled minimized window is not
    // looked up either. That leaves a single question, for window 2.
    EXPECT_EQ(asked, (std::vector<uint32_t>{2}));
}

TEST(PreviewCards, CardsCarryWindowOwnerSizeAndState) {
    const auto cards = PreviewCards::build({cardWindow(1, "A", {800, 600})},
                                           {cardMinimized(2, "B", std::nullopt)}, noAXTitle);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0], (PreviewCard{1, 7, "A", {800, 600}, false}));
    // A minimized window without a frame carries size 0 by 0 on its card instead of an absent one.
    EXPECT_EQ(cards[1], (PreviewCard{2, 7, "B", {0, 0}, true}));
    // Two equal titles make the labels depend on sizes, so the shorter overload is compared on the
    // collision path as well.
    const std::vector<WindowInfo> only = {cardWindow(1, "A", {1, 1}), cardWindow(2, "A", {2, 2})};
    EXPECT_EQ(PreviewCards::build(only, noAXTitle), PreviewCards::build(only, {}, noAXTitle));
}

// 2.5 becomes 3, where rounding halves to even would give 2. A value such as -0.4 must print as 0
// without a minus sign.
TEST(PreviewTitles, SizeTextRoundsHalvesAwayFromZero) {
    EXPECT_EQ(PreviewTitles::sizeText({1279.5, 719.5}), "1280 × 720");
    EXPECT_EQ(PreviewTitles::sizeText({0.4, 0.4}), "0 × 0");
    EXPECT_EQ(PreviewTitles::sizeText({-0.4, 2.5}), "0 × 3");
}

// Cards are 200 wide with 12 between them, and the panel adds 24 to its content. Three cards give
// 3 × 200 + 2 × 12 + 24 = 648. Nine cards are sized as six: 6 × 200 + 5 × 12 + 24 = 1284, or 900
// where that is the maximum. A wider minimum content takes over, so 700 gives 724.
TEST(PreviewLayout, PanelSizes) {
    struct Row {
        const char* name;
        int64_t cards;
        double minContent;
        double maxWidth;
        Size want;
    };
    const Row rows[] = {
        {"three cards", 3, 80, 2000, {648, 195}},
        {"nine cards show six", 9, 80, 2000, {1284, 195}},
        {"no cards: the header alone", 0, 150, 2000, {174, 195}},
        {"a long name widens the panel", 1, 700, 2000, {724, 195}},
        {"capped at the maximum width", 9, 80, 900, {900, 195}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PreviewLayout::panelSize(r.cards, r.minContent, r.maxWidth), r.want) << r.name;
    // The strip, unlike the panel, has room for all nine cards: 9 × 200 + 8 × 12 = 1896.
    EXPECT_EQ(PreviewLayout::stripWidth(9), 1896);
    // The index starts at 0, so card 2 begins at 2 × 212 = 424.
    EXPECT_EQ(PreviewLayout::cardFrame(2), (Rect{424, 0, 200, 147}));
    EXPECT_EQ(PreviewLayout::headerFrame({648, 195}, false), (Rect{12, 167, 600, 16}));
    EXPECT_EQ(PreviewLayout::fittedThumbnailSize({1600, 1000}), (Size{200, 125}));
    EXPECT_EQ(PreviewLayout::fittedThumbnailSize({150, 120}), (Size{150, 120}));
    // The height limits this one: 125 / 400 = 0.3125, and 100 × 0.3125 = 31.25. The fraction is
    // kept here, and a picture that already fits, such as 150 by 120, is not enlarged.
    EXPECT_EQ(PreviewLayout::fittedThumbnailSize({100, 400}), (Size{31.25, 125}));
}

} // namespace PreviewCardsTestFile
