#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

#include "Platform/Posix/TerminationSignals.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace TerminationSignalsTestFile {

TEST(TerminationSignals, ASignalEndsTheEventLoopAndTheOldHandlerComesBack) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    for (int sig : {SIGTERM, SIGINT}) {
        int heard = 0;
        {
            Platform::TerminationSignals signalsWatch([&](int s) {
                heard = s;
                QCoreApplication::quit();
            });
            bool timedOut = false;
            QTimer::singleShot(TestSupport::eventDeadline, [&] {
                timedOut = true;
                QCoreApplication::quit();
            });
            QTimer::singleShot(0, [sig] { ::raise(sig); });
            QCoreApplication::exec();
            EXPECT_FALSE(timedOut) << sig;
        }
        EXPECT_EQ(heard, sig);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace TerminationSignalsTestFile
