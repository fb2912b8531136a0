/*
 * Collects the badges that apps announce on the session bus and answers with those of installed
 * apps. A signal passes through `onMessage`, which checks its shape, to `apply`, which merges it
 * into the shared states under the mutex and then tells the observers. Names are matched to
 * desktop entries only when `badges` is called, so a signal may come before its app is installed.
 * States are never removed, which is why their number is capped.
 */
#include "Platform/X11/X11Badges.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

#include "Platform/X11/X11Desktop.h"

Q_LOGGING_CATEGORY(lcX11Badges, "tavrelin.x11.badges")

namespace Platform::X11 {

namespace {

constexpr const char* launcherEntryInterface = "com.canonical.Unity.LauncherEntry";
// Apps name themselves as "application://<id>.desktop": nothing longer is a desktop entry's id.
constexpr int maxAppURILength = 1024;
// One entry per app that ever sent a badge; a sender that makes up names stops filling it here.
constexpr std::size_t maxApps = 512;

// Takes whole-number types only; a double or a string gives none, even if its value is whole.
std::optional<int64_t> integerOf(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return v.toLongLong();
    // Values above the signed range are held at its top, since a plain cast would turn the largest
    // ones into negative counts.
    case QMetaType::ULongLong:
        return static_cast<int64_t>(
            std::min<qulonglong>(v.toULongLong(), std::numeric_limits<int64_t>::max()));
    default:
        return std::nullopt;
    }
}

// No conversion is made: the integer 1 is not taken for true.
std::optional<bool> boolOf(const QVariant& v) {
    if (v.metaType().id() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

} // namespace

// Without a session bus the object still works, but hears no signals and stays without badges
// unless `apply` is called directly.
X11Badges::X11Badges(X11Desktop& desk) : desk_(desk) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Any sender, any path: apps send it from wherever they like. Taken as the raw message, so that
    // nothing is unpacked before its signature is known to be the one the signal has.
    listening_ = bus.connect(QString(), QString(), launcherEntryInterface, "Update", this,
                             SLOT(onMessage(QDBusMessage)));
}

// The arguments must repeat those of the connect call exactly, or the subscription is not found.
X11Badges::~X11Badges() {
    if (listening_)
        QDBusConnection::sessionBus().disconnect(QString(), QString(), launcherEntryInterface, "Update", this,
                                                 SLOT(onMessage(QDBusMessage)));
}

void X11Badges::onMessage(const QDBusMessage& message) {
    if (message.signature() != QLatin1String("sa{sv}")) {
        // The signature is the sender's text, so only its first 64 characters go into the log.
        ignored("a signal of signature \"" + message.signature().left(64).toStdString() + "\"");
        return;
    }
    const QList<QVariant> args = message.arguments();
    if (args.size() != 2 || args[0].metaType().id() != QMetaType::QString) {
        ignored("a signal whose arguments do not match its signature");
        return;
    }
    const QString uri = args[0].toString();
    if (uri.isEmpty() || uri.size() > maxAppURILength) {
        ignored("a signal for no app, or a name too long to be one");
        return;
    }
    // The signature says a{sv}: a map of strings to variants, safe to unpack now.
    QVariantMap properties;
    // A map arrives either still packed as a QDBusArgument or already as a QVariantMap, so both
    // are accepted.
    if (args[1].metaType() == QMetaType::fromType<QDBusArgument>())
        properties = qdbus_cast<QVariantMap>(args[1]);
    else if (args[1].metaType().id() == QMetaType::QVariantMap)
        properties = args[1].toMap();
    else {
        ignored("a signal whose properties are no map");
        return;
    }
    apply(uri.toStdString(), properties);
}

// Takes no lock, and must not: `apply` calls it once with mutex_ held. Each call is counted before
// the time check, so a line covers the silent ones too: after a first line, 500 calls within the
// minute and one later print 501.
void X11Badges::ignored(const std::string& what) {
    ++ignoredSinceLog_;
    // One line now and then, however fast a sender repeats itself.
    const auto now = std::chrono::steady_clock::now();
    if (lastIgnoredLog_ && now - *lastIgnoredLog_ < std::chrono::seconds(60)) return;
    qCDebug(lcX11Badges, "Ignored %s on %s (%llu ignored since the last note)", what.c_str(),
            launcherEntryInterface, static_cast<unsigned long long>(ignoredSinceLog_));
    lastIgnoredLog_ = now;
    ignoredSinceLog_ = 0;
}

// A key that is absent or has the wrong type leaves the stored value as it was, while the other
// keys still apply. The values are converted before the lock is taken.
void X11Badges::apply(const std::string& appURI, const QVariantMap& properties) {
    std::optional<int64_t> count;
    std::optional<bool> countVisible, urgent;
    if (auto it = properties.find("count"); it != properties.end())
        if (!(count = integerOf(*it))) ignored("a count that is no whole number");
    if (auto it = properties.find("count-visible"); it != properties.end())
        if (!(countVisible = boolOf(*it))) ignored("a count-visible that is no Boolean");
    if (auto it = properties.find("urgent"); it != properties.end())
        if (!(urgent = boolOf(*it))) ignored("an urgent that is no Boolean");
    {
        std::lock_guard lock(mutex_);
        auto it = states_.find(appURI);
        if (it == states_.end()) {
            // The cap turns away only new names; apps already known go on updating. Returning here
            // also skips the observers, as nothing changed.
            if (states_.size() >= maxApps) {
                ignored("a badge of one app too many");
                return;
            }
            it = states_.emplace(appURI, State{}).first;
        }
        State& s = it->second;
        if (count) s.count = *count;
        if (countVisible) s.countVisible = *countVisible;
        if (urgent) s.urgent = *urgent;
    }
    // Called after the lock is released, so that an observer may call `badges`, which takes the
    // same mutex.
    observers_.forEach([](const auto& changed) {
        if (changed) changed();
    });
}

std::vector<AppBadge> X11Badges::badges() const {
    const std::string prefix = "application://";
    const auto entries = desk_.entries();
    std::vector<AppBadge> out;
    std::lock_guard lock(mutex_);
    for (const auto& [uri, s] : states_) {
        AppBadge b;
        std::string id = uri.rfind(prefix, 0) == 0 ? uri.substr(prefix.size()) : uri;
        if (id.size() > 8 && id.ends_with(".desktop")) id.resize(id.size() - 8);
        for (const auto& e : entries)
            if (e.id == id) {
                b.appURL = "file://" + e.path;
                b.title = e.name;
            }
        if (b.appURL.empty()) continue; // no installed app by that name
        // A visible count above zero wins over urgency: 3 with urgent shows "3", 0 with urgent
        // shows the dot. With neither, the app is still listed, with its label left unset.
        if (s.countVisible && s.count > 0)
            b.label = std::to_string(s.count);
        else if (s.urgent)
            b.label = "\u2022";
        out.push_back(std::move(b));
    }
    return out;
}

ObserverToken X11Badges::observe(std::function<void()> changed) {
    return observers_.add(std::move(changed));
}

} // namespace Platform::X11
