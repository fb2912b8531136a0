/*
 * Opens files and addresses with the desktop's default programs and shows files in the file
 * manager. For a local path, open checks that it exists and asks couldRun; what could run is only
 * revealed, the rest goes to the default handler. For other addresses it first asks hasHandler,
 * which searches the desktop's registry files in the configuration and data directories. Those
 * lists are fixed at construction, but the files in them are read anew on each question.
 */
#include "Platform/Qt/QtWorkspaceServices.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#ifdef TAVRELIN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include "Platform/Support/InputLimits.h"

namespace Platform {

namespace {

std::vector<std::string> qtStandardDirs(QStandardPaths::StandardLocation where) {
    std::vector<std::string> dirs;
    for (const QString& d : QStandardPaths::standardLocations(where))
        dirs.push_back(d.toStdString());
    return dirs;
}

/// Whether a registry file names a handler for `mime` ("key=value;..." lines, or a desktop
/// entry's MimeType list).
bool registryNamesHandler(const QString& file, const QString& mime) {
    const auto read = InputLimits::readFile(file.toStdString());
    // A file that is missing or cannot be read names no handler, so the search goes on with the
    // next one.
    if (read.status != InputLimits::FileContents::Status::read) return false;
    const QByteArray bytes = QByteArray::fromStdString(read.text);
    QTextStream in(bytes);
    const bool desktopEntry = file.endsWith(QLatin1String(".desktop"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (desktopEntry) {
            if (!line.startsWith(QLatin1String("MimeType="))) continue;
            // Skips the 9 characters of "MimeType=". From
            // "MimeType=text/html;x-scheme-handler/https;" this leaves two types, and the match
            // must be a whole entry.
            const auto types = line.mid(9).split(u';', Qt::SkipEmptyParts);
            if (types.contains(mime)) return true;
        } else if (line.startsWith(mime + u'=')) {
            // A key with nothing after it names no handler: "x-scheme-handler/https=" does not
            // count, "x-scheme-handler/https=browser.desktop;" does.
            if (!line.mid(mime.size() + 1).split(u';', Qt::SkipEmptyParts).isEmpty()) return true;
        }
    }
    return false;
}

} // namespace

// An empty list means the standard directories of the desktop; a list that is given replaces them
// entirely.
QtWorkspaceServices::QtWorkspaceServices(std::vector<std::string> dataDirs,
                                         std::vector<std::string> configDirs)
    : dataDirs_(dataDirs.empty() ? qtStandardDirs(QStandardPaths::GenericDataLocation) : std::move(dataDirs)),
      configDirs_(configDirs.empty() ? qtStandardDirs(QStandardPaths::GenericConfigLocation)
                                     : std::move(configDirs)) {}

bool QtWorkspaceServices::hasHandler(const std::string& scheme) const {
    if (scheme.empty()) return false;
    if (scheme == "file") return true; // the file manager
    // Schemes are looked up as MIME types in lower case, so "HTTPS" is searched as
    // x-scheme-handler/https.
    const QString mime = QStringLiteral("x-scheme-handler/") + QString::fromStdString(scheme).toLower();
    for (const auto& dir : configDirs_)
        if (registryNamesHandler(QString::fromStdString(dir) + "/mimeapps.list", mime)) return true;
    for (const auto& dir : dataDirs_) {
        const QString apps = QString::fromStdString(dir) + "/applications";
        if (registryNamesHandler(apps + "/mimeapps.list", mime) ||
            registryNamesHandler(apps + "/mimeinfo.cache", mime))
            return true;
        // The lists and the cache come first because this last resort reads the desktop entries
        // one by one, subfolders included, until one matches.
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (registryNamesHandler(it.next(), mime)) return true;
    }
    return false;
}

bool QtWorkspaceServices::couldRun(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // Directories often carry the executable permission, which there means that they may be
    // entered, so they are ruled out before that test.
    if (!info.exists() || info.isDir()) return false;
    if (info.isExecutable()) return true;
    static const char* const runnable[] = {"application/x-executable",
                                           "application/x-sharedlib",
                                           "application/x-desktop",
                                           "application/x-shellscript",
                                           "application/x-ms-dos-executable",
                                           "application/vnd.appimage",
                                           "application/x-msdownload",
                                           "application/x-perl",
                                           "text/x-python",
                                           "application/x-executable-script"};
    QMimeDatabase db;
    // A file without the executable permission can still be started by the program that handles
    // its type, so the type counts as well. Testing with inherits also catches types derived from
    // those listed.
    const QMimeType type = db.mimeTypeForFile(info);
    for (const char* kind : runnable)
        if (type.inherits(QLatin1String(kind))) return true;
    // Catches a desktop entry by its name, in upper or lower case, where its type did not tell.
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

// True means that a file manager answered the call. The calling thread is blocked until then.
bool QtWorkspaceServices::revealInFileManager(const std::vector<std::string>& paths) const {
#ifdef TAVRELIN_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QStringList uris;
    for (const auto& p : paths)
        uris << QUrl::fromLocalFile(QString::fromStdString(p)).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of addresses and a startup id, which is left empty here.
    call << uris << QString();
    // A file manager that does not answer within two seconds is taken as absent.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage;
#else
    (void)paths;
    return false;
#endif
}

bool QtWorkspaceServices::open(const std::string& urlOrPath) const {
    // Only a leading slash marks a plain path; anything else is read as an address.
    const QUrl url = urlOrPath.starts_with("/") ? QUrl::fromLocalFile(QString::fromStdString(urlOrPath))
                                                : QUrl(QString::fromStdString(urlOrPath));
    // A relative path such as "notes.txt" has no scheme and ends here.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    if (url.isLocalFile()) {
        const std::string path = url.toLocalFile().toStdString();
        if (!QFileInfo::exists(url.toLocalFile())) return false;
        // Handing a program to the default handler may start it; showing it cannot.
        if (couldRun(path)) return revealInFileManager({path});
        return QDesktopServices::openUrl(url);
    }
    // Asked first, so that a scheme without a registered program gives false instead of being
    // passed to the desktop.
    if (!hasHandler(url.scheme().toStdString())) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace Platform
