#include "Platform/Qt/QtSingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>

#include <map>
#include <string>

#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtSingleInstanceTestFile {

namespace {

constexpr const char* name = "com.tavrelin.test.single";
constexpr const char* path = "/com/tavrelin/test/single";

QDBusMessage activateAction(const std::string& action) {
    auto call = QDBusMessage::createMethodCall(name, path, "org.freedesktop.Application", "ActivateAction");
    call << QString::fromStdString(action) << QVariantList() << QVariantMap();
    return call;
}

} // namespace

// Any process on the bus may ask for actions in bulk: each ask is answered, and an action that
// still waits to run is not queued again, so a flood costs one run per action, not one per ask.
TEST(QtSingleInstance, AFloodOfAsksIsAnsweredAndRunsEachWaitingActionOnce) {
    TestSupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    Platform::QtSingleInstance first(name, path, bus.address());
    ASSERT_EQ(first.claim(), Platform::QtSingleInstance::Claim::first);

    QDBusConnection asker =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "flood-asker");
    ASSERT_TRUE(asker.isConnected());
    std::map<std::string, int> runs;
    int answered = 0;
    auto ask = [&](const std::string& action) {
        auto* watcher = new QDBusPendingCallWatcher(asker.asyncCall(activateAction(action)));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [&answered](QDBusPendingCallWatcher* w) {
                             if (!w->isError()) ++answered;
                             w->deleteLater();
                         });
    };
    constexpr int each = 1000;
    first.onAction = [&](const std::string& action) {
        if (runs[action]++ > 0 || action != "settings") return;
        // The first run is busy while the flood arrives: every other ask comes in meanwhile.
        for (int i = 1; i < each; ++i)
            ask("settings");
        for (int i = 0; i < each; ++i)
            ask("permissions");
        // Asks from one sender reach the owner in order, so once the owner's connection has answered
        // this ping, which it does off the main thread, every ask above has reached this process.
        const auto ping = asker.call(
            QDBusMessage::createMethodCall(name, path, "org.freedesktop.DBus.Peer", "Ping"), QDBus::Block);
        EXPECT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    };
    ask("settings");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return answered == 2 * each && runs["permissions"] > 0; }))
        << answered << " answered";
    // What is still queued runs now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The run in progress, then one more of each: the rest were asked while one was waiting.
    EXPECT_EQ(runs["settings"], 2);
    EXPECT_EQ(runs["permissions"], 1);
    QDBusConnection::disconnectFromBus("flood-asker");
}

} // namespace QtSingleInstanceTestFile
