#include <gtest/gtest.h>

#include "Settings/PinnedRules.h"

namespace {
PinnedApp app(const std::string& id, std::optional<std::string> group = std::nullopt) {
    return {id, "/" + id, std::move(group)};
}
} // namespace

TEST(PinnedRules, StoreIndex) {
    const std::vector<PinnedApp> list{app("A"), app("B", "g"), app("C", "g"), app("D")};
    const std::vector<std::string> shown{"A", "group:g", "D"};
    struct Row {
        const char* name;
        int index;
        std::vector<std::string> visible;
        int want;
    };
    const Row rows[] = {
        {"app", 0, shown, 0},
        {"group maps to its first member", 1, shown, 1},
        {"app after a group", 2, shown, 3},
        {"past the shown ids", 3, shown, 4},
        {"negative", -1, shown, 4},
        {"bare group prefix", 0, {"group:"}, 4},
        {"group nobody carries", 0, {"group:zz"}, 4},
        {"unknown app", 0, {"Q"}, 4},
    };
    for (const auto& r : rows)
        EXPECT_EQ(PinnedRules::storeIndex(r.index, r.visible, list), r.want) << r.name;
}

TEST(PinnedRules, ReorderedTradesOnlyTheNamedUnits) {
    const std::vector<PinnedApp> list{app("A"), app("B"), app("C"), app("D")};
    EXPECT_EQ(PinnedRules::reordered(list, {"D", "A"}),
              (std::vector<PinnedApp>{app("D"), app("B"), app("C"), app("A")}));
    EXPECT_EQ(PinnedRules::reordered(list, {"D", "Z", "D", "A"}),
              (std::vector<PinnedApp>{app("D"), app("B"), app("C"), app("A")}));
    const std::vector<PinnedApp> grouped{app("A", "g"), app("B"), app("C", "g")};
    EXPECT_EQ(PinnedRules::reordered(grouped, {"B", "group:g"}),
              (std::vector<PinnedApp>{app("B"), app("A", "g"), app("C", "g")}));
}

TEST(PinnedRules, AddedClampsAndKeepsTheFirstEntry) {
    const std::vector<PinnedApp> list{app("A"), app("B")};
    EXPECT_EQ(PinnedRules::added(list, app("C"), 99), (std::vector<PinnedApp>{app("A"), app("B"), app("C")}));
    EXPECT_EQ(PinnedRules::added(list, app("C"), -3), (std::vector<PinnedApp>{app("C"), app("A"), app("B")}));
    EXPECT_EQ(PinnedRules::added(list, app("C"), std::nullopt),
              (std::vector<PinnedApp>{app("A"), app("B"), app("C")}));
    EXPECT_EQ(PinnedRules::added(list, {"A", "/other", std::nullopt}, 0), list);
}

TEST(PinnedRules, Accepts) {
    EXPECT_TRUE(PinnedRules::accepts(std::string("x"), std::nullopt));
    EXPECT_TRUE(PinnedRules::accepts(std::string("x"), std::string("own")));
    EXPECT_FALSE(PinnedRules::accepts(std::string("own"), std::string("own")));
    EXPECT_FALSE(PinnedRules::accepts(std::string(""), std::nullopt));
    EXPECT_FALSE(PinnedRules::accepts(std::nullopt, std::nullopt));
}

TEST(PinnedRules, MigratedAndAdoptedNeverReplaceAList) {
    const PinnedRules::ListsByBar current{{"d/first", {app("X")}}, {"d/id:3", {app("O")}}};
    const std::vector<BarKey> existing{{"d", "first"}, {"d", "S2"}};
    auto migrated = PinnedRules::migrated({app("A")}, existing, current);
    EXPECT_EQ(migrated.at("d/first"), (std::vector<PinnedApp>{app("X")}));
    EXPECT_EQ(migrated.at("d/S2"), (std::vector<PinnedApp>{app("A")}));
    EXPECT_EQ(PinnedRules::migrated({}, existing, current), current);

    auto adopted =
        PinnedRules::adoptingOldNumberKeys(current, {{"e/first", "d/id:3"}, {"d/first", "d/id:3"}});
    EXPECT_EQ(adopted.at("e/first"), (std::vector<PinnedApp>{app("O")}));
    EXPECT_EQ(adopted.at("d/first"), (std::vector<PinnedApp>{app("X")}));
    EXPECT_EQ(adopted.at("d/id:3"), (std::vector<PinnedApp>{app("O")}));
    EXPECT_EQ(PinnedRules::adoptingOldNumberKeys(current, {{"e/first", "d/id:3"}}, {"e/first"}), current);
}
