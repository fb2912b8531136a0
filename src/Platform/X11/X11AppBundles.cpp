#include "Platform/X11/X11AppBundles.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QThread>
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

std::optional<DesktopEntry> X11AppBundles::readEntry(const std::string& path) {
    namespace fs = std::filesystem;
    if (fs::path(path).extension() != ".desktop") return std::nullopt;
    const auto read = InputLimits::readFile(path);
    if (read.status != InputLimits::FileContents::Status::read) return std::nullopt;
    auto entry = DesktopEntries::parse(read.text);
    if (!entry) return std::nullopt;
    entry->path = path;
    entry->id = fs::path(path).stem().string();
    // Inside an applications folder the id is the path below it, as a scan names it ("kde4-app").
    for (const auto& folder : DesktopEntries::applicationFolders()) {
        const std::string prefix = folder + "/";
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

ImageRef X11AppBundles::fileIcon(const std::string& path) const {
    if (auto entry = readEntry(path)) {
        if (auto icon = themedIcon(entry->icon)) return icon;
    }
    return QtAppBundles().fileIcon(path);
}

ImageRef X11AppBundles::themedIcon(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty()) return nullptr;
    if (name.front() == '/') return QtImage::fromQImage(QImage(QString::fromStdString(name)));
    // A name is looked up inside the icon folders; "../x" or "a/b" would reach out of them.
    if (!AppBundles::isPlainFileName(name)) return nullptr;
    // The user's theme with the themes it inherits, hicolor last; Qt's icon loader serves the main
    // thread only, so other threads search hicolor themselves.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
        if (!icon.isNull())
            if (auto img = QtImage::fromQImage(icon.pixmap(256, 256).toImage())) return img;
    }
    static const char* sizes[] = {"256x256", "128x128", "96x96", "64x64", "48x48", "32x32", "24x24", "16x16"};
    const bool svg = QImageReader::supportedImageFormats().contains("svg");
    std::error_code ec;
    for (const auto& base : X11IconTheme::searchFolders()) {
        const fs::path theme = fs::path(base) / "hicolor";
        if (!fs::is_directory(theme, ec)) continue;
        for (const char* size : sizes) {
            const fs::path file = theme / size / "apps" / (name + ".png");
            if (fs::exists(file, ec))
                if (auto img = QtImage::fromQImage(QImage(QString::fromStdString(file.string())))) return img;
        }
        if (svg) {
            const fs::path file = theme / "scalable" / "apps" / (name + ".svg");
            if (fs::exists(file, ec)) {
                QImageReader reader(QString::fromStdString(file.string()));
                reader.setScaledSize(QSize(128, 128));
                if (auto img = QtImage::fromQImage(reader.read())) return img;
            }
        }
    }
    // The pixmaps folder: "<name>.png", else the largest "<name>_<size>" picture some packages ship.
    const fs::path pixmaps("/usr/share/pixmaps");
    for (const char* ext : {".png", ".xpm"}) {
        const fs::path file = pixmaps / (name + ext);
        if (fs::exists(file, ec))
            if (auto img = QtImage::fromQImage(QImage(QString::fromStdString(file.string())))) return img;
    }
    ImageRef best;
    for (auto it = fs::directory_iterator(pixmaps, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.rfind(name + "_", 0) != 0) continue;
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
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int xx = 0; xx < w; ++xx)
            img.setPixel(xx, y, (*data)[picture->firstPixel + static_cast<size_t>(y * w + xx)]);
    return QtImage::fromQImage(img);
}

} // namespace Platform::X11
