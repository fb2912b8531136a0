#include "Platform/Posix/FileDefaults.h"
#include "Platform/Posix/FileDefaultsProvider.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "TestSupport.h"

using namespace Platform;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

/// Collects warnings while it lives.
class LogCapture {
  public:
    LogCapture() {
        previous_ = qInstallMessageHandler(&LogCapture::handle);
        lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    bool contains(const std::string& part) const {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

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
    {
        FileDefaults d("", file);
        for (const auto& [k, v] : values)
            d.set(k, v);
        d.set("nan", std::nan(""));
        d.set("removed", 1);
        d.remove("removed");
    }
    FileDefaults reopened("", file);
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
        LogCapture log;
        FileDefaults d("", file);
        EXPECT_TRUE(d.dictionaryRepresentation().empty()) << garbage;
        EXPECT_TRUE(log.contains("damaged")) << garbage;
        EXPECT_FALSE(fs::exists(file)) << garbage;
        auto names = filesIn(dir.path());
        ASSERT_EQ(names.size(), 1u) << garbage;
        EXPECT_EQ(names[0].string().rfind("com.tavrelin.app.json.damaged-", 0), 0u) << names[0];
        EXPECT_EQ(TestSupport::readFile(dir / names[0].string()), garbage);

        d.set("iconSize", 48);
        EXPECT_EQ(FileDefaults("", file).object("iconSize"), PlistValue(48));
        EXPECT_EQ(TestSupport::readFile(dir / names[0].string()), garbage) << "the damaged copy is kept";
    }
}

TEST(FileDefaults, UnwritableFolderKeepsValueInMemoryAndLogs) {
    TempDir dir;
    // A plain file where the folder should be: no folder can be made there, whoever runs the test.
    TestSupport::writeFile(dir / "blocked", "x");
    const auto file = dir / "blocked" / "tavrelin" / "com.tavrelin.app.json";
    LogCapture log;
    FileDefaults d("", file);
    d.set("hidingMode", "autoHide");
    EXPECT_EQ(*d.object("hidingMode").asString(), "autoHide");
    EXPECT_TRUE(log.contains("Cannot save defaults"));
    EXPECT_FALSE(fs::exists(file));
}

TEST(FileDefaults, ReadOnlyDomainNeitherWritesNorMovesADamagedFile) {
    TempDir dir;
    const auto good = dir / "other.json";
    TestSupport::writeFile(good, R"({"orientation": "left"})");
    FileDefaults ro("other", good, /*readOnly*/ true);
    ro.set("orientation", "right");
    EXPECT_EQ(*ro.object("orientation").asString(), "left");
    EXPECT_EQ(TestSupport::readFile(good), R"({"orientation": "left"})");

    const auto bad = dir / "bad.json";
    TestSupport::writeFile(bad, "oops");
    FileDefaults roBad("bad", bad, true);
    EXPECT_TRUE(roBad.dictionaryRepresentation().empty());
    EXPECT_EQ(TestSupport::readFile(bad), "oops");
}

TEST(FileDefaults, ConcurrentWritersAllLandInTheFile) {
    TempDir dir;
    const auto file = dir / "d.json";
    {
        FileDefaults d("d", file);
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
    EXPECT_EQ(FileDefaults("d", file).dictionaryRepresentation().size(), 80u);
}

TEST(FileDefaultsProvider, FolderSuitesAndForeignDomains) {
    EXPECT_EQ(FileDefaultsProvider::defaultFolder(), fs::path(std::getenv("XDG_CONFIG_HOME")) / "tavrelin");

    TempDir dir;
    FileDefaultsProvider p("com.tavrelin.app", dir.path());
    p.standard()->set("iconSize", 64);
    EXPECT_EQ(p.standard()->name(), "");
    EXPECT_TRUE(fs::exists(dir / "com.tavrelin.app.json"));

    EXPECT_EQ(p.suite("com.tavrelin.app"), nullptr);
    auto sample = p.suite("com.tavrelin.app.samplebars");
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample, p.suite("com.tavrelin.app.samplebars"));
    sample->set("k", true);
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
