#pragma once
#include <QDate>
#include <QObject>
#include <string>

class QSocketNotifier;

namespace Platform {
class NotificationCenter;
}

namespace Platform::X11 {

/// The changes of time this desktop announces, for the live calendar and clock icons: the local
/// date turning over (`SystemEvent::dayChanged`), the wall clock being set (`clockChanged`), the
/// time zone changing (`timeZoneChanged`) and the machine waking from sleep (`Workspace::didWake`).
/// All of them are pushed: a kernel timer at the next local midnight that is also cancelled when the
/// clock is set, a watch on the zone file's folder, and logind's `PrepareForSleep` signal on the
/// system bus. Nothing polls. Main thread.
class X11TimeEvents final : public QObject {
    Q_OBJECT
  public:
    /// `system` gets the time events and `workspace` the wake; `zoneFile` names the local time zone.
    X11TimeEvents(NotificationCenter& system, NotificationCenter& workspace,
                  std::string zoneFile = "/etc/localtime");
    ~X11TimeEvents() override;

    void start();
    void stop();

  private slots:
    void prepareForSleep(bool sleeping);

  private:
    void armMidnight();
    void timerFired();
    void zoneFolderChanged();

    NotificationCenter& system_;
    NotificationCenter& workspace_;
    std::string zoneFile_;
    int timer_ = -1;
    int inotify_ = -1;
    QSocketNotifier* timerNotifier_ = nullptr;
    QSocketNotifier* zoneNotifier_ = nullptr;
    /// The local date when last looked at, to tell a clock set across midnight.
    QDate today_;
    bool busConnected_ = false;
};

} // namespace Platform::X11
