#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <vector>

#include "Platform/Posix/TerminationSignals.h"
#include "TestSupport.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace TerminationSignalsTestFile {

TEST(TerminationSignals, ASignalEndsTheEventLoopAndTheOldHandlerComesBack) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    struct sigaction hupBefore {};
    ::sigaction(SIGHUP, nullptr, &hupBefore);
    // A hang-up is a way out too: a closed terminal or an ended session.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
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
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, hupBefore.sa_handler);
}

TEST(TerminationSignals, AnIgnoredHangUpStaysIgnored) {
    // Started with nohup: the hang-up of the terminal it was started from must not end it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGHUP, &ignore, &before);
    std::vector<int> heard;
    {
        Platform::TerminationSignals signalsWatch([&](int s) { heard.push_back(s); });
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        ::raise(SIGHUP);
        ::raise(SIGTERM); // heard, and in order: the hang-up would have come first
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; });
        guard.start(TestSupport::eventDeadline);
        while (heard.empty() && !timedOut)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_FALSE(timedOut);
    }
    EXPECT_EQ(heard, std::vector<int>{SIGTERM});
    ::sigaction(SIGHUP, &before, nullptr);
}

TEST(TerminationSignals, ASignalBeforeListeningWaitsForTheLoopInsteadOfEndingTheProcess) {
    // Taken over first thing, as the process entry does before its application object exists.
    Platform::TerminationSignals signalsWatch;
    ::raise(SIGTERM); // the default action would end this test program here
    std::vector<int> heard;
    signalsWatch.listen([&](int s) {
        heard.push_back(s);
        QCoreApplication::quit();
    });
    EXPECT_FALSE(TestSupport::execApplication().timedOut);
    EXPECT_EQ(heard, std::vector<int>{SIGTERM});
}

} // namespace TerminationSignalsTestFile
