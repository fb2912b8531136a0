/*
 * Reads the desktop's list of recently used files and answers searches by folder, time and MIME
 * type. A search goes to a serial queue, where the file is read, parse turns its XML into
 * bookmarks and matches filters and sorts them; the result is then posted back to the run loop.
 * The caller's search object is the only lasting reference, so dropping it cancels as surely as
 * stop does. parse and matches are static and keep no state between searches, so every search sees
 * the file as it is at that time.
 */
#include "Platform/X11/XbelRecentDocuments.h"

#include <QDateTime>
#include <QMimeDatabase>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "Platform/Support/InputLimits.h"

namespace Platform::X11 {

namespace {
class XbelSearch final : public RecentDocumentsSearch {
  public:
    void stop() override { stopped = true; }
    // Atomic because stop is called on the caller's side while the queue's thread reads it.
    std::atomic<bool> stopped{false};
};

std::string xbelDefaultFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset; otherwise the path would become
    // "/recently-used.xbel" at the root.
    if (dataHome && *dataHome) return std::string(dataHome) + "/recently-used.xbel";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/recently-used.xbel";
}
} // namespace

XbelRecentDocuments::XbelRecentDocuments(RunLoop& loop, std::string file)
    : loop_(loop), file_(file.empty() ? xbelDefaultFile() : std::move(file)) {}

std::vector<XbelBookmark> XbelRecentDocuments::parse(const std::string& xml) {
    std::vector<XbelBookmark> out;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    // Points into out, whose elements may move when it grows. That is harmless because each
    // bookmark start clears it before anything is appended and sets it again after.
    XbelBookmark* current = nullptr;
    // A syntax error also ends the loop, so the bookmarks read before a damaged spot are still
    // returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("bookmark")) {
            const QUrl url(reader.attributes().value("href").toString());
            // Cleared before the skips below, so the MIME type inside a skipped bookmark is not
            // written to the one before it.
            current = nullptr;
            if (!url.isLocalFile()) continue;
            // "a/../../b" would pass for a file inside a folder it is not in.
            const std::string path =
                std::filesystem::path(url.toLocalFile().toStdString()).lexically_normal().string();
            // Scopes are compared as path prefixes, which only means something for absolute paths.
            if (path.empty() || path.front() != '/') continue;
            XbelBookmark b;
            b.path = path;
            // The latest of the three times is when it was last used.
            double latest = 0;
            // Missing or unreadable times are passed over. With modified at 100 s, visited at 250
            // s and no added, the result is 250.0, in seconds since 1970; with none readable it
            // stays 0.
            for (const char* key : {"modified", "visited", "added"}) {
                const auto when =
                    QDateTime::fromString(reader.attributes().value(key).toString(), Qt::ISODateWithMs);
                if (when.isValid()) latest = std::max(latest, when.toMSecsSinceEpoch() / 1000.0);
            }
            b.lastUsed = latest;
            out.push_back(b);
            current = &out.back();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("mime-type") && current) {
            current->mimeType = reader.attributes().value("type").toString().toStdString();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("bookmark")) {
            current = nullptr;
        }
    }
    return out;
}

std::vector<RecentDocumentItem> XbelRecentDocuments::matches(const std::vector<XbelBookmark>& bookmarks,
                                                             const RecentDocumentsQuery& query) {
    std::string scope =
        query.scopeFolder.empty() ? "" : std::filesystem::path(query.scopeFolder).lexically_normal().string();
    // The closing slash makes the prefix end at a folder name: "/home/u/Doc" becomes
    // "/home/u/Doc/" and no longer matches "/home/u/Documents/a.txt".
    if (!scope.empty() && scope.back() != '/') scope += '/';
    QMimeDatabase db;
    QStringList wantedTypes;
    for (const auto& wanted : query.contentTypes)
        wantedTypes.push_back(QString::fromStdString(wanted));
    // A type found by file name runs the database's name patterns, some compiled anew on each
    // lookup: once per file.
    std::unordered_map<std::string, QMimeType> byFileName;
    std::vector<RecentDocumentItem> out;
    for (const auto& b : bookmarks) {
        // rfind from position 0 can match only at the start, so this is a prefix test that does
        // not scan the rest of the path.
        if (!scope.empty() && b.path.rfind(scope, 0) != 0) continue;
        // A file used exactly at usedSince stays in.
        if (b.lastUsed < query.usedSince) continue;
        QMimeType type = db.mimeTypeForName(QString::fromStdString(b.mimeType));
        // The list's own type comes first; the file name decides only when the database does not
        // know that type or none was given.
        if (!type.isValid()) {
            // added is true only the first time a path turns up, so a path listed twice is looked
            // up once. MatchExtension goes by the name alone and does not open the file.
            auto [known, added] = byFileName.try_emplace(b.path);
            if (added)
                known->second =
                    db.mimeTypeForFile(QString::fromStdString(b.path), QMimeDatabase::MatchExtension);
            type = known->second;
        }
        bool typed = false;
        // Equal names match even for a type the database does not know; inheritance adds the
        // broader ones, as text/x-csrc counts as text/plain. A query with no content types matches
        // nothing.
        for (std::size_t i = 0; i < query.contentTypes.size(); ++i)
            if (b.mimeType == query.contentTypes[i] ||
                (type.isValid() && type.inherits(wantedTypes[static_cast<qsizetype>(i)])))
                typed = true;
        if (typed) out.push_back({b.path, b.lastUsed});
    }
    // Stable, so files with the same time keep the order of the list. Every item was given a time
    // above, so the dereference always has a value.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return *a.lastUsed > *b.lastUsed; });
    return out;
}

std::shared_ptr<RecentDocumentsSearch> XbelRecentDocuments::start(const RecentDocumentsQuery& query,
                                                                  Gathered gathered) {
    // The queued work holds this only weakly; a strong reference there would keep a search running
    // after its caller had let go.
    auto search = std::make_shared<XbelSearch>();
    // The list may run to megabytes: it is read and parsed off the main thread, one search at a
    // time, so opening a menu never waits for it.
    loop_.queue(queueName).async([loop = &loop_, file = file_, query,
                                  weak = std::weak_ptr<XbelSearch>(search),
                                  gathered = std::move(gathered)]() mutable {
        // Checked before the read to save the work, and again on the loop, because the search may
        // be stopped while the file is being parsed.
        if (auto s = weak.lock(); !s || s->stopped) return;
        // Another program's file: never a blocking read, nor one without end.
        const auto read = InputLimits::readFile(file);
        auto results = matches(parse(read.text), query);
        loop->post([weak, gathered = std::move(gathered), results = std::move(results)]() mutable {
            auto s = weak.lock();
            if (s && !s->stopped && gathered) gathered(std::move(results));
        });
    });
    return search;
}

std::optional<std::string> XbelRecentDocuments::typeForExtension(const std::string& extension) const {
    if (extension.empty()) return std::nullopt;
    QMimeDatabase db;
    // The database matches whole file names, so the extension is given a made-up one: "pdf" is
    // asked as "file.pdf". For unknown extensions it answers with its default type,
    // application/octet-stream, which counts as none here.
    const QMimeType type =
        db.mimeTypeForFile(QString::fromStdString("file." + extension), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return std::nullopt;
    return type.name().toStdString();
}

} // namespace Platform::X11
