/*
 * Checks how settings are read from whatever is stored under their keys: a usable value is taken,
 * a finite number is brought into range, and a value of the wrong kind gives the default. Tables
 * drive most of it: `rows` pairs a key and a stored value with the expected text, and `readers`
 * maps the same key to the accessor whose result is shown as that text. Later tests go through the
 * setters and compare what lands in the in-memory defaults with what is read back. Preferences
 * objects over one defaults object share its state, and observers hear writes made through other
 * objects too.
 */
#include "Settings/Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "Platform/Support/MemoryDefaults.h"
#include "Settings/ShortcutsListStore.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace PreferencesTestFile {

using Platform::MemoryDefaults;
using Platform::PlistValue;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// NaN is unequal to itself, so it serves as input here and never as an expected value.
const double notANumber = std::nan("");
// The ends of the integer range show that large values are clamped rather than wrapped: as a
// double, int64Max rounds up to 2^63, which int64_t cannot hold.
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

std::string text(bool b) {
    return b ? "true" : "false";
}
// std::to_string writes six decimals, so 48 arrives as 48.000000 and is cut at the point. A
// fraction would be cut as well; RangedSettersStoreTheValueTheReaderWouldGive compares the numbers
// themselves.
std::string text(double d) {
    std::string s = std::to_string(d);
    return s.substr(0, s.find('.'));
}
std::string text(const std::optional<KeyCombo>& c) {
    return c ? c->encoded() : "none";
}

using Reader = std::function<std::string(const Preferences&)>;

/// Every setting, by key, read through Preferences and shown as text.
const std::map<std::string, Reader>& readers() {
    using P = Preferences;
    // Built on the first call and shared after that. hidingMode and secondClick are read through
    // effective(), so the gathered settings are checked by the same rows. recentAppCount goes to
    // std::to_string directly because an integer would fit the bool and the double overload of
    // text equally well. The keys are the stored names, which can differ from the accessor's, as
    // leaveStripVisible and leaveStrip do.
    static const std::map<std::string, Reader> r{
        {"setupCompleted", [](const P& p) { return text(p.setupCompleted()); }},
        {"onboardingCompleted", [](const P& p) { return text(p.onboardingCompleted()); }},
        {"screenRecordingDeclined", [](const P& p) { return text(p.screenRecordingDeclined()); }},
        {"screenRecordingInitialCaptureDone",
         [](const P& p) { return text(p.screenRecordingInitialCaptureDone()); }},
        {"fadeUntilHovered", [](const P& p) { return text(p.fadeUntilHovered()); }},
        {"glassEffect", [](const P& p) { return text(p.glassEffect()); }},
        {"showRecentApps", [](const P& p) { return text(p.showRecentApps()); }},
        {"showMinimizedWindows", [](const P& p) { return text(p.showMinimizedWindows()); }},
        {"showNotificationBadges", [](const P& p) { return text(p.showNotificationBadges()); }},
        {"showBarOnDockDisplay", [](const P& p) { return text(p.showBarOnDockDisplay()); }},
        {"onlyRealWindows", [](const P& p) { return text(p.onlyRealWindows()); }},
        {"normalAppsOnly", [](const P& p) { return text(p.normalAppsOnly()); }},
        {"digitalClock", [](const P& p) { return text(p.digitalClock()); }},
        {"leaveStripVisible", [](const P& p) { return text(p.leaveStrip()); }},
        {"showDownloads", [](const P& p) { return text(p.showDownloads()); }},
        {"foldersPerDisplay", [](const P& p) { return text(p.foldersPerDisplay()); }},
        {"showTrash", [](const P& p) { return text(p.showTrash()); }},
        {"showShortcuts", [](const P& p) { return text(p.showShortcuts()); }},
        {"iconSize", [](const P& p) { return text(p.iconSize()); }},
        {"recentAppCount", [](const P& p) { return std::to_string(p.recentAppCount()); }},
        {"multiWindowClick", [](const P& p) { return std::string(rawValue(p.multiWindowClick())); }},
        {"hidingMode", [](const P& p) { return std::string(rawValue(p.effective().hidingMode)); }},
        {"secondClick", [](const P& p) { return std::string(rawValue(p.effective().secondClick)); }},
        {"toggleBarsShortcut", [](const P& p) { return text(p.toggleBarsShortcut()); }},
    };
    return r;
}

// Keys and defaults of the yes-or-no settings. The row builder, the reader test and the setter
// test all walk this map, so a setting added here also needs a reader and a setter in their
// tables.
const std::map<std::string, bool> booleanDefaults{
    {"setupCompleted", false},
    {"onboardingCompleted", false},
    {"screenRecordingDeclined", false},
    {"screenRecordingInitialCaptureDone", false},
    {"fadeUntilHovered", false},
    {"glassEffect", true},
    {"showRecentApps", true},
    {"showMinimizedWindows", false},
    {"showNotificationBadges", true},
    {"showBarOnDockDisplay", true},
    {"onlyRealWindows", true},
    {"normalAppsOnly", true},
    {"digitalClock", true},
    {"leaveStripVisible", true},
    {"showDownloads", false},
    {"foldersPerDisplay", false},
    {"showTrash", false},
    {"showShortcuts", false},
};

struct Row {
    std::string key;
    PlistValue stored; // absent: the key is not in the domain
    std::string want;
};

std::vector<Row> rows() {
    std::vector<Row> rows;
    // Boolean settings: a Bool or 0/1 is read, every other kind falls back to the default.
    for (const auto& [key, fallback] : booleanDefaults) {
        const std::string d = text(fallback);
        // The damaged values include lookalikes of both true and false, so whichever default a
        // setting has, one of them would flip it if it were accepted. The doubles 1.0 and 0.0 fall
        // back, while the integers 1 and 0 further down are read.
        for (const PlistValue& damaged :
             {PlistValue(), PlistValue("false"), PlistValue("true"), PlistValue("YES"), PlistValue(1.0),
              PlistValue(0.0), PlistValue(notANumber), PlistValue(inf), PlistValue(2), PlistValue(-1),
              PlistValue(int64Max), PlistValue(PlistValue::Array{true}), PlistValue(PlistValue::Dictionary{}),
              PlistValue(PlistValue::Data{{1}}), PlistValue(PlistValue::Date{0})})
            rows.push_back({key, damaged, d});
        // Both values are stored, so one of them differs from the default and cannot be mistaken
        // for the fallback.
        rows.push_back({key, true, "true"});
        rows.push_back({key, false, "false"});
        rows.push_back({key, 1, "true"});
        rows.push_back({key, 0, "false"});
    }
    // Icon sizes go to the nearest multiple of 4 and are kept within 32 to 64: 46 / 4 is 11.5,
    // which rounds to 12 and gives 48, while 41.9 / 4 is 10.475 and gives 40. Counts lose their
    // fraction and are kept within 3 to 15, so 7.9 gives 7. Huge finite numbers are clamped, but
    // NaN and the infinities give the default. Names match by exact spelling. 4294973696 is 2^32 +
    // 6400, which would pass for the valid 6400 if it were cut to 32 bits.
    const std::vector<Row> others{
        {"iconSize", PlistValue(), "48"},
        {"iconSize", 46, "48"}, // halves round away from zero
        {"iconSize", 34, "36"},
        {"iconSize", 33.9, "32"},
        {"iconSize", 42, "44"},
        {"iconSize", 41.9, "40"},
        {"iconSize", 50.0, "52"},
        {"iconSize", 70, "64"},
        {"iconSize", 10, "32"},
        {"iconSize", -5.5, "32"},
        {"iconSize", 32, "32"},
        {"iconSize", 64, "64"},
        {"iconSize", 63.9, "64"},
        {"iconSize", int64Max, "64"},
        {"iconSize", int64Min, "32"},
        {"iconSize", 1e308, "64"},
        {"iconSize", notANumber, "48"},
        {"iconSize", inf, "48"},
        {"iconSize", -inf, "48"},
        {"iconSize", "48", "48"},
        {"iconSize", "60", "48"},
        {"iconSize", true, "48"},
        {"iconSize", PlistValue::Array{60}, "48"},

        {"recentAppCount", PlistValue(), "8"},
        {"recentAppCount", 0, "3"},
        {"recentAppCount", 2, "3"},
        {"recentAppCount", 3, "3"},
        {"recentAppCount", 10, "10"},
        {"recentAppCount", 15, "15"},
        {"recentAppCount", 20, "15"},
        {"recentAppCount", 100, "15"},
        {"recentAppCount", -7, "3"},
        {"recentAppCount", 7.9, "7"},
        {"recentAppCount", int64Max, "15"},
        {"recentAppCount", int64Min, "3"},
        {"recentAppCount", 1e300, "15"},
        {"recentAppCount", -1e300, "3"},
        {"recentAppCount", notANumber, "8"},
        {"recentAppCount", inf, "8"},
        {"recentAppCount", -inf, "8"},
        {"recentAppCount", "5", "8"},
        {"recentAppCount", true, "8"},

        {"multiWindowClick", PlistValue(), "mostRecent"},
        {"multiWindowClick", "allWindows", "allWindows"},
        {"multiWindowClick", "nothing", "nothing"},
        {"multiWindowClick", "mostRecent", "mostRecent"},
        {"multiWindowClick", "AllWindows", "mostRecent"},
        {"multiWindowClick", "allWindows ", "mostRecent"},
        {"multiWindowClick", 1, "mostRecent"},

        {"hidingMode", PlistValue(), "off"},
        {"hidingMode", "autoHide", "autoHide"},
        {"hidingMode", "hideWhenCovered", "hideWhenCovered"},
        {"hidingMode", "off", "off"},
        {"hidingMode", "AutoHide", "off"},
        {"hidingMode", "sometimes", "off"},
        {"hidingMode", true, "off"},

        {"secondClick", PlistValue(), "sendBack"},
        {"secondClick", "minimize", "minimize"},
        {"secondClick", "nothing", "nothing"},
        {"secondClick", "sendBack", "sendBack"},
        {"secondClick", "Minimize", "sendBack"},
        {"secondClick", PlistValue::Array{"minimize"}, "sendBack"},

        {"toggleBarsShortcut", PlistValue(), "none"},
        {"toggleBarsShortcut", "17:6400", "17:6400"}, // Control-Option-Command-T
        {"toggleBarsShortcut", "49:6144", "49:6144"}, // Control-Option-Space
        {"toggleBarsShortcut", "12:256", "none"},     // Command-Q: the system's
        {"toggleBarsShortcut", "20:768", "none"},     // Shift-Command-3: the system's
        {"toggleBarsShortcut", "0:512", "none"},      // Shift-A: no modifier
        {"toggleBarsShortcut", "105:4096", "none"},   // Control-F13: unknown key
        {"toggleBarsShortcut", " 17:6400", "none"},
        {"toggleBarsShortcut", "17:6400:0", "none"},
        {"toggleBarsShortcut", "17:4294973696", "none"}, // 6400 past 32 bits
        {"toggleBarsShortcut", "garbage", "none"},
        {"toggleBarsShortcut", 17, "none"},
        {"toggleBarsShortcut", PlistValue::Array{17, 6400}, "none"},
    };
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

// Names the stored value in failure messages. A value that none of these accessors can give is
// shown as the number of its kind.
std::string describe(const PlistValue& v) {
    if (v.isAbsent()) return "absent";
    if (auto s = v.asString()) return "\"" + *s + "\"";
    if (auto b = v.asBool()) return *b ? "Bool true" : "Bool false";
    if (auto i = v.asInteger()) return "integer " + std::to_string(*i);
    if (auto d = v.asDouble()) return "double " + std::to_string(*d);
    return "kind " + std::to_string(static_cast<int>(v.kind()));
}

} // namespace

TEST(Preferences, EveryKeyReadsItsValueOrItsDefault) {
    // readers().at() below throws for an unknown key; this check names the key instead.
    for (const auto& [key, fallback] : booleanDefaults)
        ASSERT_TRUE(readers().count(key)) << key;
    for (const Row& r : rows()) {
        auto defaults = std::make_shared<MemoryDefaults>();
        // Unrelated damage elsewhere in the domain must not leak into this key.
        defaults->set("iconSizeX", notANumber);
        // An absent value is not stored at all, so these rows test a key that does not exist.
        if (!r.stored.isAbsent()) defaults->set(r.key, r.stored);
        const Preferences prefs(defaults);
        EXPECT_EQ(readers().at(r.key)(prefs), r.want) << r.key << " stored as " << describe(r.stored);
    }
}

TEST(Preferences, EmptyDomainGivesTheDefaults) {
    const Preferences prefs(std::make_shared<MemoryDefaults>());
    // The fields are given by position: hiding mode, fading, glass, shortcut, recent apps,
    // minimized windows, badges, second click. Several are neighbouring bools, so the compiler
    // would not notice two of them swapped.
    const EffectiveSettings want{HidingMode::off,      false, true, std::nullopt, true, false, true,
                                 SecondClick::sendBack};
    EXPECT_EQ(prefs.effective(), want);
    EXPECT_EQ(prefs.iconSize(), 48.0);
    EXPECT_EQ(prefs.recentAppCount(), 8);
    EXPECT_EQ(prefs.multiWindowClick(), MultiWindowClick::mostRecent);
}

TEST(Preferences, EffectiveGathersTheStoredSettings) {
    // Each of the eight values differs from its default, so a field that was not read would show.
    // glassEffect and showMinimizedWindows are stored as 0 and 1 to take the integer route as
    // well.
    auto defaults =
        std::make_shared<MemoryDefaults>("", PlistValue::Dictionary{{"hidingMode", "hideWhenCovered"},
                                                                    {"fadeUntilHovered", true},
                                                                    {"glassEffect", 0},
                                                                    {"toggleBarsShortcut", "17:6400"},
                                                                    {"showRecentApps", false},
                                                                    {"showMinimizedWindows", 1},
                                                                    {"showNotificationBadges", false},
                                                                    {"secondClick", "minimize"}});
    const Preferences prefs(defaults);
    const EffectiveSettings want{
        HidingMode::hideWhenCovered, true, false, KeyCombo{17, 6400}, false, true, false,
        SecondClick::minimize};
    EXPECT_EQ(prefs.effective(), want);
    // Read afresh each time: a change shows on the next read.
    defaults->set("hidingMode", "autoHide");
    EXPECT_EQ(prefs.effective().hidingMode, HidingMode::autoHide);
}

TEST(Preferences, TypedSettersWriteTheStoredForms) {
    auto defaults = std::make_shared<MemoryDefaults>();
    Preferences prefs(defaults);
    // 4096 for Control, 2048 for Option and 256 for Command add up to 6400.
    prefs.setToggleBarsShortcut(KeyCombo{17, KeyCombo::control | KeyCombo::option | KeyCombo::command});
    EXPECT_EQ(defaults->object("toggleBarsShortcut"), PlistValue("17:6400"));
    EXPECT_EQ(prefs.toggleBarsShortcut(), (KeyCombo{17, 6400}));
    // The text form is stored even for a combination that cannot be used; reading drops it.
    prefs.setToggleBarsShortcut(KeyCombo{12, KeyCombo::command});
    EXPECT_EQ(defaults->object("toggleBarsShortcut"), PlistValue("12:256"));
    EXPECT_EQ(prefs.toggleBarsShortcut(), std::nullopt);
    prefs.setToggleBarsShortcut(std::nullopt);
    // Setting nullopt removes the key; it does not store an empty value.
    EXPECT_TRUE(defaults->object("toggleBarsShortcut").isAbsent());

    prefs.setSetupResumeStep("permissions");
    EXPECT_EQ(defaults->object("setupResumeStep"), PlistValue("permissions"));
    prefs.setSetupResumeStep(std::nullopt);
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
}

TEST(Preferences, EveryBooleanSetterIsReadBackByItsReader) {
    using P = Preferences;
    const std::map<std::string, std::function<void(P&, bool)>> setters{
        {"setupCompleted", &P::setSetupCompleted},
        {"onboardingCompleted", &P::setOnboardingCompleted},
        {"screenRecordingDeclined", &P::setScreenRecordingDeclined},
        {"screenRecordingInitialCaptureDone", &P::setScreenRecordingInitialCaptureDone},
        {"fadeUntilHovered", &P::setFadeUntilHovered},
        {"glassEffect", &P::setGlassEffect},
        {"showRecentApps", &P::setShowRecentApps},
        {"showMinimizedWindows", &P::setShowMinimizedWindows},
        {"showNotificationBadges", &P::setShowNotificationBadges},
        {"showBarOnDockDisplay", &P::setShowBarOnDockDisplay},
        {"onlyRealWindows", &P::setOnlyRealWindows},
        {"normalAppsOnly", &P::setNormalAppsOnly},
        {"digitalClock", &P::setDigitalClock},
        {"leaveStripVisible", &P::setLeaveStrip},
        {"showDownloads", &P::setShowDownloads},
        {"foldersPerDisplay", &P::setFoldersPerDisplay},
        {"showTrash", &P::setShowTrash},
        {"showShortcuts", &P::setShowShortcuts},
    };
    // With equal sizes and the lookup of each key below, the two tables hold exactly the same
    // keys.
    ASSERT_EQ(setters.size(), booleanDefaults.size());
    for (const auto& [key, fallback] : booleanDefaults) {
        ASSERT_TRUE(setters.count(key)) << key;
        auto defaults = std::make_shared<MemoryDefaults>();
        Preferences prefs(defaults);
        // The value opposite to the default shows that the setter, not the fallback, was read.
        setters.at(key)(prefs, !fallback);
        // The raw value is compared too: a setter and a reader that shared a wrong key would still
        // agree with each other.
        EXPECT_EQ(defaults->object(key), PlistValue(!fallback)) << key;
        EXPECT_EQ(readers().at(key)(prefs), text(!fallback)) << key;
        // A fresh domain per setting makes a size of 1 mean that this setter wrote its own key and
        // no other.
        EXPECT_EQ(defaults->dictionaryRepresentation().size(), 1u) << key << ": one key written";
    }
    auto defaults = std::make_shared<MemoryDefaults>();
    Preferences prefs(defaults);
    // These two are in neither table, so they are checked by round trip. Writing true and then
    // false rules out a setter that does nothing, since a constant result would fail one of the
    // two.
    for (const bool on : {true, false}) {
        prefs.setBetaUpdates(on);
        EXPECT_EQ(prefs.betaUpdates(), on);
        prefs.setScreenRecordingRequestedBefore(on);
        EXPECT_EQ(prefs.screenRecordingRequestedBefore(), on);
    }
}

TEST(Preferences, RangedSettersStoreTheValueTheReaderWouldGive) {
    // One input goes to both setters, so a row shows how the same number is treated as a size and
    // as a count.
    struct Case {
        double given;
        PlistValue iconStored, countStored;
    };
    // Sizes are stored as doubles and counts as integers. 2.9 becomes 32 as a size; as a count it
    // loses its fraction to become 2 and is raised to 3. Infinity and NaN store the defaults, 48
    // and 8, rather than leaving the key alone.
    const Case cases[] = {
        {46, 48.0, int64_t(15)},    {33.9, 32.0, int64_t(15)}, {10, 32.0, int64_t(10)},
        {2.9, 32.0, int64_t(3)},    {70, 64.0, int64_t(15)},   {-5, 32.0, int64_t(3)},
        {1e308, 64.0, int64_t(15)}, {inf, 48.0, int64_t(8)},   {notANumber, 48.0, int64_t(8)},
    };
    for (const auto& c : cases) {
        auto defaults = std::make_shared<MemoryDefaults>();
        Preferences prefs(defaults);
        prefs.setIconSize(c.given);
        prefs.setRecentAppCount(c.given);
        EXPECT_EQ(defaults->object("iconSize"), c.iconStored) << c.given;
        EXPECT_EQ(defaults->object("recentAppCount"), c.countStored) << c.given;
        EXPECT_EQ(PlistValue(prefs.iconSize()), c.iconStored) << c.given;
        EXPECT_EQ(PlistValue(int64_t(prefs.recentAppCount())), c.countStored) << c.given;
    }
}

TEST(Preferences, ChoiceSettersStoreTheRawNames) {
    auto defaults = std::make_shared<MemoryDefaults>();
    Preferences prefs(defaults);
    // The operating mode has no default, unlike the other choices: nullopt tells not chosen yet
    // from a choice.
    EXPECT_EQ(prefs.operatingMode(), std::nullopt) << "nothing chosen yet";
    prefs.setHidingMode(HidingMode::hideWhenCovered);
    prefs.setSecondClick(SecondClick::minimize);
    prefs.setMultiWindowClick(MultiWindowClick::allWindows);
    prefs.setOperatingMode(OperatingMode::strict);
    // The name is taken from rawValue so that the check follows the enum; the literal hiding mode
    // names are checked in rows().
    EXPECT_EQ(defaults->object("hidingMode"), PlistValue(std::string(rawValue(HidingMode::hideWhenCovered))));
    EXPECT_EQ(prefs.hidingMode(), HidingMode::hideWhenCovered);
    EXPECT_EQ(prefs.secondClick(), SecondClick::minimize);
    EXPECT_EQ(prefs.multiWindowClick(), MultiWindowClick::allWindows);
    EXPECT_EQ(prefs.operatingMode(), OperatingMode::strict);
    EXPECT_EQ(defaults->object("operatingMode"), PlistValue(std::string(rawValue(OperatingMode::strict))));
}

TEST(Preferences, EveryWayOfWritingASettingIsHeardOnce) {
    auto defaults = std::make_shared<MemoryDefaults>();
    Preferences prefs(defaults);
    // Declared before the token, so the vector outlives the observation that writes to it by
    // reference.
    std::vector<std::string> shortcutReads;
    auto token = prefs.observe(Preferences::Keys::toggleBarsShortcut, [&] {
        // The handler reads the typed value, which already holds the change.
        shortcutReads.push_back(text(prefs.toggleBarsShortcut()));
    });
    std::vector<std::string> anyKey;
    auto all = prefs.observeAll([&](const std::string& key) { anyKey.push_back(key); });

    prefs.setToggleBarsShortcut(KeyCombo{17, 6400});           // typed setter
    defaults->set("toggleBarsShortcut", "18:6400");            // raw write
    // A temporary object over the same defaults: the observer on prefs hears it, so notices do not
    // depend on which object wrote.
    Preferences(defaults).setToggleBarsShortcut(std::nullopt); // another reader of the same domain
    Platform::NotificationCenter center;
    ShortcutsListStore(defaults, center).set({ShortcutEntry::builtin("lock")}); // a store
    // Heard by observeAll and not by the shortcut observer, which watches one key.
    defaults->set("iconSize", 56);

    // Exact lists catch a write that is reported twice as well as one that goes unheard.
    EXPECT_EQ(shortcutReads, (std::vector<std::string>{"17:6400", "18:6400", "none"}));
    EXPECT_EQ(anyKey, (std::vector<std::string>{"toggleBarsShortcut", "toggleBarsShortcut",
                                                "toggleBarsShortcut", "shortcutEntries", "iconSize"}));
}

} // namespace PreferencesTestFile
