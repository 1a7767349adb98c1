// The network test's repeat thread: its task runs on the GUI thread, one run at a time,
// and it ends promptly when asked, also in the middle of a long pause.

#include "locallink/TRepeatQueryThread.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Waits until everything posted to this thread before it has run.
bool postedEventsRan()
{
    bool marker = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&marker] { marker = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return marker; }, 5000);
}

// Ends the run with a message when a call it guards has not returned in time, so that
// a deadlock fails at once instead of at the run's time-out.
class Watchdog
{
public:
    explicit Watchdog(const char *what, int seconds)
        : m_thread([this, what, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_disarmed; }))
                qFatal("%s did not return: deadlock", what);
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};

} // namespace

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
        // Nothing queued before the end runs after it.
        QVERIFY(postedEventsRan());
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
        t->Terminate();
        // Ten minutes of pause are not sat out.
        QTRY_VERIFY_WITH_TIMEOUT(t.isNull(), 5000);
        QCOMPARE(runs, 1);
    }

    // Deleting it while it waits for its queued run to happen on this (busy) thread must
    // not deadlock, and the queued run must not happen afterwards.
    void deleteWhileTheRunIsQueued()
    {
        int runs = 0;
        auto *t = new TRepeatQueryThread(0, [&] { ++runs; });
        // The GUI thread has not processed events yet, so the first run is still queued.
        {
            Watchdog watchdog("deleting the thread while its run was queued", 10);
            delete t;
        }
        QVERIFY(postedEventsRan());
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
