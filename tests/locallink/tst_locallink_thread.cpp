// The network test's repeat thread: its task runs on the GUI thread, one run at a time,
// and it ends promptly when asked, also in the middle of a long pause.

#include "locallink/TRepeatQueryThread.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

class TestLocalLinkThread : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheGuiThreadRepeatedly()
    {
        int runs = 0;
        bool elsewhere = false;
        QThread *gui = QThread::currentThread();
        QPointer<TRepeatQueryThread> t = new TRepeatQueryThread(10, [&] {
            ++runs;
            if (QThread::currentThread() != gui)
                elsewhere = true;
        });
        QVERIFY(t->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, 5000);
        QVERIFY(!elsewhere);
        t->Terminate();
        // It deletes itself once it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 5000);
        const int final = runs;
        QTest::qWait(50); // nothing may run after the end (checked, not waited for)
        QCOMPARE(runs, final);
    }

    // The pause starts when the run has finished, so a slow task never overlaps itself.
    void slowTaskDoesNotOverlap()
    {
        int inTask = 0;
        int maxInTask = 0;
        int runs = 0;
        QPointer<TRepeatQueryThread> t = new TRepeatQueryThread(0, [&] {
            ++inTask;
            maxInTask = qMax(maxInTask, inTask);
            QTest::qWait(30); // the task lets events run, as a query sender does
            --inTask;
            ++runs;
        });
        QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, 5000);
        t->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 5000);
        QCOMPARE(maxInTask, 1);
    }

    void terminateEndsALongPausePromptly()
    {
        int runs = 0;
        QPointer<TRepeatQueryThread> t = new TRepeatQueryThread(600000, [&] { ++runs; });
        QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
        QElapsedTimer clock;
        clock.start();
        t->Terminate();
        QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 5000);
        QVERIFY2(clock.elapsed() < 4000, "the thread sat out its pause");
        QCOMPARE(runs, 1);
    }

    // Deleting it while it waits for its queued run to happen on this (busy) thread must
    // not deadlock, and the queued run must not happen afterwards.
    void deleteWhileTheRunIsQueued()
    {
        int runs = 0;
        auto *t = new TRepeatQueryThread(0, [&] { ++runs; });
        // The GUI thread has not processed events yet, so the first run is still queued.
        QElapsedTimer clock;
        clock.start();
        delete t;
        QVERIFY(clock.elapsed() < 4000);
        QTest::qWait(20);
        QCOMPARE(runs, 0);
    }

    // A parent going away takes a running thread with it.
    void endsWithItsParent()
    {
        int runs = 0;
        auto *parent = new QObject;
        QPointer<TRepeatQueryThread> t = new TRepeatQueryThread(5, [&] { ++runs; }, parent);
        QTRY_VERIFY_WITH_TIMEOUT(runs >= 1, 5000);
        delete parent;
        QVERIFY(t.isNull());
    }
};

QTEST_GUILESS_MAIN(TestLocalLinkThread)
#include "tst_locallink_thread.moc"
