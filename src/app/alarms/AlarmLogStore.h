#pragma once

#include "app/alarms/AlarmLogModel.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

class QTimer;

Q_DECLARE_LOGGING_CATEGORY(lcAlarms)

// The alarm log's file: a small SQLite database that keeps the newest RowLimit rows
// across restarts. Rows and acknowledgements wait in memory and are written a batch at
// a time, in one transaction, when the batch timer fires (or when the store closes).
// A file that cannot be opened, read or written closes the store: failed() says why,
// and the log goes on in memory.
class AlarmLogStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 RowLimit = 1000000;
    static constexpr int BatchMsecs = 1000;

    explicit AlarmLogStore(QObject *parent = nullptr);
    ~AlarmLogStore() override;

    // The file in the user's own data folder.
    static QString defaultPath();

    // Opens (or makes) the file and checks that it can be read and written.
    bool open(const QString &path);
    bool isOpen() const { return !m_connection.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // The newest rows, oldest first.
    QList<AlarmLogModel::Entry> readNewest(qsizetype limit);

    // Queued for the next batch.
    void add(const QList<AlarmLogModel::Entry> &entries);
    void acknowledge(qint64 id, const QString &by, qint64 at, const QString &note);
    // Writes what waits now; false when the file failed (the store is then closed).
    bool flush();
    qsizetype waiting() const { return m_rows.size() + m_acks.size(); }
    // How many rows the file keeps (RowLimit unless a test asks for fewer).
    void setRowLimit(qint64 rows) { m_rowLimit = qMax<qint64>(1, rows); }

signals:
    void failed(const QString &message);

private:
    struct Ack
    {
        qint64 id;
        QString by;
        qint64 at;
        QString note;
    };
    void fail(const QString &what);
    void close();

    QString m_path;
    QString m_connection;
    QString m_error;
    QList<AlarmLogModel::Entry> m_rows;
    QList<Ack> m_acks;
    QTimer *m_batch;
    qint64 m_rowLimit = RowLimit;
};
