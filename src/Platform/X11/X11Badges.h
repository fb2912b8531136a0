#pragma once
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Base/ObserverList.h"
#include "Platform/BadgeSource.h"

namespace Platform::X11 {

class X11Desktop;

/// Badges from the launcher-entry signal apps send on the session bus
/// ("com.canonical.Unity.LauncherEntry" "Update": the app's "application://<id>.desktop" and its
/// count, whether the count shows, and urgency). Each signal changes only the keys it carries.
/// Any process may send anything: a message is read only when its signature is "sa{sv}", a value
/// only when it has its key's type, and what is ignored is noted now and then in the debug log.
class X11Badges final : public QObject, public BadgeSource {
    Q_OBJECT
  public:
    explicit X11Badges(X11Desktop& desk);
    ~X11Badges() override;

    /// Whether the session bus could be listened to.
    bool isListening() const { return listening_; }
    std::vector<AppBadge> badges() const override;
    ObserverToken observe(std::function<void()> changed) override;

    /// Takes in one signal's arguments.
    void apply(const std::string& appURI, const QVariantMap& properties);

  private slots:
    void onMessage(const QDBusMessage& message);

  private:
    void ignored(const std::string& what);
    struct State {
        int64_t count = 0;
        bool countVisible = false;
        bool urgent = false;
    };
    X11Desktop& desk_;
    bool listening_ = false;
    mutable std::mutex mutex_; // the badges are read off the main thread
    std::map<std::string, State> states_;
    std::optional<std::chrono::steady_clock::time_point> lastIgnoredLog_;
    std::uint64_t ignoredSinceLog_ = 0;
    ObserverList<std::function<void()>> observers_;
};

} // namespace Platform::X11
