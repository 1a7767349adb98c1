#include "protocol/alarmstate.h"

#include <QtTest>

using namespace alarmstate;

namespace {

QString name(const QString &code) { return QStringLiteral("Booster ") + code; }

Change change(const QString &code, State from, State to) { return Change{0, code, from, to}; }

} // namespace

class TestAlarmState : public QObject
{
    Q_OBJECT
private slots:
    void firstKnowledgeIsNoChange()
    {
        BoosterStates s;
        QVERIFY(!s.setOnline("A", true, 1));
        QVERIFY(!s.setOnline("B", false, 1));
        QCOMPARE(s.offlineCount(), 1);
        QVERIFY(!s.setOnline("A", true, 2));   // the same again
        const auto c = s.setOnline("A", false, 3);
        QVERIFY(c);
        QCOMPARE(int(c->from), int(State::Normal));
        QCOMPARE(int(c->to), int(State::Offline));
        QCOMPARE(c->msecs, 3);
        QCOMPARE(s.offlineCount(), 2);
    }

    void readingsSetAndClearTheAlarm()
    {
        BoosterStates s;
        s.setOnline("A", true, 0);
        auto c = s.applyReadings("A", {{"0301", true}, {"0302", false}}, 1);
        QVERIFY(c && c->to == State::Alarm);
        QCOMPARE(s.alarmCount(), 1);
        // A piece without 0301 says nothing of it: still in alarm.
        QVERIFY(!s.applyReadings("A", {{"0302", false}}, 2));
        c = s.applyReadings("A", {{"0301", false}}, 3);
        QVERIFY(c && c->from == State::Alarm && c->to == State::Normal);
        QCOMPARE(s.alarmCount(), 0);
    }

    void offLineForgetsTheAlarm()
    {
        BoosterStates s;
        s.setOnline("A", true, 0);
        s.applyReadings("A", {{"0301", true}}, 1);
        auto c = s.setOnline("A", false, 2);
        QVERIFY(c && c->from == State::Alarm && c->to == State::Offline);
        QCOMPARE(s.alarmCount(), 0);
        c = s.setOnline("A", true, 3);
        QVERIFY(c && c->to == State::Normal);
    }

    void acknowledgeLastsUntilTheStateChanges()
    {
        BoosterStates s;
        s.setOnline("A", true, 0);
        s.applyReadings("A", {{"0301", true}}, 1);
        s.acknowledge("A");
        QVERIFY(s.isAcknowledged("A"));
        s.applyReadings("A", {{"0302", true}}, 2);   // still in alarm
        QVERIFY(s.isAcknowledged("A"));
        s.applyReadings("A", {{"0301", false}, {"0302", false}}, 3);
        QVERIFY(!s.isAcknowledged("A"));
    }

    void throttle()
    {
        NotificationThrottle t;
        const qint64 minute = NotificationThrottle::PerBoosterMsecs;
        auto told = t.offer({change("A", State::Normal, State::Alarm)}, 1000, name);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().code, QStringLiteral("A"));
        QCOMPARE(told.first().text, QStringLiteral("Booster A is in alarm (was normal)"));

        // Within the minute: held, whatever happens meanwhile; another booster is told.
        QVERIFY(t.offer({change("A", State::Alarm, State::Offline)}, 2000, name).isEmpty());
        QCOMPARE(t.offer({change("B", State::Normal, State::Offline)}, 3000, name).size(), 1);
        QCOMPARE(t.nextDue(), 1000 + minute);
        QVERIFY(t.due(1000 + minute - 1, name).isEmpty());
        told = t.due(1000 + minute, name);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().text, QStringLiteral("Booster A went off line (was alarm)"));
        QCOMPARE(t.nextDue(), -1);

        // Back to what was last told before the minute is over: nothing to say.
        QVERIFY(t.offer({change("B", State::Offline, State::Normal)}, 4000, name).isEmpty());
        QVERIFY(t.offer({change("B", State::Normal, State::Offline)}, 5000, name).isEmpty());
        QVERIFY(t.due(3000 + minute, name).isEmpty());
        QCOMPARE(t.nextDue(), -1);
    }

    void manyAtOnceShareOneNotification()
    {
        NotificationThrottle t;
        QList<Change> changes;
        for (int i = 0; i < 5; ++i)
            changes << change(QString::number(i), State::Normal, i < 3 ? State::Offline : State::Alarm);
        const auto told = t.offer(changes, 0, name);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QStringLiteral("5 boosters changed"));
        QCOMPARE(told.first().text, QStringLiteral("2 in alarm, 3 off line"));
        QVERIFY(told.first().code.isEmpty());
        // Each of them was told: a change within the minute waits.
        QVERIFY(t.offer({change("0", State::Offline, State::Normal)}, 10, name).isEmpty());
        // Three at once are still told one by one.
        QCOMPARE(t.offer({change("x", State::Normal, State::Offline), change("y", State::Normal, State::Offline),
                          change("z", State::Normal, State::Offline)}, 20, name).size(), 3);
    }
};

QTEST_APPLESS_MAIN(TestAlarmState)
#include "tst_alarms_state.moc"
