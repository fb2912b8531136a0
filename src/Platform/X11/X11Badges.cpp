#include "Platform/X11/X11Badges.h"

#include <QDBusConnection>

#include "Platform/X11/X11Desktop.h"

namespace Platform::X11 {

X11Badges::X11Badges(X11Desktop& desk) : desk_(desk) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Any sender, any path: apps send it from wherever they like.
    listening_ = bus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", this,
                             SLOT(onUpdate(QString, QVariantMap)));
}

X11Badges::~X11Badges() {
    if (listening_)
        QDBusConnection::sessionBus().disconnect(QString(), QString(), "com.canonical.Unity.LauncherEntry",
                                                 "Update", this, SLOT(onUpdate(QString, QVariantMap)));
}

void X11Badges::onUpdate(const QString& appURI, const QVariantMap& properties) {
    apply(appURI.toStdString(), properties);
}

void X11Badges::apply(const std::string& appURI, const QVariantMap& properties) {
    {
        std::lock_guard lock(mutex_);
        State& s = states_[appURI];
        if (properties.contains("count")) s.count = properties.value("count").toLongLong();
        if (properties.contains("count-visible")) s.countVisible = properties.value("count-visible").toBool();
        if (properties.contains("urgent")) s.urgent = properties.value("urgent").toBool();
    }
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
