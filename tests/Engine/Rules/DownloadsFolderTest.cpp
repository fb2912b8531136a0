/*
 * Checks that folder entries come back newest first, with ties settled by natural name order, and
 * that an index fed with changed names gives the same answer as a fresh listing. Random rounds
 * compare the code with a slower reference: sortedWhole for plain entry lists, a new listing for
 * the index. Tables and small folders then pin down the edge cases: missing or NaN dates, odd
 * limits, hidden files and unreadable folders. Simulated folders run on a virtual clock, while
 * tests on a real folder set the modification times themselves. Some tests change the default
 * locale, which the whole process shares.
 */
#include "Engine/Rules/DownloadsFolder.h"

#include "Platform/Clock.h"
#include "Platform/Doubles/VirtualClock.h"
#include "Platform/Posix/PosixFileSystem.h"
#include "Platform/Sim/SimFileSystem.h"
#include "Platform/SystemLocations.h"
#include "TestSupport.h"

#include <QCollator>
#include <QLocale>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <random>

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace DownloadsFolderTestFile {

using DownloadsFolder::Entry;
namespace fs = std::filesystem;

namespace {

// Whole seconds, so the cast in setModified drops nothing and the tests can compare dates exactly.
constexpr double T = 1798761600.0; // 2027-01-01

// Sets access and modification time together, on a link itself rather than on what it points to. A
// failed ASSERT returns from this helper alone: the failure is recorded, but the calling test runs
// on.
void setModified(const fs::path& p, double seconds) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// The date has to be set after the writing, because writing a file moves its modification time to
// the present.
fs::path make(const fs::path& dir, const std::string& name, double modified) {
    TestSupport::writeFile(dir / name, name);
    setModified(dir / name, modified);
    return dir / name;
}

// Drops the folder part, so two files of the same name in different folders look alike here; paths
// keeps them apart.
std::vector<std::string> names(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(fs::path(e.path).filename().string());
    return out;
}

// Builds an entry in memory alone; no file of that path has to exist.
Entry entry(const std::string& name, std::optional<double> added, std::optional<double> modified) {
    return Entry{"/f/" + name, added, modified};
}

// A successful statx call does not mean that a birth time exists: the file system says in stx_mask
// which fields it filled, so that bit is tested as well.
std::optional<double> birthTime(const fs::path& p) {
    struct statx sx {};
    if (statx(AT_FDCWD, p.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    // A double of this size resolves about 0.24 microseconds, so two births closer together than
    // that can give the same value.
    return static_cast<double>(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec / 1e9;
}

// The order the lists promise, by its definition: every entry collated, one stable sort.
std::vector<std::string> sortedWhole(const std::vector<Entry>& in, int limit) {
    // The language is named outright so that the reference order does not follow the default
    // locale. Numeric mode puts file2 before file10.
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Entry> all = in;
    // NaN compares false with everything, so it would seem equal to all dates at once and break
    // the ordering that stable_sort requires. Mapping it to distantPast gives it one fixed place
    // at the old end.
    const auto date = [](const Entry& e) {
        return std::isnan(e.date()) ? DownloadsFolder::distantPast : e.date();
    };
    // Later dates come first, then collated names, then raw bytes for names the collator calls
    // equal, such as "File1" and "file1". Entries equal in all three keep their input order, which
    // is why the sort must be stable.
    std::stable_sort(all.begin(), all.end(), [&](const Entry& a, const Entry& b) {
        if (date(a) != date(b)) return date(a) > date(b);
        const std::string an = fs::path(a.path).filename().string(),
                          bn = fs::path(b.path).filename().string();
        const int c = collator.compare(QString::fromStdString(an), QString::fromStdString(bn));
        return c != 0 ? c < 0 : an < bn;
    });
    // Must come before the cast below: a negative limit turned into size_t would be huge and let
    // all entries through.
    if (limit < 1) return {};
    all.resize(std::min(all.size(), static_cast<size_t>(limit)));
    std::vector<std::string> out;
    for (const auto& e : all)
        out.push_back(e.path);
    return out;
}

// Whole paths show whether entries with equal name and date, but from different folders, kept
// their order.
std::vector<std::string> paths(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.path);
    return out;
}

// Names and dates that collide often: few dates, names that differ in case or only in their number.
std::string randomName(std::mt19937& rng) {
    // The 8 below must match the number of stems. With 40 numbers and two endings there are 640
    // possible names, few enough for repeats among a few hundred draws.
    static const char* stems[] = {"file", "File", "report", "Report", "a", "B", "b", "photo"};
    return std::string(stems[rng() % 8]) + std::to_string(rng() % 40) + (rng() % 2 ? ".txt" : "");
}

// One draw in six is NaN and one in six is distantPast, which must tie with each other; the rest
// fall on twelve whole seconds from T on.
double randomDate(std::mt19937& rng) {
    switch (rng() % 6) {
    case 0:
        return NAN;
    case 1:
        return DownloadsFolder::distantPast;
    default:
        return T + static_cast<double>(rng() % 12);
    }
}

} // namespace

TEST(DownloadsFolder, NewestKeepsTheOrderOfAWholeSortWithManyTies) {
    QLocale::setDefault(QLocale(QLocale::English));
    // The fixed seed repeats the same rounds on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(38);
    for (int round = 0; round < 300; ++round) {
        std::vector<Entry> in;
        // Between 0 and 119 entries, so empty input occurs and the limit of 200 is above the count
        // in all rounds.
        const int count = static_cast<int>(rng() % 120);
        for (int i = 0; i < count; ++i) {
            // Drawn even when the entry ends up without an added date. That date is missing in
            // about a third of the entries and the modified date in about a quarter, so some have
            // neither.
            const double d = randomDate(rng);
            // Paths in different folders may share a name: equal names keep their order.
            in.push_back(Entry{"/f" + std::to_string(rng() % 2) + "/" + randomName(rng),
                               rng() % 3 ? std::optional<double>(d) : std::nullopt,
                               rng() % 4 ? std::optional<double>(randomDate(rng)) : std::nullopt});
        }
        for (int limit : {0, 1, 2, 5, 20, 200})
            ASSERT_EQ(paths(DownloadsFolder::newest(in, limit)), sortedWhole(in, limit))
                << "round " << round << ", limit " << limit;
    }
}

TEST(DownloadsFolderIndex, AnswersAsAFreshListingThroughAddsGrowthMovesAndRemovals) {
    QLocale::setDefault(QLocale(QLocale::English));
    Platform::VirtualClock clock;
    Platform::SimFileSystem sim(clock);
    std::mt19937 rng(5);
    sim.addFolder("/d");
    for (int i = 0; i < 200; ++i)
        sim.addFile("/d/" + randomName(rng), T + static_cast<double>(rng() % 12), T);
    // Dated later than the T + 11 the other files reach at most, so it would take the first place
    // if it were let in.
    sim.addFile("/d/.hidden", T + 100);
    DownloadsFolder::Index index;
    ASSERT_TRUE(index.readAll(sim, "/d"));
    for (int step = 0; step < 200; ++step) {
        std::vector<std::string> changed;
        // Zero to three changes per step; with zero, update gets an empty list and must leave the
        // answers as they were.
        for (int k = 0, n = static_cast<int>(rng() % 4); k < n; ++k) {
            const std::string name = randomName(rng);
            const std::string path = "/d/" + name;
            // The drawn name may or may not exist, so removing, growing and moving also hit absent
            // files, and adding also hits paths already taken.
            switch (rng() % 5) {
            case 0:
                sim.remove(path);
                break;
            case 1:
                sim.growFile(path);
                break;
            case 2: {
                const std::string to = "/d/" + randomName(rng);
                // A move touches two names. The new one, with the three characters of "/d/" cut
                // off, is reported only if the move took place; the old one is reported below in
                // any case.
                if (sim.move(path, to)) changed.push_back(to.substr(3));
                break;
            }
            default:
                sim.addFile(path, T + static_cast<double>(rng() % 12), T);
            }
            // Reported even if nothing happened to it, so update must cope with names that are
            // absent, unchanged or listed twice.
            changed.push_back(name);
        }
        // In about half the steps no time passes, so the index must pick up changes without the
        // clock having moved.
        clock.advance(rng() % 2 ? 0.0 : 1.0);
        index.update(sim, "/d", changed);
        for (int limit : {1, 3, 20}) {
            const auto fresh = DownloadsFolder::list(sim, "/d", limit);
            ASSERT_TRUE(fresh.has_value());
            ASSERT_EQ(index.newest(limit), *fresh) << "step " << step << ", limit " << limit;
        }
    }
    // The limit lies far above the 640 possible names, so the fresh listing is complete and its
    // size is the true number of entries.
    EXPECT_EQ(index.size(), DownloadsFolder::list(sim, "/d", 100000)->size());
}

TEST(DownloadsFolderIndex, AnUpdateLooksAtTheNamedEntriesAlone) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem sim(clock);
    // Each file is one second older than the one before, which makes old0 the newest.
    for (int i = 0; i < 1000; ++i)
        sim.addFile("/d/old" + std::to_string(i), T - i);
    DownloadsFolder::Index index;
    ASSERT_TRUE(index.readAll(sim, "/d"));
    // Read after readAll, so that the first full reading does not count towards the update.
    const int listings = sim.listingCount(), looks = sim.entryLookCount();
    sim.addFile("/d/new", T + 5);
    sim.remove("/d/old0");
    sim.growFile("/d/old1");
    index.update(sim, "/d", {"new", "old0", "old1", ".hidden", "../escape"});
    EXPECT_EQ(sim.listingCount(), listings) << "an update lists nothing";
    // Five names given, five looks made, in a folder of a thousand: the cost follows the names and
    // not the size of the folder.
    EXPECT_EQ(sim.entryLookCount() - looks, 5);
    EXPECT_EQ(names(index.newest(3)), (std::vector<std::string>{"new", "old1", "old2"}));
    // One file came and one went, so 1000 remains; the hidden name and the one leading out of the
    // folder added nothing.
    EXPECT_EQ(index.size(), 1000u);

    // A failed reading empties the index instead of leaving the earlier entries to be shown as if
    // current.
    sim.setAccessDenied("/d", true);
    EXPECT_FALSE(index.readAll(sim, "/d"));
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(index.newest(20).empty());
}

TEST(DownloadsFolder, DateFallsBackFromAddedToModifiedToDistantPast) {
    EXPECT_EQ(entry("a", 5.0, 9.0).date(), 5.0);
    EXPECT_EQ(entry("a", std::nullopt, 9.0).date(), 9.0);
    EXPECT_EQ(entry("a", std::nullopt, std::nullopt).date(), DownloadsFolder::distantPast);
    // In seconds from 1970 this lies more than 1,960 years back, so ordinary file dates sort ahead
    // of entries without one.
    EXPECT_LT(DownloadsFolder::distantPast, -6.2e10);
}

TEST(DownloadsFolder, NewestOrdersByDateThenNaturalNameOrder) {
    struct Row {
        const char* name;
        std::vector<Entry> in;
        int limit;
        std::vector<std::string> want;
    };
    // In the first row "mid" has the latest modified date, T + 50, but its added date T - 200
    // counts and puts it second. A date of 0.0 is a real date and ranks above a missing one.
    const Row rows[] = {
        {"newest added first",
         {entry("old", T - 300, T), entry("new", T - 100, T - 900), entry("mid", T - 200, T + 50)},
         10,
         {"new", "mid", "old"}},
        {"no added date: modified date counts",
         {entry("added", T - 100, std::nullopt), entry("modOnly", std::nullopt, T - 50)},
         10,
         {"modOnly", "added"}},
        {"equal dates: numbers by value",
         {entry("file10", T, T), entry("file2", T, T), entry("file1", T, T)},
         10,
         {"file1", "file2", "file10"}},
        {"equal dates: case does not decide",
         {entry("beta", T, T), entry("Alpha", T, T), entry("alpha2", T, T)},
         10,
         {"Alpha", "alpha2", "beta"}},
        {"names alike but for case: by their bytes, wherever the folder lists them",
         {entry("report", T, T), entry("Report", T, T), entry("REPORT", T, T)},
         10,
         {"REPORT", "Report", "report"}},
        {"no dates at all sort last, by name",
         {entry("z-undated", std::nullopt, std::nullopt), entry("a-undated", std::nullopt, std::nullopt),
          entry("dated", 0.0, 0.0)},
         10,
         {"dated", "a-undated", "z-undated"}},
        {"equal name and date keep their order",
         {Entry{"/one/same", T, T}, Entry{"/two/same", T, T}},
         10,
         {"same", "same"}},
        {"limit cuts after sorting",
         {entry("a", T - 3, T), entry("b", T - 1, T), entry("c", T - 2, T)},
         2,
         {"b", "c"}},
        {"limit zero", {entry("a", T, T)}, 0, {}},
        {"negative limit", {entry("a", T, T)}, -5, {}},
        {"limit above count", {entry("a", T, T)}, 1000, {"a"}},
        {"nothing in", {}, 3, {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(names(DownloadsFolder::newest(r.in, r.limit)), r.want) << r.name;

    // The table compares names, and "same" twice would pass in either order; the path shows which
    // entry came first.
    const auto same = DownloadsFolder::newest({Entry{"/one/same", T, T}, Entry{"/two/same", T, T}}, 5);
    EXPECT_EQ(same[0].path, "/one/same");
}

TEST(DownloadsFolder, NotANumberDateSortsAsOldestWithoutBreakingTheOrder) {
    std::vector<Entry> in;
    // Every third entry from f0 on gets NaN, f39 among them, so the newest real date is T + 38 and
    // f38 must lead.
    for (int i = 0; i < 40; ++i)
        in.push_back(entry("f" + std::to_string(i), i % 3 ? T + i : NAN, T));
    const auto out = DownloadsFolder::newest(in, 100);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(names(out).front(), "f38");
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        // EXPECT_GE fails whenever NaN is involved, so NaN is mapped to the value it is meant to
        // sort as.
        const auto date = [](const Entry& e) {
            return std::isnan(e.date()) ? DownloadsFolder::distantPast : e.date();
        };
        EXPECT_GE(date(out[i]), date(out[i + 1])) << i;
    }
}

TEST(DownloadsFolder, ListsARealFolderByModificationTimeThenName) {
    TestSupport::TempDir dir;
    make(dir.path(), "a.txt", T - 100);
    make(dir.path(), "b.txt", T - 10);
    make(dir.path(), "file10", T - 50);
    make(dir.path(), "file2", T - 50);
    // The two hidden files carry the latest dates of all, so either would show up at the top if it
    // were listed.
    make(dir.path(), ".DS_Store", T);
    make(dir.path(), ".hidden", T + 10);
    fs::create_directory(dir / "Project");
    // Creating something inside a folder changes its modification time, so the folder stays empty
    // after this call.
    setModified(dir / "Project", T - 20);
    fs::create_directory(dir / "Tool.app");
    setModified(dir / "Tool.app", T - 70);

    // With birth times switched off, the added date equals the modification time, which a test can
    // set freely; birth times it cannot.
    const Platform::PosixFileSystem noBirthTimes(false);
    const auto all = DownloadsFolder::list(noBirthTimes, dir.path().string(), 20);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(names(*all),
              (std::vector<std::string>{"b.txt", "Project", "file2", "file10", "Tool.app", "a.txt"}));
    EXPECT_EQ(all->front().path, (dir / "b.txt").string());
    EXPECT_EQ(all->front().modified, T - 10);
    EXPECT_EQ(all->front().added, T - 10);

    const auto two = DownloadsFolder::list(noBirthTimes, dir.path().string(), 2);
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(names(*two), (std::vector<std::string>{"b.txt", "Project"}));
    // A limit of zero still gives a list, an empty one; nullopt is kept for folders that cannot be
    // read.
    const auto none = DownloadsFolder::list(noBirthTimes, dir.path().string(), 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(DownloadsFolder, ListsByBirthTimeWhereTheFileSystemRecordsIt) {
    TestSupport::TempDir dir;
    if (!birthTime(dir.path())) GTEST_SKIP() << "this file system records no birth time";
    // Created oldest to newest, each in a later timestamp tick than the one before; modification
    // times run the other way, so only the birth times can give this order.
    const std::vector<std::string> created = {"first", "second", "third"};
    std::optional<double> previous;
    for (size_t i = 0; i < created.size(); ++i) {
        const fs::path p = dir / created[i];
        // The loop has no condition of its own: it ends once the file is born later than the one
        // before, or when the attempts run out. The first file has nothing to beat and passes at
        // once.
        for (int attempt = 0;; ++attempt) {
            TestSupport::writeFile(p, "x");
            if (!previous || *birthTime(p) > *previous) break;
            // Writing to an existing file keeps its birth time, so it has to be removed before
            // another try can get a later one.
            fs::remove(p);
            ASSERT_LT(attempt, 1000000) << "the clock of the file system does not advance";
        }
        previous = birthTime(p);
    }
    // Set after all files are written. By these times "first" would lead, while by birth "third"
    // does, so the result tells which date was used.
    setModified(dir / "first", T + 30);
    setModified(dir / "second", T + 20);
    setModified(dir / "third", T + 10);

    const auto listed = DownloadsFolder::list(Platform::PosixFileSystem::shared(), dir.path().string(), 10);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(names(*listed), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(listed->front().added, birthTime(dir / "third"));
    EXPECT_EQ(listed->front().modified, T + 10);
}

TEST(DownloadsFolder, UnreadableFoldersGiveNothingAndEmptyOnesAnEmptyList) {
    TestSupport::TempDir dir;
    // This variable shares its name with the namespace alias. Before "::" the compiler looks for
    // namespaces and types only, so fs::create_directory below still means the alias.
    const auto& fs = Platform::PosixFileSystem::shared();
    EXPECT_EQ(DownloadsFolder::list(fs, (dir / "missing").string(), 20), std::nullopt);
    TestSupport::writeFile(dir / "plain.txt", "x");
    EXPECT_EQ(DownloadsFolder::list(fs, (dir / "plain.txt").string(), 20), std::nullopt);
    EXPECT_EQ(DownloadsFolder::list(fs, "", 20), std::nullopt);

    // A folder holding nothing but a hidden file is readable, so it gives an empty list and not
    // nullopt.
    fs::create_directory(dir / "empty");
    TestSupport::writeFile(dir / "empty/.DS_Store", "");
    const auto empty = DownloadsFolder::list(fs, (dir / "empty").string(), 20);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    if (geteuid() != 0) { // root reads any folder
        fs::create_directory(dir / "locked");
        TestSupport::writeFile(dir / "locked/secret", "x");
        fs::permissions(dir / "locked", fs::perms::none);
        EXPECT_EQ(DownloadsFolder::list(fs, (dir / "locked").string(), 20), std::nullopt);
        // Without these rights an ordinary user could not delete the file inside. The check above
        // is an EXPECT, so this line is reached even when it fails.
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
}

TEST(DownloadsFolder, PrivacyPaneComesFromThePlatformTable) {
    EXPECT_EQ(DownloadsFolder::privacySettingsURL(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders");
    // Equal addresses show that both calls return a reference to one stored string and not to
    // fresh copies.
    EXPECT_EQ(&DownloadsFolder::privacySettingsURL(), &DownloadsFolder::privacySettingsURL());
}

TEST(DownloadsFolder, EntriesWithoutReadableDatesComeLast) {
    Platform::VirtualClock clock;
    Platform::SimFileSystem sim(clock);
    // Added in the order b, a, so the expected a before b must come from the names and not from
    // the order of adding.
    sim.addFile("/d/undated-b");
    sim.addFile("/d/undated-a");
    sim.addFile("/d/old", T - 1000, T - 1000);
    sim.setDatesUnreadable("/d/undated-b", true);
    sim.setDatesUnreadable("/d/undated-a", true);
    const auto listed = DownloadsFolder::list(sim, "/d", 20);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(names(*listed), (std::vector<std::string>{"old", "undated-a", "undated-b"}));
    EXPECT_EQ(listed->back().date(), DownloadsFolder::distantPast);

    sim.setAccessDenied("/d", true);
    EXPECT_EQ(DownloadsFolder::list(sim, "/d", 20), std::nullopt);
}

TEST(DownloadsFolder, NaturalNameOrderHoldsInEveryLocale) {
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(locale);
        // Comparing bytes would put File2 first because of its capital; the expected order needs
        // case ignored and numbers read by value, whatever the default locale is.
        const auto out =
            DownloadsFolder::newest({entry("file10", T, T), entry("File2", T, T), entry("file1", T, T)}, 5);
        EXPECT_EQ(names(out), (std::vector<std::string>{"file1", "File2", "file10"}))
            << locale.name().toStdString();
    }
    // The default locale belongs to the whole process, so tests that run later would otherwise
    // inherit the Japanese one.
    QLocale::setDefault(before);
}

} // namespace DownloadsFolderTestFile
