#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

// Asks every on-line booster for its alarm parameters once a period, as monitoring
// centres do, so that alarm state is known for boosters nobody looks at. The period
// is "Set"/"AlarmPollMinutes" of ClientConfig.ini (default 15, 0: off); the
// boosters of a round are spread evenly over it. One request is in flight at a
// time (until its reply, or ReplyMsecs), and none starts while the user's own
// query or set waits. The first round starts a while after the login.
class AlarmRollCall : public QObject
{
    Q_OBJECT
public:
    using Sender = std::function<void(const QString &code, const QString &objects)>;
    static constexpr int ReplyMsecs = 20000;
    static constexpr int RetryMsecs = 250;
    // The first round waits this long (at most a period) after the on-line list
    // first fills: the login's own traffic goes first.
    static constexpr int FirstRoundDelayMsecs = 60000;

    explicit AlarmRollCall(QObject *parent = nullptr);

    // Reads the period from the settings file (fractions of a minute allowed).
    void loadSettings();
    // 0 turns the roll-call off.
    void setPeriodMsecs(qint64 msecs);
    qint64 periodMsecs() const { return m_period; }

    // Sends the query of one booster (the alarm parameters as query objects).
    void setSender(Sender send) { m_send = std::move(send); }
    // Whether a booster is still on line (default: all of the round are).
    void setOnline(std::function<bool(const QString &code)> online) { m_online = std::move(online); }
    // True while asking would get in the user's way.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

    // A reply from a booster (any reply counts for the one asked).
    void replied(const QString &code);
    QString inFlight() const { return m_inFlight; }

    // The alarm parameter codes of an on-line list entry ("code#0301;0302;00").
    static QStringList parameterCodes(QStringView entry);
    // Query objects of those codes the catalogue knows; "" when none.
    static QString queryObjects(const QStringList &codes);

signals:
    void asked(const QString &code);

private:
    void step();
    void schedule(qint64 msecs);
    void finish();

    qint64 m_period = 0;
    QStringList m_round;       // on-line list entries still to ask this round
    qsizetype m_roundSize = 0;
    QElapsedTimer m_roundClock;
    QString m_inFlight;
    bool m_waited = false;
    QTimer *m_timer;
    QTimer *m_reply;
    Sender m_send;
    std::function<bool()> m_busy;
    std::function<bool(const QString &)> m_online;
};
