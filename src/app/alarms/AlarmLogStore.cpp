/*
 * Stores the alarm log in an SQLite file through a named Qt SQL connection. open checks and
 * prepares the file, and readNewest returns the stored rows oldest first for the model's load. add
 * and acknowledge queue changes, which a single-shot timer writes in one transaction through
 * flush. Any SQL failure goes through fail, which closes the connection, drops the queued changes
 * and emits failed with a message. The destructor flushes before it closes, so queued changes are
 * written on a normal exit.
 */
#include "app/alarms/AlarmLogStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>

Q_LOGGING_CATEGORY(lcAlarms, "orvane.alarms")

namespace {

// Numbers the connection names so each open registers a name that no earlier open used.
int counter = 0;

} // namespace

AlarmLogStore::AlarmLogStore(QObject *parent) : QObject(parent), m_batch(new QTimer(this))
{
    // Single-shot: each batch is started by add or acknowledge and ends in one flush.
    m_batch->setSingleShot(true);
    m_batch->setInterval(BatchMsecs);
    connect(m_batch, &QTimer::timeout, this, &AlarmLogStore::flush);
}

AlarmLogStore::~AlarmLogStore()
{
    flush();
    close();
}

QString AlarmLogStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/alarm-log.sqlite");
}

bool AlarmLogStore::open(const QString &path)
{
    // Reopening closes any previous connection first, and the error text is cleared for the new
    // path.
    close();
    m_path = path;
    m_error.clear();
    const QFileInfo info(path);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        fail(QStringLiteral("cannot make the folder \"%1\"").arg(info.absolutePath()));
        return false;
    }
    m_connection = QStringLiteral("orvane-alarm-log-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // Another program holding the file gets a short wait, not a frozen window.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open()) {
            fail(db.lastError().text());
            return false;
        }
        QSqlQuery q(db);
        // The first read tells a damaged file; the schema write tells a locked one.
        const char *steps[] = {
            "PRAGMA quick_check",
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=NORMAL",
            "CREATE TABLE IF NOT EXISTS alarm_log (id INTEGER PRIMARY KEY, msecs INTEGER NOT NULL,"
            " code TEXT, booster TEXT, folder TEXT, from_state INTEGER, to_state INTEGER, alarms TEXT,"
            " ack_by TEXT, ack_at INTEGER, ack_note TEXT)",
            "BEGIN IMMEDIATE",
            "COMMIT",
        };
        for (const char *sql : steps) {
            if (!q.exec(QString::fromLatin1(sql))) {
                fail(q.lastError().text());
                return false;
            }
            // quick_check returns a single "ok" row for a sound file and otherwise rows describing
            // the damage; the first of these goes into the message.
            if (qstrcmp(sql, "PRAGMA quick_check") == 0 && q.next() && q.value(0).toString() != QLatin1String("ok")) {
                fail(QStringLiteral("the file is damaged (%1)").arg(q.value(0).toString()));
                return false;
            }
        }
    }
    qCDebug(lcAlarms) << "alarm log file" << path;
    return true;
}

void AlarmLogStore::close()
{
    if (m_connection.isEmpty())
        return;
    // The name is taken out first, so a second close returns at once.
    const QString name = std::exchange(m_connection, QString());
    {
        // The handle lives in its own scope so that no QSqlDatabase copy exists when
        // removeDatabase runs, which Qt needs in order to remove the connection cleanly.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void AlarmLogStore::fail(const QString &what)
{
    // The message is kept in m_error and also emitted, so callers can show it at once or later.
    m_error = QStringLiteral("The alarm log file \"%1\" cannot be used: %2. The alarm log is kept in memory"
                             " until the program ends.")
                  .arg(QDir::toNativeSeparators(m_path), what);
    qCWarning(lcAlarms).noquote() << m_error;
    close();
    // Queued rows and acknowledgements are dropped, and the timer stops so no batched flush
    // follows.
    m_rows.clear();
    m_acks.clear();
    m_batch->stop();
    emit failed(m_error);
}

QList<AlarmLogModel::Entry> AlarmLogStore::readNewest(qsizetype limit)
{
    QList<AlarmLogModel::Entry> out;
    if (!isOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, msecs, code, booster, folder, from_state, to_state, alarms, ack_by, ack_at,"
                             " ack_note FROM alarm_log ORDER BY id DESC LIMIT ?"));
    // LIMIT caps the rows read, and they are taken newest first by id.
    q.addBindValue(qint64(limit));
    if (!q.exec()) {
        fail(q.lastError().text());
        return out;
    }
    auto state = [](const QVariant &v) {
        const int s = v.toInt();
        // A stored state outside the range from Unknown to Alarm reads back as Unknown.
        return s >= int(alarmstate::State::Unknown) && s <= int(alarmstate::State::Alarm) ? alarmstate::State(s)
                                                                                          : alarmstate::State::Unknown;
    };
    while (q.next()) {
        AlarmLogModel::Entry e;
        e.id = q.value(0).toLongLong();
        e.msecs = q.value(1).toLongLong();
        e.code = q.value(2).toString();
        e.booster = q.value(3).toString();
        e.folder = q.value(4).toString();
        e.from = state(q.value(5));
        e.to = state(q.value(6));
        e.alarms = q.value(7).toString();
        e.ackBy = q.value(8).toString();
        e.ackAt = q.value(9).toLongLong();
        e.ackNote = q.value(10).toString();
        out.append(std::move(e));
    }
    if (q.lastError().isValid()) {
        fail(q.lastError().text());
        // A failure partway through the read returns nothing rather than part of the log.
        return {};
    }
    // Rows are read newest first so the limit keeps the newest, then reversed so load receives
    // them oldest first.
    std::reverse(out.begin(), out.end());
    return out;
}

void AlarmLogStore::add(const QList<AlarmLogModel::Entry> &entries)
{
    if (!isOpen() || entries.isEmpty())
        return;
    m_rows.append(entries);
    // Later changes do not restart the timer, so a change is written at most BatchMsecs after the
    // first unwritten one, and a burst of changes shares one transaction.
    if (!m_batch->isActive())
        m_batch->start();
}

void AlarmLogStore::acknowledge(qint64 id, const QString &by, qint64 at, const QString &note)
{
    if (!isOpen())
        return;
    m_acks.append({id, by, at, note});
    if (!m_batch->isActive())
        m_batch->start();
}

bool AlarmLogStore::flush()
{
    // Stopping the timer lets a direct call, such as the one from the destructor, write the queue
    // now without a second flush following it.
    m_batch->stop();
    if (!isOpen())
        return false;
    // An empty queue counts as success.
    if (m_rows.isEmpty() && m_acks.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        fail(db.lastError().text());
        return false;
    }
    QSqlQuery insert(db);
    // INSERT OR REPLACE overwrites a row whose id is already stored.
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO alarm_log (id, msecs, code, booster, folder, from_state,"
                                  " to_state, alarms, ack_by, ack_at, ack_note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 newest = 0;
    for (const AlarmLogModel::Entry &e : std::as_const(m_rows)) {
        insert.addBindValue(e.id);
        insert.addBindValue(e.msecs);
        insert.addBindValue(e.code);
        insert.addBindValue(e.booster);
        insert.addBindValue(e.folder);
        insert.addBindValue(int(e.from));
        insert.addBindValue(int(e.to));
        insert.addBindValue(e.alarms);
        insert.addBindValue(e.ackBy);
        insert.addBindValue(e.ackAt);
        insert.addBindValue(e.ackNote);
        if (!insert.exec()) {
            const QString why = insert.lastError().text();
            db.rollback();
            fail(why);
            return false;
        }
        newest = qMax(newest, e.id);
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE alarm_log SET ack_by = ?, ack_at = ?, ack_note = ? WHERE id = ?"));
    // Acknowledgements run after the inserts, so one for an entry added in the same batch finds
    // its row.
    for (const Ack &a : std::as_const(m_acks)) {
        update.addBindValue(a.by);
        update.addBindValue(a.at);
        update.addBindValue(a.note);
        update.addBindValue(a.id);
        if (!update.exec()) {
            const QString why = update.lastError().text();
            db.rollback();
            fail(why);
            return false;
        }
    }
    // Example: with m_rowLimit at 100000 and a newest id of 100250, ids up to 250 are deleted.
    if (newest > m_rowLimit) {
        // Ids grow by one a row: everything the limit behind the newest goes.
        QSqlQuery trim(db);
        trim.prepare(QStringLiteral("DELETE FROM alarm_log WHERE id <= ?"));
        trim.addBindValue(newest - m_rowLimit);
        if (!trim.exec()) {
            const QString why = trim.lastError().text();
            db.rollback();
            fail(why);
            return false;
        }
    }
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        fail(why);
        return false;
    }
    // The queues are cleared only after the commit succeeds; each failure path above rolls back
    // and goes through fail, which clears them as well.
    m_rows.clear();
    m_acks.clear();
    return true;
}
