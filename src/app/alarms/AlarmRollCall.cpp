/*
 * Runs the periodic roll-call on two single-shot timers: m_timer drives step, and m_reply ends a
 * request that got no reply within ReplyMsecs. A round copies the on-line list lstAlertImage. Each
 * step then takes entries until one yields a code and query objects, sends that through m_send and
 * marks it in flight; replied or the reply timeout clears it. Steps are timed from m_roundClock so
 * that a round's requests spread over the period. setPeriodMsecs drops any round in progress and
 * starts afresh.
 */
#include "app/alarms/AlarmRollCall.h"

#include "app/IniFile.h"
#include "app/alarms/AlarmLogStore.h"
#include "core/NetD.h"
#include "protocol/querysplit.h"

#include <QTimer>

AlarmRollCall::AlarmRollCall(QObject *parent) : QObject(parent), m_timer(new QTimer(this)), m_reply(new QTimer(this))
{
    setObjectName(QStringLiteral("AlarmRollCall"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &AlarmRollCall::step);
    m_reply->setSingleShot(true);
    m_reply->setInterval(ReplyMsecs);
    connect(m_reply, &QTimer::timeout, this, [this] {
        qCDebug(lcAlarms) << "roll-call: no reply from" << m_inFlight;
        finish();
    });
}

void AlarmRollCall::loadSettings()
{
    double minutes = 15;
    if (IniFile *ini = netD().FParamIni) {
        bool ok = false;
        const double read = ini->readString(QStringLiteral("Set"), QStringLiteral("AlarmPollMinutes"),
                                            QStringLiteral("15")).trimmed().toDouble(&ok);
        // Unparsable or negative text logs a warning and keeps 15. A value of 0 is accepted and
        // turns the roll-call off, and "0.5" gives 30000 ms. Without a settings file the default
        // 15 holds silently.
        if (ok && read >= 0)
            minutes = read;
        else
            qCWarning(lcAlarms) << "AlarmPollMinutes is not a number of minutes: the default 15 holds";
    }
    setPeriodMsecs(qint64(minutes * 60000.0));
}

void AlarmRollCall::setPeriodMsecs(qint64 msecs)
{
    // A negative period becomes 0 (off). The round, its clock and the first-round wait are all
    // reset, and a positive period starts with an immediate step.
    m_period = qMax<qint64>(0, msecs);
    m_round.clear();
    m_roundClock.invalidate();
    m_waited = false;
    m_timer->stop();
    if (m_period > 0)
        schedule(0);
}

QStringList AlarmRollCall::parameterCodes(QStringView entry)
{
    QStringList out;
    const qsizetype hash = entry.indexOf(u'#');
    if (hash < 0)
        return out;
    // Codes of four characters each followed by ";", then one alarm flag a code.
    for (qsizetype at = hash + 1; at + 5 <= entry.size() && entry.at(at + 4) == u';'; at += 5)
        out.append(entry.mid(at, 4).toString());
    return out;
}

QString AlarmRollCall::queryObjects(const QStringList &codes)
{
    QString out;
    const Catalogue &catalogue = netD().catalogue;
    for (const QString &code : codes)
        if (const TParameterRecord *rec = catalogue.findParam(code))
            out += querysplit::queryObject(*rec, code);
    return out;
}

void AlarmRollCall::schedule(qint64 msecs)
{
    // Clamped to between 0 and one day, so a negative remainder fires at once and the int
    // conversion cannot overflow.
    m_timer->start(int(qBound(qint64(0), msecs, qint64(24 * 3600 * 1000))));
}

void AlarmRollCall::replied(const QString &code)
{
    // Replies for other boosters, and replies with nothing in flight, are ignored. The request
    // stays in flight while lstSendData still holds unsent pieces for the code.
    if (!m_inFlight.isEmpty() && code == m_inFlight) {
        // Further pieces of the request go out as each reply comes: done when none waits.
        const auto it = netD().lstSendData.constFind(code);
        if (it == netD().lstSendData.cend() || it->lstValue.isEmpty())
            finish();
    }
}

void AlarmRollCall::finish()
{
    m_reply->stop();
    m_inFlight.clear();
}

void AlarmRollCall::step()
{
    if (m_period <= 0)
        return;
    const NetD &d = netD();
    if (m_round.isEmpty()) {
        // A finished round waits out the rest of its period before the next one starts.
        if (m_roundClock.isValid() && m_roundClock.elapsed() < m_period) {
            schedule(m_period - m_roundClock.elapsed());
            return;
        }
        if (!d.RemoteMode || d.lstAlertImage.isEmpty()) {
            // Nothing on line (yet): look again soon rather than a period later.
            m_roundClock.invalidate();
            m_waited = false;
            schedule(qMin<qint64>(m_period, 2000));
            return;
        }
        // The first-round delay happens once for each stretch on line; m_waited resets when the
        // list empties or remote mode ends.
        if (!m_waited) {
            m_waited = true;
            schedule(qMin<qint64>(m_period, FirstRoundDelayMsecs));
            return;
        }
        m_round = d.lstAlertImage;
        m_roundSize = m_round.size();
        m_roundClock.start();
    }
    // While a request is in flight, the user is busy or remote mode is off, no entry is taken and
    // the step retries after RetryMsecs.
    if (!m_inFlight.isEmpty() || (m_busy && m_busy()) || !d.RemoteMode) {
        schedule(RetryMsecs);
        return;
    }
    // The next booster still on line; an entry that went off line since is skipped.
    while (!m_round.isEmpty()) {
        const QString entry = m_round.takeFirst();
        const QString code = entry.left(entry.indexOf(u'#'));
        if (m_online && !m_online(code))
            continue;
        const QString objects = queryObjects(parameterCodes(entry));
        // Entries without a code, or whose codes the catalogue knows none of, are dropped without
        // a request.
        if (code.isEmpty() || objects.isEmpty() || !m_send)
            continue;
        m_inFlight = code;
        m_reply->start();
        emit asked(code);
        m_send(code, objects);
        break;
    }
    if (m_round.isEmpty()) {
        schedule(m_period - m_roundClock.elapsed());
        return;
    }
    // Spread evenly: the i-th booster of the round at i periods / size.
    const qsizetype done = m_roundSize - m_round.size();
    // Trace: with a period of 900000 and three boosters, after the first send the next step falls
    // 300000 ms after the round started, and after the second at 600000 ms. After the last send
    // the round waits out the rest of the period.
    schedule(m_period * done / qMax<qsizetype>(1, m_roundSize) - m_roundClock.elapsed());
}
