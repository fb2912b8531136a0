// A start that finds the app's bus name taken hands its command over, or, when the owner does not
// answer, says so and fails: the program itself, on a session bus of the test's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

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
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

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
        const QString connection = QString("fake-owner-") + (r.silentObject ? "silent" : "bare");
        {
            QDBusConnection owner =
                QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connection);
            ASSERT_TRUE(owner.isConnected());
            ASSERT_EQ(owner.interface()->registerService(ProcessEntry::busName).value(),
                      QDBusConnectionInterface::ServiceRegistered);
            SilentObject silent;
            if (r.silentObject) {
                ASSERT_TRUE(owner.registerVirtualObject(ProcessEntry::busPath, &silent));
            }
            TestSupport::TempDir dir;
            TestSupport::ChildProcess app({TAVRELIN_APP_BINARY, "--settings"},
                                          {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                           {"XDG_CONFIG_HOME", (dir / "config").string()},
                                           {"TAVRELIN_DESKTOP", "sim"},
                                           {"QT_QPA_PLATFORM", "offscreen"},
                                           {"TAVRELIN_SIM_VIEW", std::nullopt}});
            ASSERT_GT(app.pid(), 0);
            const std::string said =
                "another instance holds its name com.tavrelin.app on the session bus (process " +
                std::to_string(::getpid()) + ") and does not answer";
            EXPECT_TRUE(app.waitForOutput(said, 60).has_value()) << app.output();
            const auto end = app.end(60);
            ASSERT_FALSE(end.timedOut) << app.output();
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << "status " << end.status;
            if (r.silentObject) owner.unregisterObject(ProcessEntry::busPath);
        }
        QDBusConnection::disconnectFromBus(connection);
    }
}

} // namespace ProcessEntryHandOverTestFile
