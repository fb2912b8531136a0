/*
 * Answers from disk on each call and caches nothing; the only state is the theme lookup given at
 * construction. Bundle contents come through one size-limited read, and a failed read or decode
 * gives an empty optional or a null image instead of an error. File icons take another path, from
 * MIME type to icon name to theme picture, with a painted page as the last resort.
 */
#include "Platform/Qt/QtAppBundles.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>

#include <cstring>
#include <filesystem>

#include "Platform/Support/InputLimits.h"
#include "Platform/Support/PlistXml.h"
#include "Platform/Support/QtImage.h"

namespace Platform {
namespace {

// Information lists are small; anything larger is not one.
constexpr std::uintmax_t maxInfoBytes = 4 * 1024 * 1024;
constexpr std::uintmax_t maxImageBytes = 64 * 1024 * 1024;
// Two pixels per point, so the icon has detail to spare on a double-density screen.
constexpr int iconPixels = 256;
constexpr double iconPoints = 128;

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::uintmax_t limit) {
    auto read = InputLimits::readFile(file.string(), static_cast<std::size_t>(limit));
    if (read.status != InputLimits::FileContents::Status::read) return std::nullopt;
    return std::move(read.text);
}

} // namespace

bool QtAppBundles::isApp(const std::string& path) const {
    const QFileInfo info(QString::fromStdString(path));
    return info.isDir() && info.suffix().compare(QStringLiteral("app"), Qt::CaseInsensitive) == 0;
}

// The root of the list must be a dictionary: a file that decodes to another kind of value gives
// none. The result is a copy, independent of the decoded tree.
std::optional<PlistValue::Dictionary> QtAppBundles::infoDictionary(const std::string& bundlePath) const {
    const auto text =
        readWholeFile(std::filesystem::path(bundlePath) / "Contents" / "Info.plist", maxInfoBytes);
    if (!text) return std::nullopt;
    const auto value = PlistXml::decode(*text);
    if (!value || !value->asDictionary()) return std::nullopt;
    return *value->asDictionary();
}

ImageRef QtAppBundles::resourceImage(const std::string& bundlePath, const std::string& fileName) const {
    // Checked before the name is joined: `/` on filesystem paths drops the whole left side when
    // the right one is absolute.
    if (!isPlainFileName(fileName)) return nullptr;
    const auto bytes =
        readWholeFile(std::filesystem::path(bundlePath) / "Contents" / "Resources" / fileName, maxImageBytes);
    if (!bytes) return nullptr;
    const QImage image = QImage::fromData(QByteArray::fromStdString(*bytes));
    if (image.isNull()) return nullptr;
    // The size in points is pixels over ratio: 64 pixels at ratio 2 make 32 points. A ratio of
    // zero or less counts as 1.
    const double scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QtImage::fromQImage(image, Size{image.width() / scale, image.height() / scale});
}

ImageRef QtAppBundles::fileIcon(const std::string& path) const {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return nullptr;
    if (themedIcon_) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        // A folder's broader kind is "folder" in the MIME database, as a file manager shows it.
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            // A null or unviewable picture moves on to the next name, so the first usable one
            // wins.
            const ImageRef found = themedIcon_(name.toStdString());
            const QImage image = found ? QtImage::view(*found) : QImage();
            if (!image.isNull())
                return QtImage::fromQImage(
                    image.scaled(iconPixels, iconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                    Size{iconPoints, iconPoints});
        }
    }
    // Where the theme has nothing for it, a plain page stands for the file.
    QImage tile(iconPixels, iconPixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 230, 236));
    // The page is 160 by 208 pixels, centred in the 256-pixel tile.
    p.drawRoundedRect(QRectF(48, 24, iconPixels - 96, iconPixels - 48), 12, 12);
    p.end();
    return QtImage::fromQImage(tile, Size{iconPoints, iconPoints});
}

} // namespace Platform
