// Icons from the user's icon theme: which theme the settings name, and the pictures that come from
// it, the themes it inherits and SVG files. Each test lays out its own icon folders and settings.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Icons/SmallIconCache.h"
#include "Platform/Qt/QtSystemIcons.h"
#include "Platform/X11/X11AppBundles.h"
#include "Platform/X11/X11IconTheme.h"

// Helpers stay in this file's own namespace: the test program is compiled in batches of files.
namespace X11IconThemeTestFile {

using namespace Platform;
using Platform::X11::X11AppBundles;
namespace X11IconTheme = Platform::X11::X11IconTheme;

namespace {

void write(const std::string& path, const std::string& text) {
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::ofstream(path) << text;
}

void png(const std::string& path, QColor colour) {
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString(path)));
}

/// Icon folders and settings of their own: a theme "Fixture" that inherits hicolor, named by the
/// user's GTK settings; the environment is put back afterwards.
class IconFixture {
  public:
    IconFixture() {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
            saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        const std::string d = dir_.path().toStdString();
        // The system folders stay behind the fixture: the MIME database is read from them.
        setenv("XDG_DATA_DIRS", (d + "/share:/usr/share").c_str(), 1);
        setenv("XDG_DATA_HOME", (d + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (d + "/config").c_str(), 1);
        setenv("HOME", (d + "/home").c_str(), 1);
        const std::string icons = d + "/share/icons";
        write(icons + "/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,scalable/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n\n"
              "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        write(icons + "/Fixture/index.theme",
              "[Icon Theme]\nName=Fixture\nInherits=hicolor\n"
              "Directories=48x48/apps,48x48/places,48x48/mimetypes\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n\n[48x48/places]\nSize=48\nType=Fixed\n\n"
              "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
        write(d + "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Fixture\n");
        X11IconTheme::install();
    }
    ~IconFixture() {
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
        X11IconTheme::install();
    }
    std::string icons() const { return dir_.path().toStdString() + "/share/icons"; }
    std::string path() const { return dir_.path().toStdString(); }

  private:
    QTemporaryDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

QColor centre(const ImageRef& img) {
    if (!img || img->argb.empty()) return {};
    return QColor::fromRgba(
        img->argb[size_t(img->pixelHeight / 2) * size_t(img->pixelWidth) + size_t(img->pixelWidth / 2)]);
}

} // namespace

TEST(X11IconTheme, TheUsersSettingsNameAnInstalledTheme) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::vector<std::string> folders = {d + "/icons"};
    for (const char* theme : {"Papirus", "breeze", "Adwaita"})
        write(d + "/icons/" + theme + "/index.theme", "[Icon Theme]\nName=x\n");
    struct Row {
        const char* name;
        std::string file, text, want;
    };
    const Row rows[] = {
        {"GTK 3", "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = Papirus\n", "Papirus"},
        {"GTK 4", "/config/gtk-4.0/settings.ini", "[Settings]\ngtk-icon-theme-name=breeze\n", "breeze"},
        {"KDE", "/config/kdeglobals", "[General]\nTheme=Papirus\n[Icons]\nTheme=breeze\n", "breeze"},
        {"GTK 2", "/home/.gtkrc-2.0", "gtk-icon-theme-name=\"Papirus\"\n", "Papirus"},
        {"a theme not installed", "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Gone\n",
         "Adwaita"},
        {"a path is no name", "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name=../Papirus\n",
         "Adwaita"},
        {"no settings", "", "", "Adwaita"},
    };
    for (const Row& r : rows) {
        QDir(QString::fromStdString(d + "/config")).removeRecursively();
        QDir(QString::fromStdString(d + "/home")).removeRecursively();
        if (!r.file.empty()) write(d + r.file, r.text);
        EXPECT_EQ(X11IconTheme::userThemeName(d + "/config", d + "/home", folders), r.want) << r.name;
    }
    EXPECT_EQ(X11IconTheme::userThemeName(d + "/config", d + "/home", {d + "/none"}), "hicolor");
}

TEST(X11IconTheme, AppIconsComeFromTheUsersThemeThenHicolorAndSvgFilesRender) {
    IconFixture f;
    png(f.icons() + "/Fixture/48x48/apps/tav-themed.png", QColor(20, 200, 40));
    png(f.icons() + "/hicolor/48x48/apps/tav-themed.png", QColor(200, 20, 20));
    png(f.icons() + "/hicolor/48x48/apps/tav-inherited.png", QColor(200, 200, 20));
    // An app whose only icon is an SVG file, as some packages install it.
    write(f.icons() + "/hicolor/scalable/apps/tav-vector.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
          "<rect width='48' height='48' fill='#1030e0'/></svg>");
    EXPECT_EQ(centre(X11AppBundles::themedIcon("tav-themed")), QColor(20, 200, 40))
        << "the user's theme first";
    EXPECT_EQ(centre(X11AppBundles::themedIcon("tav-inherited")), QColor(200, 200, 20)) << "then hicolor";
    const ImageRef vector = X11AppBundles::themedIcon("tav-vector");
    ASSERT_TRUE(vector) << "no SVG image plugin (libqt6svg6)";
    EXPECT_EQ(centre(vector), QColor(0x10, 0x30, 0xe0));
}

TEST(X11IconTheme, TheTrashAndDownloadedFilesShowTheThemesPictures) {
    IconFixture f;
    png(f.icons() + "/Fixture/48x48/places/user-trash.png", QColor(90, 90, 200));
    png(f.icons() + "/Fixture/48x48/places/user-trash-full.png", QColor(200, 90, 90));
    png(f.icons() + "/Fixture/48x48/mimetypes/application-pdf.png", QColor(230, 30, 30));
    png(f.icons() + "/Fixture/48x48/mimetypes/image-png.png", QColor(30, 160, 230));
    QtSystemIcons system;
    EXPECT_EQ(centre(system.systemImage(SystemImage::trashEmpty)), QColor(90, 90, 200));
    EXPECT_EQ(centre(system.systemImage(SystemImage::trashFull)), QColor(200, 90, 90));

    png(f.icons() + "/Fixture/48x48/places/folder.png", QColor(240, 160, 40));

    // Rows of the Downloads list: each file by its type, a folder as the theme's folder, and a type
    // the theme has no picture for as a plain page.
    write(f.path() + "/Downloads/report.pdf", "%PDF-1.4\n");
    png(f.path() + "/Downloads/photo.png", Qt::black);
    QDir().mkpath(QString::fromStdString(f.path() + "/Downloads/Invoices"));
    write(f.path() + "/Downloads/data.tav-unknown", std::string("\x01\x02\x00\xff\xfe", 5));
    struct Row {
        const char* name;
        QColor want;
    };
    const Row rows[] = {
        {"report.pdf", QColor(230, 30, 30)},
        {"photo.png", QColor(30, 160, 230)},
        {"Invoices", QColor(240, 160, 40)},
        {"data.tav-unknown", QColor(226, 230, 236)},
    };
    for (const Row& r : rows) {
        const ImageRef icon = X11AppBundles::pathIcon(f.path() + "/Downloads/" + r.name);
        EXPECT_EQ(centre(icon), r.want) << r.name;
        EXPECT_EQ(icon ? icon->pixelWidth : 0, 256) << r.name << ": drawn as large as the bars draw icons";
    }
    EXPECT_EQ(X11AppBundles::pathIcon(f.path() + "/Downloads/gone.pdf"), nullptr) << "nothing there";
}

TEST(X11IconTheme, AnIconNamedAsAFileIsThePixmapAsWrittenElseTheThemesPictureWithoutItsExtension) {
    IconFixture f;
    const std::string pixmaps = f.path() + "/share/pixmaps";
    const auto xpm = [](const std::string& path, QColor colour) {
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        QImage img(48, 48, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(QString::fromStdString(path), "XPM"));
    };
    // urxvt's entry says "Icon=urxvt_48x48.xpm".
    xpm(pixmaps + "/tav-term_48x48.xpm", QColor(10, 120, 200));
    png(f.icons() + "/Fixture/48x48/apps/tav-editor.png", QColor(20, 200, 40));
    png(f.path() + "/elsewhere/tav-own.png", QColor(200, 90, 20));
    png(pixmaps + "/tav-loose.png", QColor(120, 30, 160));
    // The longest name a file of the theme can have, its extension included.
    const std::string longest = "tav-" + std::string(247, 'l');
    png(f.icons() + "/Fixture/48x48/apps/" + longest + ".png", QColor(40, 90, 140));
    // A file named as the entry writes it wins over the theme's picture of the same name.
    xpm(pixmaps + "/tav-both.xpm", QColor(160, 20, 90));
    png(f.icons() + "/Fixture/48x48/apps/tav-both.png", QColor(20, 200, 40));
    struct Row {
        const char* name;
        std::string icon;
        QColor want;
    };
    const Row rows[] = {
        {"a pixmap named with its extension", "tav-term_48x48.xpm", QColor(10, 120, 200)},
        {"the theme's picture of a name given with an extension", "tav-editor.png", QColor(20, 200, 40)},
        {"the file the entry names before the theme's picture", "tav-both.xpm", QColor(160, 20, 90)},
        {"an absolute path as it is", f.path() + "/elsewhere/tav-own.png", QColor(200, 90, 20)},
        {"a plain name loose in the pixmaps folder", "tav-loose", QColor(120, 30, 160)},
        {"a name that reaches out of the folders", "../elsewhere/tav-own.png", QColor()},
        {"a name found nowhere", "tav-nowhere.xpm", QColor()},
        {"the longest name a file can have", longest, QColor(40, 90, 140)},
        {"a name longer than any file's", longest + std::string(15u << 20, 'l'), QColor()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(centre(X11AppBundles::themedIcon(r.icon)), r.want) << r.name;
}

TEST(X11IconTheme, OffTheMainThreadAnEntrysIconComesFromTheUsersThemeAndAMissingOneIsAnAppsIcon) {
    IconFixture f;
    // The file manager's icon lives in the user's theme, not in hicolor; the list rows that show it
    // are made by readers off the main thread.
    png(f.icons() + "/Fixture/48x48/apps/tav-files.png", QColor(200, 160, 20));
    png(f.icons() + "/Fixture/48x48/mimetypes/application-x-executable.png", QColor(60, 60, 200));
    write(f.path() + "/apps/tav-files.desktop",
          "[Desktop Entry]\nType=Application\nName=Files\nExec=true\nIcon=tav-files\n");
    write(f.path() + "/apps/tav-lost.desktop",
          "[Desktop Entry]\nType=Application\nName=Lost\nExec=true\nIcon=tav-lost-picture\n");
    ImageRef files, lost;
    std::thread reader([&] {
        files = X11AppBundles::entryIcon(f.path() + "/apps/tav-files.desktop");
        lost = X11AppBundles::entryIcon(f.path() + "/apps/tav-lost.desktop");
    });
    reader.join();
    EXPECT_EQ(centre(files), QColor(200, 160, 20)) << "the user's theme, off the main thread too";
    EXPECT_EQ(centre(lost), QColor(60, 60, 200)) << "an app's icon, not the text file's the entry is";
    EXPECT_EQ(X11AppBundles::entryIcon(f.path() + "/apps"), nullptr) << "no entry";
}

TEST(X11IconTheme, TheIconsOfManyFilesAreMadeOnSeveralThreadsAtOnce) {
    // The bars read their folder lists on the pool, several folders at once at a start, and each read
    // makes its rows' icons from the theme's files: a picture per type of document, entries' icons
    // in PNG and SVG files, folders.
    IconFixture f;
    const std::string entry = "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=";
    const std::pair<const char*, std::function<void(const std::string& path)>> kinds[] = {
        {"report.pdf", [](const std::string& p) { write(p, "%PDF-1.4\n"); }},
        {"Folder", [](const std::string& p) { QDir().mkpath(QString::fromStdString(p)); }},
        {"photo.png", [](const std::string& p) { png(p, Qt::black); }},
        {"notes.txt", [](const std::string& p) { write(p, "words\n"); }},
        {"page.html", [](const std::string& p) { write(p, "<html></html>\n"); }},
        {"script.sh", [](const std::string& p) { write(p, "#!/bin/sh\n"); }},
        {"data.json", [](const std::string& p) { write(p, "{}\n"); }},
        {"sheet.csv", [](const std::string& p) { write(p, "a,b\n"); }},
        {"archive.zip", [](const std::string& p) { write(p, std::string("PK\x03\x04", 4)); }},
        {"song.mp3", [](const std::string& p) { write(p, "ID3"); }},
        {"code.cpp", [](const std::string& p) { write(p, "int main() {}\n"); }},
        {"app.desktop", [&](const std::string& p) { write(p, entry + "tav-app\n"); }},
        {"vector.desktop", [&](const std::string& p) { write(p, entry + "tav-vector\n"); }},
    };
    png(f.icons() + "/Fixture/48x48/apps/tav-app.png", QColor(20, 200, 40));
    write(f.icons() + "/hicolor/scalable/apps/tav-vector.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
          "<rect width='48' height='48' fill='#1030e0'/></svg>");
    constexpr int perKind = 8;
    std::vector<std::pair<std::string, QColor>> files;
    for (int i = 0; i < perKind; ++i)
        for (const auto& [name, make] : kinds) {
            files.emplace_back(f.path() + "/Downloads/" + std::to_string(i) + "-" + name, QColor());
            make(files.back().first);
        }
    // A picture of a colour of its own for each type's icon name, as the database names it.
    std::map<std::string, QColor> typeColours;
    for (auto& [path, want] : files) {
        if (path.ends_with("app.desktop")) want = QColor(20, 200, 40);
        if (path.ends_with("vector.desktop")) want = QColor(16, 48, 224);
        if (want.isValid()) continue;
        const std::string icon =
            QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).iconName().toStdString();
        auto [it, added] = typeColours.emplace(
            icon, QColor(QColor::fromHsv(int(typeColours.size()) * 29 % 360, 220, 230).rgb()));
        if (added) png(f.icons() + "/Fixture/48x48/mimetypes/" + icon + ".png", it->second);
        want = it->second;
    }
    ASSERT_GE(typeColours.size(), 10u) << "types told apart";
    // Each thread with a cache of its own, so that every icon is made on every thread, in an order of
    // its own. Each round starts as cold as a start does: Qt's own icon caches are emptied between
    // rounds, on this thread, where they belong.
    constexpr int threads = 8, rounds = 4;
    std::vector<std::vector<std::string>> wrong(threads);
    for (int round = 0; round < rounds; ++round) {
        QPixmapCache::clear();
        QIcon::setThemeName(QIcon::themeName());
        std::vector<std::thread> readers;
        for (int t = 0; t < threads; ++t)
            readers.emplace_back([&, t] {
                SmallIconCache cache(&X11AppBundles::pathIcon);
                for (std::size_t n = 0; n < files.size(); ++n) {
                    const auto& [path, want] =
                        files[(n + std::size_t(t) * files.size() / threads) % files.size()];
                    const ImageRef icon = cache.image(path, 24, 2);
                    if (!icon || icon->pixelWidth != 48 || centre(icon) != want)
                        wrong[std::size_t(t)].push_back(path);
                }
            });
        for (auto& r : readers)
            r.join();
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE(wrong[std::size_t(t)].empty())
            << "thread " << t << ": " << wrong[std::size_t(t)].size() << " wrong icons, the first "
            << wrong[std::size_t(t)].front();
}

TEST(X11IconTheme, FeatherpadsOnlyIconAnSvgFileRenders) {
    const std::string svg = "/usr/share/icons/hicolor/scalable/apps/featherpad.svg";
    if (!std::filesystem::exists(svg)) GTEST_SKIP() << "featherpad is not installed";
    IconFixture f; // the user's theme inherits hicolor, where featherpad's icon is
    // The system's hicolor theme, behind the fixture's own folders.
    const ImageRef icon = X11AppBundles::themedIcon("featherpad");
    ASSERT_TRUE(icon) << "no SVG image plugin (libqt6svg6)";
    EXPECT_GE(icon->pixelWidth, 128) << "drawn from the vector file at the size asked for";
    std::size_t opaque = 0;
    for (uint32_t px : icon->argb)
        opaque += qAlpha(px) > 200;
    EXPECT_GT(opaque, icon->argb.size() / 4) << "a picture, not a blank page";
}

TEST(X11IconTheme, ThePictureOfTheSizeAskedElseTheNearestLargerElseTheLargest) {
    IconFixture f;
    write(f.icons() + "/Fixture/index.theme",
          "[Icon Theme]\nName=Fixture\nInherits=hicolor\nDirectories=32x32/apps,64x64/apps\n\n"
          "[32x32/apps]\nSize=32\nType=Fixed\n\n[64x64/apps]\nSize=64\nType=Fixed\n");
    X11IconTheme::install(); // the theme's index is read again
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Fixture")) << "Qt's icons come from the user's theme";
    png(f.icons() + "/Fixture/32x32/apps/tav-sized.png", Qt::red);
    png(f.icons() + "/Fixture/64x64/apps/tav-sized.png", Qt::blue);
    const std::string at32 = f.icons() + "/Fixture/32x32/apps/tav-sized.png";
    const std::string at64 = f.icons() + "/Fixture/64x64/apps/tav-sized.png";
    struct Row {
        int pixels;
        std::string want;
    };
    // A smaller picture blown up looks blurred: a larger one is drawn down instead.
    const Row rows[] = {{32, at32}, {48, at64}, {64, at64}, {16, at32}, {40, at64}, {128, at64}};
    for (const Row& r : rows)
        EXPECT_EQ(X11IconTheme::findIcon("tav-sized", r.pixels), r.want) << r.pixels;
}

TEST(X11IconTheme, InheritedThemesAreLookedInDepthFirstEachOnceAndOnlyToABound) {
    IconFixture f;
    // "Fixture" inherits a branch whose own parent comes before the next sibling, a chain of 200
    // themes (the last inheriting the first again, each inheriting "Fixture" too), and a theme that
    // inherits 40 others.
    const std::string folder = "\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n";
    const auto theme = [&](const std::string& name, const std::string& inherits) {
        write(f.icons() + "/" + name + "/index.theme",
              "[Icon Theme]\nName=" + name + (inherits.empty() ? "" : "\nInherits=" + inherits) + folder);
    };
    theme("Fixture", "tav-a,chain0,wide");
    theme("tav-a", "tav-b");
    theme("tav-b", "");
    constexpr int chain = 200;
    for (int i = 0; i < chain; ++i)
        theme("chain" + std::to_string(i), "chain" + std::to_string((i + 1) % chain) + ",Fixture");
    std::string wide;
    for (int i = 0; i < 40; ++i) {
        wide += (i ? "," : "") + ("wide" + std::to_string(i));
        theme("wide" + std::to_string(i), "");
    }
    theme("wide", wide);
    X11IconTheme::install();
    const auto put = [&](const std::string& theme, const std::string& name) {
        png(f.icons() + "/" + theme + "/48x48/apps/" + name + ".png", Qt::green);
        return f.icons() + "/" + theme + "/48x48/apps/" + name + ".png";
    };
    const std::string parentsFirst = put("tav-b", "tav-order");
    put("chain0", "tav-order");
    const std::string near = put("chain3", "tav-near");
    const std::string sibling = put("wide5", "tav-sibling");
    put("chain20", "tav-deep");
    put("chain150", "tav-far");
    put("wide35", "tav-many");
    const std::string base = put("hicolor", "tav-base");
    EXPECT_EQ(X11IconTheme::findIcon("tav-order", 48), parentsFirst)
        << "a theme's parents before its sibling";
    EXPECT_EQ(X11IconTheme::findIcon("tav-near", 48), near);
    EXPECT_EQ(X11IconTheme::findIcon("tav-sibling", 48), sibling);
    // Real themes inherit one to three others.
    EXPECT_EQ(X11IconTheme::findIcon("tav-deep", 48), "") << "inherited 21 deep";
    EXPECT_EQ(X11IconTheme::findIcon("tav-far", 48), "") << "inherited 151 deep";
    EXPECT_EQ(X11IconTheme::findIcon("tav-many", 48), "") << "the 36th theme of a shallow tree";
    EXPECT_EQ(X11IconTheme::findIcon("tav-base", 48), base) << "hicolor is looked in after a cut chain too";
    // Qt follows inheritance to its end, a frame of its stack per theme: its icons come from hicolor.
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("hicolor"));
}

} // namespace X11IconThemeTestFile
