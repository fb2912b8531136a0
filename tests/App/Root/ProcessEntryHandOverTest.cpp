// A start that finds the app's bus name taken hands its command over, or, when the owner does not
// answer, says so and fails: the program itself, on a session bus of the test's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "App/Root/ProcessEntry.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace ProcessEntryHandOverTestFile {

namespace {

/// Takes every call and never answers it, as a stopped or hung owner of the name would.
class SilentObject final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++calls;
        return true;
    }
    std::atomic<int> calls{0};
};

/// The app's name on the session bus at `address`, held by a connection of the test's own named
/// `connection`: bare, or with the app's object, which takes every call and never answers.
class NameHeld {
  public:
    NameHeld(const std::string& address, QString connection, bool withObject)
        : connection_(std::move(connection)) {
        QDBusConnection owner = QDBusConnection::connectToBus(QString::fromStdString(address), connection_);
        held = owner.isConnected() &&
               owner.interface()->registerService(ProcessEntry::busName).value() ==
                   QDBusConnectionInterface::ServiceRegistered &&
               (!withObject || owner.registerVirtualObject(ProcessEntry::busPath, &silent));
    }
    ~NameHeld() {
        QDBusConnection(connection_).unregisterObject(ProcessEntry::busPath);
        QDBusConnection::disconnectFromBus(connection_);
    }
    NameHeld(const NameHeld&) = delete;
    NameHeld& operator=(const NameHeld&) = delete;

    SilentObject silent;
    bool held = false;

  private:
    QString connection_;
};

/// A later start asking for Settings on the session bus at `address`, over settings in `dir`.
TestSupport::ChildProcess startAgain(const std::string& address, const TestSupport::TempDir& dir) {
    return TestSupport::ChildProcess({TAVRELIN_APP_BINARY, "--settings"},
                                     {{"DBUS_SESSION_BUS_ADDRESS", address},
                                      {"XDG_CONFIG_HOME", (dir / "config").string()},
                                      {"TAVRELIN_DESKTOP", "sim"},
                                      {"QT_QPA_PLATFORM", "offscreen"},
                                      {"TAVRELIN_SIM_VIEW", std::nullopt}});
}

} // namespace

TEST(ProcessEntry, AStartThatCannotHandOverFailsAndSaysWhoHoldsTheName) {
    struct Row {
        const char* name;
        /// The owner has the app's object, which takes calls and never answers them.
        bool silentObject;
    };
    const Row rows[] = {
        {"another program owns the name", false},
        {"the owner does not answer", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TestSupport::PrivateSessionBus bus;
        ASSERT_FALSE(bus.address().empty());
        const NameHeld owner(bus.address(), QString("fake-owner-") + (r.silentObject ? "silent" : "bare"),
                             r.silentObject);
        ASSERT_TRUE(owner.held);
        TestSupport::TempDir dir;
        TestSupport::ChildProcess app = startAgain(bus.address(), dir);
        ASSERT_GT(app.pid(), 0);
        const std::string said =
            "another instance holds its name com.tavrelin.app on the session bus (process " +
            std::to_string(::getpid()) + ") and does not answer";
        EXPECT_TRUE(app.waitForOutput(said, 60).has_value()) << app.output();
        const auto end = app.end(60);
        ASSERT_FALSE(end.timedOut) << app.output();
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << "status " << end.status;
    }
}

// A termination (a logout's) that comes while a start waits for the running instance's answer ends
// that start at once, as it ends a running app: it is not held until the wait gives up.
TEST(ProcessEntry, ATerminationWhileAStartWaitsForTheRunningInstanceEndsItAtOnce) {
    TestSupport::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().empty());
    NameHeld owner(bus.address(), "fake-owner-terminated", true);
    ASSERT_TRUE(owner.held);
    TestSupport::TempDir dir;
    TestSupport::ChildProcess app = startAgain(bus.address(), dir);
    ASSERT_GT(app.pid(), 0);
    // The start has asked, and waits for an answer that never comes.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return owner.silent.calls > 0; })) << app.output();
    ::kill(app.pid(), SIGTERM);
    EXPECT_TRUE(
        app.waitForOutput("Asked to stop by signal 15 while waiting for the running Tavrelin to answer", 60))
        << app.output();
    const auto end = app.end(60);
    ASSERT_FALSE(end.timedOut) << app.output();
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;
    EXPECT_EQ(app.output().find("does not answer"), std::string::npos) << app.output();
}

} // namespace ProcessEntryHandOverTestFile
