#include "Platform/Posix/FileDefaults.h"
#include "Platform/Posix/FileDefaultsProvider.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Doubles/ManualRunLoop.h"
#include "Platform/Qt/QtRunLoop.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/Support/PlistJson.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace FileDefaultsTestFile {

using namespace Platform;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

/// A string value under "big" whose domain, alone, encodes to exactly `bytes` in `layout`.
PlistValue::Dictionary domainOfSize(std::size_t bytes,
                                    PlistJson::Layout layout = PlistJson::Layout::indented) {
    const std::size_t frame = PlistJson::encodeDomain({{"big", ""}}, layout).size();
    return {{"big", std::string(bytes - frame, 'a')}};
}

mode_t modeOf(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(FileDefaults, EveryKindSurvivesWriteCloseAndReopen) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    const PlistValue::Dictionary values{
        {"bool", true},
        {"int", std::numeric_limits<int64_t>::min()},
        {"double", 1.0},
        {"inf", -std::numeric_limits<double>::infinity()},
        {"string", "Downloads ✓"},
        {"data", PlistValue::Data{{0, 1, 2, 255}}},
        {"date", PlistValue::Date{1702700000.5}},
        {"array", PlistValue::Array{PlistValue::Array{1}, "two", 3.0}},
        {"dict", PlistValue::Dictionary{{"$plist", "date"}, {"value", 3}}},
    };
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("", file, loop);
        for (const auto& [k, v] : values)
            d.set(k, v);
        d.set("nan", std::nan(""));
        d.set("removed", 1);
        d.remove("removed");
    }
    FileDefaults reopened("", file, loop);
    auto back = reopened.dictionaryRepresentation();
    ASSERT_TRUE(back.count("nan"));
    EXPECT_TRUE(std::isnan(*back.at("nan").asDouble()));
    back.erase("nan");
    EXPECT_EQ(back, values);
    EXPECT_EQ(reopened.object("double").kind(), PlistValue::Kind::real);
    // Only the domain's file is left: no temporary files behind.
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path>{"com.tavrelin.app.json"});
}

TEST(FileDefaults, DamagedFileIsMovedAsideAndDomainStartsEmpty) {
    for (const char* garbage : {"{\"iconSize\": 48,", "[1, 2, 3]", "\x01\x02 binary"}) {
        TempDir dir;
        const auto file = dir / "com.tavrelin.app.json";
        TestSupport::writeFile(file, garbage);
        TestSupport::LogCapture log;
        VirtualClock clock;
        ManualRunLoop loop(clock);
        FileDefaults d("", file, loop);
        EXPECT_TRUE(d.dictionaryRepresentation().empty()) << garbage;
        EXPECT_TRUE(log.contains("damaged")) << garbage;
        EXPECT_FALSE(fs::exists(file)) << garbage;
        auto names = filesIn(dir.path());
        ASSERT_EQ(names.size(), 1u) << garbage;
        EXPECT_EQ(names[0].string().rfind("com.tavrelin.app.json.damaged-", 0), 0u) << names[0];
        EXPECT_EQ(TestSupport::readFile(dir / names[0].string()), garbage);

        d.set("iconSize", 48);
        loop.runPending();
        EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("iconSize"), PlistValue(48));
        EXPECT_EQ(TestSupport::readFile(dir / names[0].string()), garbage) << "the damaged copy is kept";
    }
}

TEST(FileDefaults, ADamagedFileGivesWayToTheLastGoodGeneration) {
    const std::string good = PlistJson::encodeDomain(PlistValue::Dictionary{
        {"setupCompleted", true},
        {"iconSize", 56},
        {"hidingMode", "autoHide"},
        {"pinnedAppsByBar",
         PlistValue::Dictionary{{"SIM-DISPLAY-1/first", PlistValue::Array{PlistValue::Dictionary{
                                                            {"bundleID", "com.example.Mail"},
                                                            {"path", "/Applications/Mail.app"}}}}}},
        {"barFolders", PlistValue::Array{PlistValue::Dictionary{{"path", "/home/u/Documents"}}}},
    });
    struct Row {
        const char* name;
        std::string damaged;
        const char* place;
    };
    std::string nul = good;
    nul[good.find("autoHide")] = '\0';
    std::string notUtf8 = good;
    notUtf8[good.find("autoHide") + 2] = '\xff';
    const Row rows[] = {
        {"cut short", good.substr(0, good.size() / 2), "line "},
        {"garbage after the end", good + "}}x", "line "},
        {"a NUL byte", nul, "line "},
        {"a byte that is not UTF-8", notUtf8, "line "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        const auto file = dir / "com.tavrelin.app.json";
        TestSupport::writeFile(file, good);
        VirtualClock clock;
        ManualRunLoop loop(clock);
        PlistValue::Dictionary read;
        {
            // A start that reads the file keeps it as the last good generation.
            FileDefaults d("", file, loop);
            read = d.dictionaryRepresentation();
            loop.runPending();
        }
        ASSERT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), good);

        TestSupport::writeFile(file, r.damaged);
        PlistJson::Damage damage;
        ASSERT_FALSE(PlistJson::decodeDomainReport(r.damaged, &damage));
        TestSupport::LogCapture log;
        FileDefaults d("", file, loop);
        EXPECT_EQ(d.dictionaryRepresentation(), read);
        const std::string place =
            "line " + std::to_string(damage.line) + ", column " + std::to_string(damage.column);
        EXPECT_TRUE(log.contains(file.string() + " is damaged at " + place)) << place;
        EXPECT_TRUE(
            log.contains("loaded the last good generation " + FileDefaults::generationFile(file).string()));
        const auto recovery = d.recovery();
        ASSERT_TRUE(recovery.has_value());
        EXPECT_EQ(recovery->line, damage.line);
        EXPECT_EQ(recovery->column, damage.column);
        EXPECT_EQ(recovery->generation.rfind(FileDefaults::generationFile(file).string(), 0), 0u);
        // The damaged file is kept byte for byte; the restored settings are the file again.
        EXPECT_EQ(TestSupport::readFile(recovery->setAside), r.damaged);
        loop.runPending();
        EXPECT_EQ(FileDefaults::openReadOnly("", file)->dictionaryRepresentation(), read);
        EXPECT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), good);
    }
}

TEST(FileDefaults, AGoodStartKeepsItsGenerationAndWritesItOnlyWhenItChanged) {
    TempDir dir;
    const auto file = dir / "d.json";
    TestSupport::writeFile(file, R"({"a": 1})");
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("d", file, loop);
        // Kept before the first save replaces the file it was read from.
        loop.holdBackground(true);
        d.set("a", 2);
        d.flush();
        EXPECT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), R"({"a": 1})");
        loop.holdBackground(false);
        loop.runPending();
    }
    const auto stamp = fs::last_write_time(FileDefaults::generationFile(file));
    fs::last_write_time(FileDefaults::generationFile(file), stamp - std::chrono::hours(1));
    {
        // This start read {"a": 2}: the generation follows it.
        FileDefaults d("d", file, loop);
        loop.runPending();
    }
    EXPECT_EQ(FileDefaults::openReadOnly("g", FileDefaults::generationFile(file))->object("a"),
              PlistValue(2));
    const auto kept = fs::last_write_time(FileDefaults::generationFile(file));
    {
        FileDefaults d("d", file, loop);
        loop.runPending();
    }
    EXPECT_EQ(fs::last_write_time(FileDefaults::generationFile(file)), kept)
        << "the same text is not written again";
    // A file that is gone is no damage; the generation beside it is still the person's settings.
    fs::remove(file);
    FileDefaults fresh("d", file, loop);
    EXPECT_EQ(fresh.object("a"), PlistValue(2));
    EXPECT_FALSE(fresh.recovery().has_value());
}

TEST(FileDefaults, ALinkedFileStaysALink) {
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative link" : "absolute link");
        TempDir dir;
        const auto dotfiles = dir / "dotfiles";
        fs::create_directories(dotfiles);
        fs::create_directories(dir / "config");
        const auto target = dotfiles / "tavrelin.json";
        TestSupport::writeFile(target, R"({"iconSize": 40})");
        const auto file = dir / "config" / "com.tavrelin.app.json";
        fs::create_symlink(relative ? fs::path("../dotfiles/tavrelin.json") : target, file);
        VirtualClock clock;
        ManualRunLoop loop(clock);
        {
            FileDefaults d("", file, loop);
            EXPECT_EQ(d.object("iconSize"), PlistValue(40));
            d.set("iconSize", 60);
            loop.runPending();
        }
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(FileDefaults::openReadOnly("", target)->object("iconSize"), PlistValue(60));
        // Damage behind the link is set aside there; the restored settings (those of the file last
        // read without damage) go through the link.
        TestSupport::writeFile(target, "{\"iconSize\": 6");
        {
            FileDefaults d("", file, loop);
            EXPECT_EQ(d.object("iconSize"), PlistValue(40));
            ASSERT_TRUE(d.recovery().has_value());
            EXPECT_EQ(fs::path(d.recovery()->setAside).parent_path(), dotfiles);
            loop.runPending();
        }
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(FileDefaults::openReadOnly("", target)->object("iconSize"), PlistValue(40));
        for (const auto& e : fs::directory_iterator(dotfiles))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST(FileDefaults, ValuesItDoesNotUnderstandSurviveASave) {
    TempDir dir;
    const auto file = dir / "d.json";
    const std::string unknown = R"({"$plist": "data", "value": "not base64!"})";
    TestSupport::writeFile(file, std::string(R"({"a": null, "big": 18446744073709551617, "odd": )") +
                                     unknown + R"(, "iconSize": 40})");
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("d", file, loop);
        EXPECT_TRUE(d.object("big").asForeign());
        d.set("iconSize", 44);
        loop.runPending();
    }
    std::string text = TestSupport::readFile(file);
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_NE(text.find(R"("a":null)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("big":18446744073709551617)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("odd":{"$plist":"data","value":"notbase64!"})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("iconSize":44)"), std::string::npos) << text;
}

TEST(FileDefaults, DeepNestingIsDroppedWithoutLosingTheFileAndSavesStaySmall) {
    for (const int levels : {10000, 100000}) {
        SCOPED_TRACE(levels);
        TempDir dir;
        const auto file = dir / "d.json";
        std::string deep;
        for (int i = 0; i < levels; ++i)
            deep += i % 2 ? "[" : R"({"k":)";
        deep += "0";
        for (int i = levels - 1; i >= 0; --i)
            deep += i % 2 ? "]" : "}";
        const std::string text = R"({"setupCompleted": true, "deep": )" + deep + R"(, "iconSize": 40})";
        TestSupport::writeFile(file, text);
        VirtualClock clock;
        ManualRunLoop loop(clock);
        TestSupport::LogCapture log;
        {
            FileDefaults d("d", file, loop);
            EXPECT_EQ(d.object("setupCompleted"), PlistValue(true));
            EXPECT_EQ(d.object("iconSize"), PlistValue(40));
            EXPECT_FALSE(d.recovery().has_value()) << "a readable file is not set aside";
            EXPECT_TRUE(log.contains("dropped 1 damaged values nested deeper than 128 levels"));
            d.set("iconSize", 44);
            d.flush();
        }
        // The save holds what was kept, in a size that grows with the data, not with its depth.
        EXPECT_LT(fs::file_size(file), 16u * 1024);
        FileDefaults again("d", file, loop);
        EXPECT_EQ(again.object("iconSize"), PlistValue(44));
        EXPECT_TRUE(again.object("deep").asDictionary());
    }
}

TEST(FileDefaults, UnwritableFolderKeepsValueInMemoryAndLogs) {
    TempDir dir;
    // A plain file where the folder should be: no folder can be made there, whoever runs the test.
    TestSupport::writeFile(dir / "blocked", "x");
    const auto file = dir / "blocked" / "tavrelin" / "com.tavrelin.app.json";
    TestSupport::LogCapture log;
    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaults d("", file, loop);
    d.set("hidingMode", "autoHide");
    EXPECT_EQ(*d.object("hidingMode").asString(), "autoHide");
    loop.runPending();
    EXPECT_TRUE(log.contains("Cannot save defaults domain com.tavrelin.app: cannot create "));
    EXPECT_FALSE(fs::exists(file));
    const auto problem = d.savingProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("cannot be saved"), std::string::npos) << *problem;
}

TEST(FileDefaults, ReadOnlyDomainNeitherWritesNorMovesADamagedFile) {
    TempDir dir;
    const auto good = dir / "other.json";
    TestSupport::writeFile(good, R"({"orientation": "left"})");
    auto ro = FileDefaults::openReadOnly("other", good);
    ro->set("orientation", "right");
    ro->flush();
    EXPECT_TRUE(ro->isReadOnly());
    EXPECT_EQ(*ro->object("orientation").asString(), "left");
    EXPECT_EQ(TestSupport::readFile(good), R"({"orientation": "left"})");

    const auto bad = dir / "bad.json";
    TestSupport::writeFile(bad, "oops");
    auto roBad = FileDefaults::openReadOnly("bad", bad);
    EXPECT_TRUE(roBad->dictionaryRepresentation().empty());
    EXPECT_EQ(TestSupport::readFile(bad), "oops");
}

TEST(FileDefaults, ConcurrentWritersAllLandInTheFile) {
    TempDir dir;
    const auto file = dir / "d.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("d", file, loop);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&d, t] {
                for (int i = 0; i < 20; ++i) {
                    d.set("t" + std::to_string(t) + "-" + std::to_string(i), i);
                    (void)d.object("t0-0");
                }
            });
        for (auto& th : threads)
            th.join();
    }
    EXPECT_EQ(FileDefaults::openReadOnly("d", file)->dictionaryRepresentation().size(), 80u);
}

TEST(FileDefaultsProvider, FolderSuitesAndForeignDomains) {
    EXPECT_EQ(FileDefaultsProvider::defaultFolder(), fs::path(std::getenv("XDG_CONFIG_HOME")) / "tavrelin");

    TempDir dir;
    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaultsProvider p(loop, "com.tavrelin.app", dir.path());
    p.standard()->set("iconSize", 64);
    EXPECT_EQ(p.standard()->name(), "");
    loop.runPending();
    EXPECT_TRUE(fs::exists(dir / "com.tavrelin.app.json"));

    EXPECT_EQ(p.suite("com.tavrelin.app"), nullptr);
    auto sample = p.suite("com.tavrelin.app.samplebars");
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample, p.suite("com.tavrelin.app.samplebars"));
    sample->set("k", true);
    loop.runPending();
    EXPECT_TRUE(fs::exists(dir / "com.tavrelin.app.samplebars.json"));
    EXPECT_TRUE(p.standard()->object("k").isAbsent());

    // Names that could reach outside the folder are refused.
    for (const char* name : {"", "../escape", "a/b", ".hidden", "x\ny"}) {
        EXPECT_EQ(p.suite(name), nullptr) << name;
        EXPECT_EQ(p.foreign(name), nullptr) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escape.json"));

    EXPECT_EQ(p.foreign("com.example.dock"), nullptr);
    TestSupport::writeFile(dir / "com.example.dock.json", R"({"orientation": "left"})");
    auto dock = p.foreign("com.example.dock");
    ASSERT_TRUE(dock);
    EXPECT_TRUE(dock->isReadOnly());
    EXPECT_EQ(*dock->object("orientation").asString(), "left");
}

TEST(FileDefaults, ChangesOfOneTurnAreWrittenOnceOffTheMainThreadAndTheLastValueWins) {
    TempDir dir;
    const auto file = dir / "d.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaults d("d", file, loop);
    loop.holdBackground(true);
    for (int size = 32; size <= 64; size += 4)
        d.set("iconSize", size);
    d.set("glassEffect", false);
    // Reads see the change at once; the disk has not been touched on the main thread.
    EXPECT_EQ(d.object("iconSize"), PlistValue(64));
    EXPECT_FALSE(fs::exists(file));
    loop.runPending();
    EXPECT_FALSE(fs::exists(file)) << "the write waits on the writer queue";
    EXPECT_EQ(d.writeCount(), 0u);
    loop.runBackground();
    EXPECT_EQ(d.writeCount(), 1u);
    EXPECT_EQ(FileDefaults::openReadOnly("d", file)->dictionaryRepresentation(),
              (PlistValue::Dictionary{{"iconSize", 64}, {"glassEffect", false}}));

    // A later turn is a later write; a write of the stored value is none.
    loop.holdBackground(false);
    d.set("iconSize", 40);
    d.set("glassEffect", false);
    loop.runPending();
    EXPECT_EQ(d.writeCount(), 2u);
    d.set("iconSize", 40);
    loop.runPending();
    EXPECT_EQ(d.writeCount(), 2u);
    EXPECT_EQ(FileDefaults::openReadOnly("d", file)->object("iconSize"), PlistValue(40));
}

TEST(FileDefaults, FlushAndClosingWriteWhatIsPending) {
    TempDir dir;
    const auto file = dir / "d.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("d", file, loop);
        d.set("a", 1);
        d.flush();
        EXPECT_EQ(d.writeCount(), 1u);
        EXPECT_EQ(FileDefaults::openReadOnly("d", file)->object("a"), PlistValue(1));
        // The queued write finds nothing left to do.
        loop.runPending();
        EXPECT_EQ(d.writeCount(), 1u);
        d.flush();
        EXPECT_EQ(d.writeCount(), 1u);

        d.set("b", 2); // never given a turn of the loop
    }
    EXPECT_EQ(FileDefaults::openReadOnly("d", file)->dictionaryRepresentation(),
              (PlistValue::Dictionary{{"a", 1}, {"b", 2}}));
    // The write still queued for the closed domain does nothing.
    EXPECT_GT(loop.runPending(), 0);
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path>{"d.json"});
}

TEST(FileDefaults, AFailedWriteIsTriedAgainByTheNextFlush) {
    TempDir dir;
    TestSupport::writeFile(dir / "blocked", "x");
    const auto file = dir / "blocked" / "d.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaults d("d", file, loop);
    {
        TestSupport::LogCapture log;
        d.set("a", 1);
        loop.runPending();
        EXPECT_TRUE(log.contains("Cannot save defaults"));
    }
    EXPECT_EQ(d.writeCount(), 0u);
    // The way is clear now: the pending change reaches the file.
    fs::remove(dir / "blocked");
    d.flush();
    EXPECT_EQ(d.writeCount(), 1u);
    EXPECT_EQ(FileDefaults::openReadOnly("d", file)->object("a"), PlistValue(1));
}

TEST(FileDefaults, OpeningRemovesTemporaryFilesThatAKilledWriterLeft) {
    TempDir dir;
    const auto file = dir / "d.json";
    TestSupport::writeFile(file, R"({"a": 1})");
    TestSupport::writeFile(dir / ".d.json.tmp-AbC123", R"({"a": 2, "half)");
    TestSupport::writeFile(dir / ".d.json.tmp-xyz789", "");
    // Another domain's leftovers and a file a live writer holds are not this opener's to remove.
    TestSupport::writeFile(dir / ".other.json.tmp-AbC123", "{}");
    TestSupport::writeFile(dir / ".d.json.tmp-live00", "{");
    const int liveWriter = ::open((dir / ".d.json.tmp-live00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveWriter, 0);
    ASSERT_EQ(::flock(liveWriter, LOCK_EX), 0);

    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaults d("d", file, loop);
    EXPECT_EQ(d.object("a"), PlistValue(1));
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<fs::path>{".d.json.tmp-live00", ".other.json.tmp-AbC123", "d.json"}));
    ::close(liveWriter);

    // A read-only opener never removes anything.
    TestSupport::writeFile(dir / ".d.json.tmp-AbC123", "");
    FileDefaults::openReadOnly("d", file);
    EXPECT_TRUE(fs::exists(dir / ".d.json.tmp-AbC123"));
}

TEST(FileDefaults, WritesFromARealWriterThreadLandInOrder) {
    // The writer queue on a thread of its own, as in the app: the last value set is what stays.
    TempDir dir;
    const auto file = dir / "d.json";
    {
        QtRunLoop loop;
        FileDefaults d("d", file, loop);
        for (int i = 0; i < 200; ++i) {
            d.set("counter", i);
            if (i % 50 == 0) QCoreApplication::processEvents();
        }
        d.flush();
        EXPECT_EQ(FileDefaults::openReadOnly("d", file)->object("counter"), PlistValue(199));
        EXPECT_LE(d.writeCount(), 5u);
    }
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path>{"d.json"});
}

TEST(FileDefaultsProvider, FlushWritesEveryDomainItOpened) {
    TempDir dir;
    VirtualClock clock;
    ManualRunLoop loop(clock);
    FileDefaultsProvider p(loop, "com.tavrelin.app", dir.path());
    p.standard()->set("iconSize", 52);
    p.suite("com.tavrelin.app.samplebars")->set("iconSize", 36);
    p.flush();
    EXPECT_EQ(FileDefaults::openReadOnly("", dir / "com.tavrelin.app.json")->object("iconSize"),
              PlistValue(52));
    EXPECT_EQ(FileDefaults::openReadOnly("s", dir / "com.tavrelin.app.samplebars.json")->object("iconSize"),
              PlistValue(36));
}

TEST(FileDefaults, NoFileIsWrittenLargerThanIsReadBack) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    // The app's files are bounded by the limit of every file it reads; a smaller one keeps the
    // sanitized encoding of files at the limit short.
    EXPECT_EQ(FileDefaults::defaultMaxBytes, InputLimits::maxFileBytes);
    const std::size_t limit = 1024 * 1024;
    FileDefaults d("", file, loop, limit);
    TestSupport::LogCapture log;
    // At the limit: written, and read back whole.
    for (const auto& [key, value] : domainOfSize(limit))
        d.set(key, value);
    loop.runPending();
    ASSERT_EQ(fs::file_size(file), limit);
    EXPECT_EQ(InputLimits::readFile(file.string(), limit).status, InputLimits::FileContents::Status::read);
    EXPECT_EQ(FileDefaults::openReadOnly("", file, limit)->dictionaryRepresentation(),
              d.dictionaryRepresentation());
    EXPECT_FALSE(d.savingProblem().has_value());

    // Indented one byte past it: written compact, which fits, and read back whole.
    for (const auto& [key, value] : domainOfSize(limit + 1))
        d.set(key, value);
    loop.runPending();
    EXPECT_FALSE(d.savingProblem().has_value());
    EXPECT_EQ(TestSupport::readFile(file),
              PlistJson::encodeDomain(domainOfSize(limit + 1), PlistJson::Layout::compact));
    EXPECT_EQ(FileDefaults::openReadOnly("", file, limit)->dictionaryRepresentation(),
              d.dictionaryRepresentation());
    const std::string atLimit = TestSupport::readFile(file);

    // Compact one byte past it: refused, said, and the file stays as it was.
    for (const auto& [key, value] : domainOfSize(limit + 1, PlistJson::Layout::compact))
        d.set(key, value);
    loop.runPending();
    EXPECT_TRUE(
        log.contains("Not saving defaults domain com.tavrelin.app: its file would take 1048577 bytes"));
    EXPECT_TRUE(TestSupport::readFile(file) == atLimit)
        << "the file was written: " << fs::file_size(file) << " bytes";
    const auto problem = d.savingProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("larger than 1 MB"), std::string::npos) << *problem;
    d.set("iconSize", 40);
    loop.runPending();
    EXPECT_TRUE(TestSupport::readFile(file) == atLimit) << "a later change wrote the oversized domain";

    // Back under it: the next change is saved, and the notice goes.
    d.set("big", "small");
    loop.runPending();
    const auto back = FileDefaults::openReadOnly("", file, limit);
    EXPECT_EQ(back->object("big"), PlistValue("small"));
    EXPECT_EQ(back->object("iconSize"), PlistValue(40));
    EXPECT_FALSE(d.savingProblem().has_value());
}

// Another program, or an earlier version, may have written the file compact: whatever was read is
// written back within the limit it was read under, and reads back the same.
TEST(FileDefaults, AFileReadNearTheLimitIsWrittenBackWithinItAndReadsTheSame) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    const std::size_t limit = 256 * 1024;
    // Small records, as a long list of an earlier version holds: indented, they pass the limit.
    const auto withRecords = [](std::size_t count) {
        PlistValue::Array records;
        for (std::size_t i = 0; i < count; ++i) {
            std::string id = std::to_string(i);
            id = "com.example.a" + std::string(id.size() < 6 ? 6 - id.size() : 0, '0') + id;
            records.push_back(PlistValue::Dictionary{{"bundleID", id}, {"path", std::string("/Apps/") + id}});
        }
        return PlistValue::Dictionary{{"setupCompleted", true}, {"pinnedApps", std::move(records)}};
    };
    using PlistJson::Layout;
    const std::size_t base = PlistJson::encodeDomain(withRecords(1), Layout::compact).size();
    const std::size_t each = PlistJson::encodeDomain(withRecords(2), Layout::compact).size() - base;
    const auto values = withRecords((limit - base) / each + 1);
    const std::string compact = PlistJson::encodeDomain(values, Layout::compact);
    ASSERT_LE(compact.size(), limit);
    ASSERT_GT(compact.size(), limit - each);
    ASSERT_GT(PlistJson::encodeDomain(values).size(), limit);
    TestSupport::writeFile(file, compact);
    VirtualClock clock;
    ManualRunLoop loop(clock);
    {
        FileDefaults d("", file, loop, limit);
        ASSERT_EQ(d.dictionaryRepresentation(), values);
        // Rewriting the same values takes no more room than reading them did.
        d.set("setupCompleted", false);
        d.set("setupCompleted", true);
        EXPECT_EQ(d.flush(), std::nullopt);
        EXPECT_FALSE(d.savingProblem().has_value());
        EXPECT_EQ(TestSupport::readFile(file), compact);
    }
    EXPECT_EQ(FileDefaults::openReadOnly("", file, limit)->dictionaryRepresentation(), values);
}

TEST(FileDefaults, ALargeValueIsHandedOutWithoutACopyAndStaysAsItWasRead) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    VirtualClock clock;
    ManualRunLoop loop(clock);
    PlistValue::Array list;
    for (int i = 0; i < 1000; ++i) {
        // Built in place, not copied out of an initializer list, which GCC 12 at -O2 takes for a read
        // of a value never set.
        PlistValue::Dictionary entry;
        entry.try_emplace("bundleID", "com.example.a" + std::to_string(i));
        list.emplace_back(std::move(entry));
    }
    {
        FileDefaults d("", file, loop);
        d.set("big", list);
    }
    FileDefaults d("", file, loop);
    const auto read = d.sharedObject("big");
    ASSERT_EQ(*read, PlistValue(list));
    EXPECT_EQ(d.sharedObject("big").get(), read.get());
    // A save of another change leaves it where it is.
    d.set("iconSize", 40);
    loop.runPending();
    EXPECT_EQ(d.sharedObject("big").get(), read.get());
    // A change replaces it for later readers; what was read stays as it was.
    d.set("big", "small");
    EXPECT_EQ(*d.sharedObject("big"), PlistValue("small"));
    EXPECT_EQ(*read, PlistValue(list));
    EXPECT_TRUE(d.sharedObject("missing")->isAbsent());
    loop.runPending();
    const auto back = FileDefaults::openReadOnly("", file);
    EXPECT_EQ(back->object("big"), PlistValue("small"));
    EXPECT_EQ(back->object("iconSize"), PlistValue(40));
}

TEST(FileDefaults, AFileLargerThanIsReadIsNoDamageAndIsNeverWrittenOver) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    // Settings in good order, only too many of them; the start before kept a generation.
    const std::size_t limit = 1024 * 1024;
    const std::string large = PlistJson::encodeDomain(domainOfSize(limit + 1));
    TestSupport::writeFile(file, large);
    TestSupport::writeFile(FileDefaults::generationFile(file), R"({"iconSize": 40})");
    VirtualClock clock;
    ManualRunLoop loop(clock);
    TestSupport::LogCapture log;
    {
        FileDefaults d("", file, loop, limit);
        EXPECT_EQ(d.dictionaryRepresentation(), (PlistValue::Dictionary{{"iconSize", 40}}));
        EXPECT_FALSE(d.recovery().has_value());
        EXPECT_TRUE(log.contains("is larger than 1 MB; it is left as it is"));
        const auto problem = d.savingProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(file.string() + " is larger than 1 MB"), std::string::npos) << *problem;
        d.set("iconSize", 60);
        loop.runPending();
        d.flush();
    }
    EXPECT_TRUE(TestSupport::readFile(file) == large) << "the file was replaced";
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<fs::path>{"com.tavrelin.app.json", "com.tavrelin.app.json.last-good"}));
    EXPECT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), R"({"iconSize": 40})");
}

TEST(FileDefaults, ARestoreThatDoesNotReachTheDiskLosesNeitherTheFileNorTheLastGoodGeneration) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    const std::string good = PlistJson::encodeDomain({{"setupCompleted", true}, {"iconSize", 56}});
    const std::string damaged = good.substr(0, good.size() / 2);
    TestSupport::writeFile(file, damaged);
    TestSupport::writeFile(FileDefaults::generationFile(file), good);
    VirtualClock clock;
    ManualRunLoop loop(clock);
    const PlistValue::Dictionary settings{{"setupCompleted", true}, {"iconSize", 56}};
    {
        // A full disk: the restored settings cannot be written.
        const TestSupport::FileSizeLimit full(8);
        FileDefaults d("", file, loop);
        EXPECT_EQ(d.dictionaryRepresentation(), settings);
        ASSERT_TRUE(d.recovery().has_value());
        EXPECT_EQ(TestSupport::readFile(d.recovery()->setAside), damaged);
        loop.runPending();
        EXPECT_EQ(d.writeCount(), 0u);
        // The damaged file keeps its name until the restored one takes it.
        EXPECT_EQ(TestSupport::readFile(file), damaged);
    }
    {
        // The next start restores again, without a second copy of the damage.
        FileDefaults d("", file, loop);
        EXPECT_EQ(d.dictionaryRepresentation(), settings);
        loop.runPending();
        EXPECT_EQ(d.writeCount(), 1u);
        d.set("iconSize", 60);
        loop.runPending();
    }
    std::size_t kept = 0;
    for (const auto& name : filesIn(dir.path()))
        if (name.string().rfind("com.tavrelin.app.json.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(TestSupport::readFile(dir / name.string()), damaged);
        }
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("iconSize"), PlistValue(60));
    EXPECT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), good);
}

TEST(FileDefaults, AMissingFileWithALastGoodGenerationBesideItLoadsIt) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    const std::string good = PlistJson::encodeDomain({{"setupCompleted", true}, {"iconSize", 56}});
    TestSupport::writeFile(FileDefaults::generationFile(file), good);
    VirtualClock clock;
    ManualRunLoop loop(clock);
    TestSupport::LogCapture log;
    {
        FileDefaults d("", file, loop);
        EXPECT_EQ(d.object("setupCompleted"), PlistValue(true));
        EXPECT_EQ(d.object("iconSize"), PlistValue(56));
        EXPECT_TRUE(log.contains(file.string() + " is missing; loaded the last good generation"));
        loop.runPending();
        // The first save changes the file, never the generation it came from.
        d.set("iconSize", 40);
        loop.runPending();
    }
    EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("iconSize"), PlistValue(40));
    EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("setupCompleted"), PlistValue(true));
    EXPECT_EQ(TestSupport::readFile(FileDefaults::generationFile(file)), good);
}

TEST(FileDefaults, ARewriteKeepsTheFilesModeAndANewFileIsPrivate) {
    struct Row {
        const char* name;
        std::optional<mode_t> mode; // none: no file yet
        bool throughLink;
    };
    const Row rows[] = {
        {"shared file", 0644, false},         {"shared dotfile behind a link", 0644, true},
        {"group-readable file", 0640, false}, {"private file", 0600, false},
        {"new file", std::nullopt, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        const auto file = dir / "com.tavrelin.app.json";
        fs::path target = file;
        if (r.throughLink) {
            target = dir / ".tavrelin-settings.json";
            fs::create_symlink(target, file);
        }
        if (r.mode) {
            TestSupport::writeFile(target, R"({"iconSize": 40})");
            ::chmod(target.c_str(), *r.mode);
        }
        VirtualClock clock;
        ManualRunLoop loop(clock);
        {
            FileDefaults d("", file, loop);
            d.set("iconSize", 60);
            loop.runPending();
        }
        EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("iconSize"), PlistValue(60));
        EXPECT_EQ(modeOf(target), r.mode.value_or(0600));
        EXPECT_EQ(fs::is_symlink(file), r.throughLink);
    }
}

// What a stop tells the person rests on this answer: the settings are saved, or why some change is not.
TEST(FileDefaults, AFlushSaysWhetherEveryChangeReachedTheFile) {
    struct Row {
        const char* name;
        /// Readies the folder; the domain's file there.
        std::function<fs::path(const TempDir&)> place;
        /// Bytes the disk takes per file while the change is made and flushed; none: no limit.
        std::optional<unsigned long> disk;
        std::size_t maxBytes;
        /// The change made, or none.
        std::optional<PlistValue> change;
        /// What the answer holds; none when it is that everything is saved.
        std::optional<std::string> says;
    };
    const auto plain = [](const TempDir& dir) { return dir / "com.tavrelin.app.json"; };
    const auto blocked = [](const TempDir& dir) {
        TestSupport::writeFile(dir / "blocked", "x");
        return dir / "blocked" / "tavrelin" / "com.tavrelin.app.json";
    };
    const auto foundLarge = [](const TempDir& dir) {
        const auto file = dir / "com.tavrelin.app.json";
        TestSupport::writeFile(file, PlistJson::encodeDomain(domainOfSize(4097)));
        return file;
    };
    const std::size_t read = FileDefaults::defaultMaxBytes;
    const Row rows[] = {
        {"saved", plain, std::nullopt, read, PlistValue(60), std::nullopt},
        {"nothing changed", plain, std::nullopt, read, std::nullopt, std::nullopt},
        {"a full disk", plain, 0, read, PlistValue(60), "File too large"},
        {"a folder that cannot be made", blocked, std::nullopt, read, PlistValue(60), "cannot create"},
        {"larger than is read back", plain, std::nullopt, 4096, PlistValue(std::string(5000, 'a')),
         "larger than 4096 bytes"},
        {"a file left as it was found", foundLarge, std::nullopt, 4096, PlistValue(60), "leaves it as it is"},
        // Nothing is lost where nothing changed, whatever the file is.
        {"a file left as it was found, unchanged", foundLarge, std::nullopt, 4096, std::nullopt,
         std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        const fs::path file = r.place(dir);
        VirtualClock clock;
        ManualRunLoop loop(clock);
        std::optional<std::string> answer;
        {
            std::optional<TestSupport::FileSizeLimit> full;
            if (r.disk) full.emplace(*r.disk);
            FileDefaults d("", file, loop, r.maxBytes);
            if (r.change) d.set("iconSize", *r.change);
            answer = d.flush();
            // Asked again, with nothing new, the answer holds.
            EXPECT_EQ(d.flush(), answer);
        }
        if (!r.says) {
            EXPECT_EQ(answer, std::nullopt);
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(answer->find(*r.says), std::string::npos) << *answer;
    }
}

TEST(FileDefaultsProvider, AFlushAnswersForEveryDomainItHandedOut) {
    TempDir dir;
    VirtualClock clock;
    ManualRunLoop loop(clock);
    // The suite's file is a folder: it is left as it is, and a change to the suite stays in memory.
    fs::create_directories(dir / "com.tavrelin.app.samplebars.json");
    FileDefaultsProvider provider(loop, "com.tavrelin.app", dir.path());
    provider.standard()->set("iconSize", 60);
    EXPECT_EQ(provider.flush(), std::nullopt);
    provider.suite("com.tavrelin.app.samplebars")->set("iconSize", 40);
    provider.standard()->set("iconSize", 64);
    const auto answer = provider.flush();
    ASSERT_TRUE(answer.has_value());
    EXPECT_NE(answer->find("com.tavrelin.app.samplebars.json"), std::string::npos) << *answer;
    // The standard domain was flushed all the same.
    EXPECT_EQ(FileDefaults::openReadOnly("", dir / "com.tavrelin.app.json")->object("iconSize"),
              PlistValue(64));
}

// With a full disk or a folder that cannot be written every change failed to save, and each was
// told: a problem that stays is told once, and told again when it changes or ends.
TEST(FileDefaults, ASavingProblemIsToldOnceAndAgainWhenItChanges) {
    TempDir dir;
    const auto file = dir / "com.tavrelin.app.json";
    TestSupport::writeFile(file, R"({"iconSize": 48})");
    VirtualClock clock;
    ManualRunLoop loop(clock);
    TestSupport::LogCapture log;
    const std::size_t limit = 4096;
    auto changes = [&](FileDefaults& d, const char* key, int count) {
        for (int i = 0; i < count; ++i) {
            d.set(key, PlistValue(std::string(100 + i, 'a')));
            loop.runPending();
        }
    };
    const char* const cannotSave = "Cannot save defaults domain com.tavrelin.app";
    const char* const cannotKeep = "Cannot keep the last good generation";
    {
        std::optional<TestSupport::FileSizeLimit> full(std::in_place, 0);
        FileDefaults d("", file, loop, limit);
        changes(d, "note", 20);
        EXPECT_EQ(log.count(cannotSave), 1);
        EXPECT_EQ(log.count(cannotKeep), 1);
        // Room again: saved, and said so once.
        full.reset();
        changes(d, "note", 3);
        EXPECT_EQ(log.count("Saved defaults domain com.tavrelin.app again"), 1);
        EXPECT_EQ(FileDefaults::openReadOnly("", file)->object("note"), PlistValue(std::string(102, 'a')));
        // Another problem: too large to be read back, however much larger each change makes it.
        for (int i = 0; i < 10; ++i) {
            d.set("big", PlistValue(std::string(limit + 100 * i, 'b')));
            loop.runPending();
        }
        EXPECT_EQ(log.count("Not saving defaults domain com.tavrelin.app"), 1);
        // And the full disk once more, with a domain that fits: a change of problem is told.
        d.remove("big");
        full.emplace(0);
        changes(d, "note", 5);
        EXPECT_EQ(log.count(cannotSave), 2);
    }
}

} // namespace FileDefaultsTestFile
