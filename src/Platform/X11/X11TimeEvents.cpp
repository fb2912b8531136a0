/*
 * Turns kernel and bus events into posts on two notification centers. start() opens a timer
 * descriptor and a folder watch, each read through a socket notifier on the Qt event loop, and
 * subscribes to a system bus signal; stop() undoes all three. The timer and zone handlers share
 * today_: each compares it with the current date, posts a day change if they differ, stores the
 * new date and arms the timer for the next local midnight.
 */
#include "Platform/X11/X11TimeEvents.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Platform/NotificationCenter.h"
#include "Platform/SystemEvents.h"
#include "Platform/Workspace.h"

namespace Platform::X11 {

X11TimeEvents::X11TimeEvents(NotificationCenter& system, NotificationCenter& workspace, std::string zoneFile)
    : system_(system), workspace_(workspace), zoneFile_(std::move(zoneFile)) {}

X11TimeEvents::~X11TimeEvents() {
    stop();
}

void X11TimeEvents::start() {
    // The open timer marks a started object, so a second call does not create the descriptors and
    // notifiers twice.
    if (timer_ >= 0) return;
    today_ = QDate::currentDate();
    timer_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ >= 0) {
        timerNotifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
        connect(timerNotifier_, &QSocketNotifier::activated, this, [this] { timerFired(); });
        armMidnight();
    }
    // The zone file is replaced, not written in place (a new link or file renamed over it), so its
    // folder is what is watched.
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0) {
        const std::string folder = std::filesystem::path(zoneFile_).parent_path().string();
        if (inotify_add_watch(inotify_, folder.c_str(),
                              IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB) < 0) {
            ::close(inotify_);
            inotify_ = -1;
        } else {
            zoneNotifier_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
            connect(zoneNotifier_, &QSocketNotifier::activated, this, [this] { zoneFolderChanged(); });
        }
    }
    // The signature is part of the match: a signal of another shape never reaches the slot.
    busConnected_ = QDBusConnection::systemBus().connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                                         "org.freedesktop.login1.Manager", "PrepareForSleep",
                                                         "b", this, SLOT(prepareForSleep(bool)));
}

void X11TimeEvents::stop() {
    if (busConnected_)
        QDBusConnection::systemBus().disconnect("org.freedesktop.login1", "/org/freedesktop/login1",
                                                "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                                                this, SLOT(prepareForSleep(bool)));
    busConnected_ = false;
    // The notifiers go before their descriptors are closed, so the event loop never watches a
    // closed or reused number.
    delete timerNotifier_;
    timerNotifier_ = nullptr;
    delete zoneNotifier_;
    zoneNotifier_ = nullptr;
    if (timer_ >= 0) ::close(timer_);
    if (inotify_ >= 0) ::close(inotify_);
    timer_ = inotify_ = -1;
}

void X11TimeEvents::armMidnight() {
    if (timer_ < 0) return;
    // startOfDay() gives the first valid moment of tomorrow, even in a zone whose clock change
    // skips midnight.
    const qint64 ms = QDate::currentDate().addDays(1).startOfDay().toMSecsSinceEpoch();
    itimerspec at{};
    at.it_value.tv_sec = time_t(ms / 1000);
    // The remainder in milliseconds becomes nanoseconds: 1700000000250 ms gives 1700000000 s and
    // 250000000 ns.
    at.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    // Cancelled as soon as someone sets the clock: that is the clock-changed event.
    timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr);
}

void X11TimeEvents::timerFired() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(timer_, &expirations, sizeof expirations);
    // After the clock is set, the read fails with ECANCELED instead of returning an expiration
    // count.
    const bool clockSet = n < 0 && errno == ECANCELED;
    if (n < 0 && !clockSet) return; // nothing to read after all
    const QDate now = QDate::currentDate();
    if (clockSet) system_.post(SystemEvent::clockChanged);
    // A clock set within the same day posts only the clock change; one set across midnight posts
    // both.
    if (now != today_) system_.post(SystemEvent::dayChanged);
    today_ = now;
    // The timer has no interval and fires once, so each expiry or cancellation needs a new
    // deadline.
    armMidnight();
}

void X11TimeEvents::zoneFolderChanged() {
    alignas(inotify_event) char buffer[4096];
    bool zone = false;
    const std::string name = std::filesystem::path(zoneFile_).filename().string();
    // The descriptor is non-blocking, so the loop drains what is queued and ends when a read
    // fails.
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && name == e->name) zone = true;
            // Records vary in length: a 16-byte header with a name padded to 16 bytes puts the
            // next one at 32.
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    if (!zone) return;
    // The C library reads the zone again, and so local times here and in Qt follow it.
    tzset();
    system_.post(SystemEvent::timeZoneChanged);
    const QDate now = QDate::currentDate();
    // The same instant can have another date in the new zone: 23:30 at UTC is 01:30 tomorrow at
    // UTC+2.
    if (now != today_) system_.post(SystemEvent::dayChanged);
    today_ = now;
    armMidnight();
}

void X11TimeEvents::prepareForSleep(bool sleeping) {
    // The signal carries true before sleep and false after waking.
    if (!sleeping) workspace_.post(Workspace::didWake);
}

} // namespace Platform::X11
