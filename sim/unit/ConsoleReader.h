#pragma once

#include <QThread>

// Reads control lines from standard input on a thread of its own (a blocking read is
// the portable way) and hands each line to the event loop.
class ConsoleReader : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;

signals:
    void lineRead(const QString &line);
    // Standard input reached its end (for example /dev/null); nothing more will come.
    void inputClosed();

protected:
    void run() override;
};
