#include "locallink/TRepeatQueryThread.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

TRepeatQueryThread::TRepeatQueryThread(quint32 IntervalTime, std::function<void()> ExecuteQuery, QObject *parent)
    : QThread(parent)
    , FIntervalTime(IntervalTime)
    , FExecuteQuery(std::move(ExecuteQuery))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

TRepeatQueryThread::~TRepeatQueryThread()
{
    Terminate();
    wait();
}

void TRepeatQueryThread::Terminate()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

bool TRepeatQueryThread::terminateRequested() const
{
    QMutexLocker lock(&m_mutex);
    return m_stop;
}

void TRepeatQueryThread::runTaskOnce(quint64 ticket)
{
    if (!terminateRequested() && FExecuteQuery)
        FExecuteQuery();
    QMutexLocker lock(&m_mutex);
    m_doneTicket = ticket;
    m_wake.wakeAll();
}

void TRepeatQueryThread::run()
{
    for (;;) {
        quint64 ticket;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop)
                return;
            ticket = ++m_ticket;
        }
        // Queued to this object, which lives on the GUI thread. Unlike a blocking queued
        // call, the wait below also ends on Terminate(), so a GUI thread that waits for
        // this thread (destructor) cannot deadlock with it.
        QMetaObject::invokeMethod(this, [this, ticket] { runTaskOnce(ticket); }, Qt::QueuedConnection);
        {
            QMutexLocker lock(&m_mutex);
            while (!m_stop && m_doneTicket < ticket)
                m_wake.wait(&m_mutex);
            if (m_stop)
                return;
            const QDeadlineTimer pause{qint64(FIntervalTime)};
            while (!m_stop) {
                if (!m_wake.wait(&m_mutex, pause))
                    break;
            }
            if (m_stop)
                return;
        }
    }
}
