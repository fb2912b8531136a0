/*
 * Decides over D-Bus whether this process is the first instance, and carries an action from a
 * later start to that first one. In the first, claim takes the name and puts a Receiver on the
 * object path, which answers each call it accepts and then runs onAction from the event loop. In a
 * later start, handOver sends the call and runs a local event loop until an answer, the timeout or
 * interruptHandOver ends it. The methods that use the bus fetch the connection through busAt, so
 * the name, the object and their removal belong to the same connection. Built without D-Bus, claim
 * reports noBus and handOver noAnswer.
 */
#include "Platform/Qt/QtSingleInstance.h"

#include <QTimer>
#include <atomic>
#include <set>

#ifdef TAVRELIN_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#endif

namespace Platform {

namespace {

constexpr const char* applicationInterface = "org.freedesktop.Application";
// A running instance answers at once; one that hangs is not waited for long.
constexpr int handOverTimeoutMs = 5000;

#ifdef TAVRELIN_HAVE_DBUS
// A connection already open under connectionName is returned again rather than opened anew. That
// matters because the bus ties a name to the connection that asked for it.
QDBusConnection busAt(const std::string& address, const std::string& connectionName) {
    if (address.empty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(QString::fromStdString(address),
                                         QString::fromStdString(connectionName));
}
#endif

} // namespace

#ifdef TAVRELIN_HAVE_DBUS
/// Answers the freedesktop Application interface for the first instance: Activate and
/// ActivateAction, each read only when its signature is the interface's.
class QtSingleInstance::Receiver final : public QDBusVirtualObject {
  public:
    explicit Receiver(QtSingleInstance& owner) : owner_(owner) {}
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Application\">"
            "<method name=\"Activate\"><arg type=\"a{sv}\" direction=\"in\"/></method>"
            "<method name=\"ActivateAction\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"av\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/></method>"
            "</interface>");
    }
    // Returning false leaves the message to Qt's own handling; true says that it has been answered
    // here, be it with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(applicationInterface)) return false;
        std::string action;
        if (message.member() == QLatin1String("Activate") && message.signature() == QLatin1String("a{sv}")) {
            action.clear();
        } else if (message.member() == QLatin1String("ActivateAction") &&
                   message.signature() == QLatin1String("sava{sv}")) {
            // The signature test above guarantees that the first argument exists and is a string.
            action = message.arguments().front().toString().toStdString();
        } else {
            // A wrong member and a right member with the wrong signature get the same error, and
            // no argument is read.
            connection.send(
                message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not offered")));
            return true;
        }
        // The reply only says that the action was taken. The caller does not wait for it to run.
        connection.send(message.createReply());
        // Any process on the bus may ask, as often as it likes: an action that waits to run
        // already is not queued again.
        if (!waiting_.insert(action).second) return true;
        // After the answer is on its way: the action may open a modal window.
        QTimer::singleShot(0, this, [this, action] {
            // Taken out before the action runs, so that the same action asked for meanwhile, for
            // example while a modal window is open, is queued again instead of dropped. The timer
            // has the receiver as its context, so destroying the receiver cancels runs still
            // waiting.
            waiting_.erase(action);
            if (owner_.onAction) owner_.onAction(action);
        });
        return true;
    }

  private:
    QtSingleInstance& owner_;
    std::set<std::string> waiting_;
};
#else
// Gives receiver_ a complete type to destroy in a build without D-Bus.
class QtSingleInstance::Receiver {};
#endif

QtSingleInstance::QtSingleInstance(std::string busName, std::string objectPath, std::string busAddress)
    : busName_(std::move(busName)), objectPath_(std::move(objectPath)), busAddress_(std::move(busAddress)) {
    // Numbers the objects of this process, so that the first uses a connection name ending in 1
    // and the next one ending in 2. With equal names, two objects on a given address would share
    // one connection.
    static std::atomic<int> made{0};
    connectionName_ = "tavrelin-single-instance-" + std::to_string(++made);
}

QtSingleInstance::~QtSingleInstance() {
#ifdef TAVRELIN_HAVE_DBUS
    QDBusConnection bus = busAt(busAddress_, connectionName_);
    // Only the instance that got the name gives it back. The object leaves the bus while receiver_
    // still exists, since members are destroyed after this body.
    if (owned_) {
        bus.unregisterObject(QString::fromStdString(objectPath_));
        bus.unregisterService(QString::fromStdString(busName_));
    }
    // The session bus connection is shared by the whole process and stays open; only a connection
    // made for busAddress_ is closed.
    if (!busAddress_.empty()) QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
#endif
}

std::optional<long> QtSingleInstance::ownerProcess() const {
#ifdef TAVRELIN_HAVE_DBUS
    QDBusConnection bus = busAt(busAddress_, connectionName_);
    if (!bus.isConnected() || !bus.interface()) return std::nullopt;
    const auto pid = bus.interface()->servicePid(QString::fromStdString(busName_));
    // A failed query and a process id of 0 both count as not known.
    if (!pid.isValid() || pid.value() == 0) return std::nullopt;
    return static_cast<long>(pid.value());
#else
    return std::nullopt;
#endif
}

QtSingleInstance::Claim QtSingleInstance::claim() {
#ifdef TAVRELIN_HAVE_DBUS
    QDBusConnection bus = busAt(busAddress_, connectionName_);
    if (!bus.isConnected() || !bus.interface()) return Claim::noBus;
    // Without queueing, a taken name is reported at once and does not fall to this process later;
    // without replacement, a later start cannot take it over.
    const auto reply = bus.interface()->registerService(QString::fromStdString(busName_),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    // A bus that fails to answer says nothing about another instance, so it counts as noBus and
    // not as another.
    if (!reply.isValid()) return Claim::noBus;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Claim::another;
    receiver_ = std::make_unique<Receiver>(*this);
    bus.registerVirtualObject(QString::fromStdString(objectPath_), receiver_.get());
    owned_ = true;
    return Claim::first;
#else
    return Claim::noBus;
#endif
}

QtSingleInstance::HandOver QtSingleInstance::handOver(const std::string& action) {
#ifdef TAVRELIN_HAVE_DBUS
    QDBusConnection bus = busAt(busAddress_, connectionName_);
    if (!bus.isConnected()) return HandOver::noAnswer;
    const QString name = QString::fromStdString(busName_), path = QString::fromStdString(objectPath_);
    QDBusMessage call;
    if (action.empty()) {
        call = QDBusMessage::createMethodCall(name, path, applicationInterface, QStringLiteral("Activate"));
        // The argument types have to give the signatures the Receiver compares: a map alone for
        // a{sv}, and below a string, a list and a map for sava{sv}.
        call << QVariantMap();
    } else {
        call = QDBusMessage::createMethodCall(name, path, applicationInterface,
                                              QStringLiteral("ActivateAction"));
        call << QString::fromStdString(action) << QVariantList() << QVariantMap();
    }
    // Waited for in a loop of its own rather than blocked on: a termination that comes meanwhile
    // (a logout's) ends the start at once instead of after the timeout.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, handOverTimeoutMs));
    QEventLoop wait;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
    interrupted_ = false;
    // The closure refers to the local loop, so it is emptied as soon as the wait is over and
    // before the loop goes out of scope.
    endWait_ = [this, &wait] {
        interrupted_ = true;
        wait.quit();
    };
    if (!watcher.isFinished()) wait.exec();
    endWait_ = nullptr;
    // An interruption wins even when the answer came in as well.
    if (interrupted_) return HandOver::interrupted;
    // A timeout finishes the watcher with an error message, so only a real reply counts as
    // answered.
    return watcher.isFinished() && watcher.reply().type() == QDBusMessage::ReplyMessage ? HandOver::answered
                                                                                        : HandOver::noAnswer;
#else
    (void)action;
    return HandOver::noAnswer;
#endif
}

void QtSingleInstance::interruptHandOver() {
    if (endWait_) endWait_();
}

} // namespace Platform
