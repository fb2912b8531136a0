/*
 * Launches a desktop entry's app by calling its `org.freedesktop.Application` object on the
 * session bus, then asks the bus which process owns that name. `activate` checks the id with
 * `isBusName`, builds the path with `objectPath` and sends the call without blocking. The two
 * replies arrive one after the other, and `done` moves along from the first callback to the
 * second. When the id is no bus name or there is no session bus, `done` runs before `activate`
 * returns; otherwise it runs later, from the event loop.
 */
#include "Platform/X11/X11BusActivation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace Platform::X11::BusActivation {

namespace {
// Starting an app over the bus may take it a while; a hung one costs this much, then the Exec line.
constexpr int busActivationTimeoutMs = 10000;

bool busNamePartOK(const std::string& part) {
    if (part.empty() || (part.front() >= '0' && part.front() <= '9')) return false;
    for (char c : part)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}
} // namespace

// The length is checked first, then each part between dots. "org.example.App" passes with three
// parts, "editor" fails with one, and "org..App" or "org." fails because a part is empty.
bool isBusName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    size_t parts = 0, start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        if (!busNamePartOK(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

std::string objectPath(const std::string& busName) {
    std::string path = "/" + busName;
    // A bus name may hold '-' but an object path may not, so it becomes '_'. The name is taken as
    // already checked by `isBusName`.
    for (char& c : path)
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    return path;
}

void activate(const DesktopEntry& entry, const std::vector<std::string>& uris,
              std::function<void(std::optional<int32_t>, const std::string&)> done) {
    auto fail = [&done](const std::string& why) {
        if (done) done(std::nullopt, why);
    };
    if (!isBusName(entry.id)) return fail("\"" + entry.id + "\" is no bus name");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return fail("no session bus");
    const QString name = QString::fromStdString(entry.id);
    QDBusMessage call =
        QDBusMessage::createMethodCall(name, QString::fromStdString(objectPath(entry.id)),
                                       "org.freedesktop.Application", uris.empty() ? "Activate" : "Open");
    if (!uris.empty()) {
        QStringList list;
        for (const auto& u : uris)
            list << QString::fromStdString(u);
        call << list;
    }
    // Both methods end with a dictionary of platform data. It is sent empty, but leaving it out
    // would change the call's signature.
    call << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, busActivationTimeoutMs));
    // From here the callback owns `done`, so `fail`, which refers to the local one, must not be
    // used again. The lambda is mutable so that `done` can be moved on to the second callback.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done), name](QDBusPendingCallWatcher* w) mutable {
                         w->deleteLater();
                         if (w->isError()) {
                             if (done) done(std::nullopt, w->error().message().toStdString());
                             return;
                         }
                         // The app is up: the bus names the process that owns its name.
                         QDBusMessage ask = QDBusMessage::createMethodCall(
                             "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID");
                         ask << name;
                         auto* pidWatcher = new QDBusPendingCallWatcher(
                             QDBusConnection::sessionBus().asyncCall(ask, busActivationTimeoutMs));
                         QObject::connect(pidWatcher, &QDBusPendingCallWatcher::finished, pidWatcher,
                                          [done = std::move(done)](QDBusPendingCallWatcher* p) {
                                              p->deleteLater();
                                              QDBusPendingReply<uint> reply = *p;
                                              // The app has already answered, so a failed pid
                                              // lookup still counts as a start and gives pid 0,
                                              // not an empty optional.
                                              const int32_t pid =
                                                  reply.isValid() ? static_cast<int32_t>(reply.value()) : 0;
                                              if (done) done(pid, std::string());
                                          });
                     });
}

} // namespace Platform::X11::BusActivation
