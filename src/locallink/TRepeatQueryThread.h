#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Runs a task on the GUI thread again and again, FIntervalTime ms apart, waiting for each
// run to finish before the pause so two runs never overlap. Starts at once; Terminate()
// ends it promptly (also in the middle of a pause) and it then deletes itself.
class TRepeatQueryThread : public QThread
{
    Q_OBJECT

public:
    // Construct on the GUI thread: the task runs on the thread this object lives in.
    TRepeatQueryThread(quint32 IntervalTime, std::function<void()> ExecuteQuery, QObject *parent = nullptr);
    // Stops and waits for the thread when it still runs (e.g. its parent goes away).
    ~TRepeatQueryThread() override;

    // Asks the thread to end; returns at once. A run of the task not yet started is
    // skipped; one in progress finishes on the GUI thread.
    void Terminate();
    bool terminateRequested() const;

    const quint32 FIntervalTime;
    const std::function<void()> FExecuteQuery;

protected:
    void run() override;

private:
    void runTaskOnce(quint64 ticket);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
    quint64 m_ticket = 0;     // task run requested
    quint64 m_doneTicket = 0; // task run finished
};
