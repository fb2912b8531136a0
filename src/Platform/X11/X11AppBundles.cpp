/*
 * Answers questions about app bundles from desktop entry files and finds the pictures of apps,
 * files and windows. Nearly everything starts in `readEntry`, which reads and parses the file anew
 * on each call, since nothing is cached here. Icons pass from `pathIcon` to `entryIcon` to
 * `themedIcon`, each with its own fallback. Only `windowIcon` needs the desktop object, for its X
 * connection; the other lookups work from files alone.
 */
#include "Platform/X11/X11AppBundles.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Qt/QtAppBundles.h"
#include "Platform/Support/InputLimits.h"
#include "Platform/Support/QtImage.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11IconTheme.h"
#include "Platform/X11/X11Properties.h"

namespace Platform::X11 {

std::optional<DesktopEntry> X11AppBundles::readEntry(const std::string& path, const std::string& locale) {
    namespace fs = std::filesystem;
    // Besides sparing other files a read, this makes sure that the name ends in the eight
    // characters cut off below and has something before them: a file called just ".desktop" has no
    // extension by this test.
    if (fs::path(path).extension() != ".desktop") return std::nullopt;
    const auto read = InputLimits::readFile(path);
    if (read.status != InputLimits::FileContents::Status::read) return std::nullopt;
    auto entry = DesktopEntries::parse(read.text, locale);
    if (!entry) return std::nullopt;
    entry->path = path;
    entry->id = fs::path(path).stem().string();
    // Inside an applications folder the id is the path below it, as a scan names it ("kde4-app").
    for (const auto& folder : DesktopEntries::applicationFolders()) {
        const std::string prefix = folder + "/";
        // With the folder "/usr/share/applications", the path
        // "/usr/share/applications/kde4/app.desktop" leaves "kde4/app.desktop", 16 characters;
        // less 8 that is "kde4/app", and so "kde4-app". The first folder that matches decides.
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
            std::string id = path.substr(prefix.size(), path.size() - prefix.size() - 8);
            std::replace(id.begin(), id.end(), '/', '-');
            entry->id = id;
            break;
        }
    }
    return entry;
}

bool X11AppBundles::isAppEntry(const std::string& path) {
    const auto entry = readEntry(path);
    return entry && entry->isApplication();
}

std::optional<PlistValue::Dictionary> X11AppBundles::infoDictionary(const std::string& bundlePath) const {
    auto entry = readEntry(bundlePath);
    if (!entry) return std::nullopt;
    PlistValue::Dictionary info;
    info["CFBundleName"] = entry->name;
    info["CFBundleDisplayName"] = entry->name;
    info["CFBundleIdentifier"] = entry->id;
    // MIME types are this desktop's document type identifiers.
    PlistValue::Array types;
    // Scheme handlers are no document types: "text/plain" is kept here, "x-scheme-handler/mailto"
    // is not. Schemes are reported separately below, and either key is left out when its list is
    // empty.
    for (const auto& m : entry->mimeTypes)
        if (m.rfind("x-scheme-handler/", 0) != 0) types.emplace_back(m);
    if (!types.empty())
        info["CFBundleDocumentTypes"] =
            PlistValue::Array{PlistValue::Dictionary{{"LSItemContentTypes", types}}};
    PlistValue::Array schemes;
    for (const auto& s : entry->urlSchemes())
        schemes.emplace_back(s);
    if (!schemes.empty())
        info["CFBundleURLTypes"] = PlistValue::Array{PlistValue::Dictionary{{"CFBundleURLSchemes", schemes}}};
    return info;
}

ImageRef X11AppBundles::resourceImage(const std::string&, const std::string&) const {
    return nullptr;
}

// Unlike `entryIcon`, this has no generic fallback, so the caller can tell that the entry's own
// icon was not found.
ImageRef X11AppBundles::namedIcon(const std::string& bundlePath) const {
    const auto entry = readEntry(bundlePath);
    return entry ? themedIcon(entry->icon) : nullptr;
}

ImageRef X11AppBundles::fileIcon(const std::string& path) const {
    return pathIcon(path);
}

ImageRef X11AppBundles::pathIcon(const std::string& path) {
    if (auto icon = entryIcon(path)) return icon;
    return QtAppBundles(&X11AppBundles::themedIcon).fileIcon(path);
}

ImageRef X11AppBundles::entryIcon(const std::string& path) {
    const auto entry = readEntry(path);
    if (!entry) return nullptr;
    if (auto icon = themedIcon(entry->icon)) return icon;
    // An app whose picture cannot be found shows as an app, never as the text file it is written in.
    return themedIcon("application-x-executable");
}

bool X11AppBundles::isListedApp(const std::string& bundlePath) const {
    const auto entry = readEntry(bundlePath);
    return entry && entry->isApplication() && !entry->noDisplay;
}

namespace {
// Only the two spellings tested count as vector files; any other picture comes at its own size,
// whatever `pixels` says.
ImageRef x11Picture(const std::string& file, int pixels) {
    const QString path = QString::fromStdString(file);
    if (file.ends_with(".svg") || file.ends_with(".SVG")) {
        // Drawn at the size asked for, not at the few pixels the file declares.
        QImageReader reader(path);
        reader.setScaledSize(QSize(pixels, pixels));
        return QtImage::fromQImage(reader.read());
    }
    return QtImage::fromQImage(QImage(path));
}
} // namespace

ImageRef X11AppBundles::themedIcon(const std::string& name) {
    namespace fs = std::filesystem;
    // The largest the bars draw an icon (a large icon on a dense screen), so none is blown up.
    constexpr int pixels = 256;
    // A file that is found but cannot be read does not end the search; the pixmaps folders are
    // tried next.
    if (const std::string file = X11IconTheme::findIcon(name, pixels); !file.empty())
        if (auto img = x11Picture(file, pixels)) return img;
    if (!X11IconTheme::canNameAFile(name)) return nullptr;
    // The largest "<name>_<size>" picture some packages ship in a pixmaps folder ("mini.xterm_48x48.xpm").
    const std::string prefix = name + "_";
    ImageRef best;
    // Errors go into `ec` instead of being thrown: a missing or unreadable folder ends only its
    // own loop, and opening the next one sets `ec` afresh.
    std::error_code ec;
    for (const auto& folder : X11IconTheme::pixmapFolders())
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const std::string file = it->path().filename().string();
            // The underscore in the prefix keeps "xterm" from taking "xterminal.png". The size in
            // the name is not parsed: the loaded pictures are compared by width, and of equal ones
            // the first stays.
            if (!file.starts_with(prefix)) continue;
            auto img = QtImage::fromQImage(QImage(QString::fromStdString(it->path().string())));
            if (img && (!best || img->pixelWidth > best->pixelWidth)) best = img;
        }
    return best;
}

ImageRef X11AppBundles::windowIcon(uint32_t window) const {
    Connection& x = desk_.connection();
    auto r = x.reply<xcb_get_property_reply_t>(x.askProperty(window, x.atom(Atom::netWMIcon)));
    auto data = Connection::cardinalsOf(r.get());
    if (!data) return nullptr;
    const auto picture = Properties::largestIcon(*data);
    if (!picture) return nullptr;
    const int w = static_cast<int>(picture->width), h = static_cast<int>(picture->height);
    // The property holds one 32-bit ARGB value per pixel with plain, not premultiplied, alpha,
    // which is this format.
    QImage img(w, h, QImage::Format_ARGB32);
    // Pixels lie row by row from firstPixel: in a picture 48 wide, x 5 of row 2 is item 2 * 48 + 5
    // = 101 after it.
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx)
            img.setPixel(xx, y, (*data)[picture->firstPixel + static_cast<size_t>(y * w + xx)]);
    return QtImage::fromQImage(img);
}

} // namespace Platform::X11
