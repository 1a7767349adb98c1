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

    void acknowledgeLastsUntilTheAlarmSetGainsACode()
    {
        BoosterStates s;
        s.setOnline("A", true, 0);
        auto c = s.applyReadings("A", {{"0301", true}, {"0303", true}}, 1);
        QVERIFY(c);
        QCOMPARE(c->raised, (QStringList{"0301", "0303"}));
        s.acknowledge("A");
        QVERIFY(s.isAcknowledged("A"));
        // The same codes again, or one of them clearing: no news, still acknowledged.
        QVERIFY(!s.applyReadings("A", {{"0301", true}}, 2));
        QVERIFY(!s.applyReadings("A", {{"0303", false}}, 2));
        QVERIFY(s.isAcknowledged("A"));
        // A code joins the set of a booster in alarm: a change, the acknowledgement ends.
        c = s.applyReadings("A", {{"0302", true}, {"0301", true}}, 3);
        QVERIFY(c);
        QCOMPARE(int(c->from), int(State::Alarm));
        QCOMPARE(int(c->to), int(State::Alarm));
        QCOMPARE(c->raised, QStringList{"0302"});
        QVERIFY(!s.isAcknowledged("A"));
        QCOMPARE(s.alarmCount(), 1);
        QCOMPARE(s.alarmCodes("A"), (QStringList{"0301", "0302"}));
        // 0303 was cleared and comes back: it gains the set again.
        s.acknowledge("A");
        c = s.applyReadings("A", {{"0303", true}}, 4);
        QVERIFY(c && c->raised == QStringList{"0303"});
        QVERIFY(!s.isAcknowledged("A"));
        // Leaving the alarm ends it too.
        s.acknowledge("A");
        s.applyReadings("A", {{"0301", false}, {"0302", false}, {"0303", false}}, 5);
        QVERIFY(!s.isAcknowledged("A"));
    }

    void aNewAlarmIsToldEvenWithinTheMinute()
    {
        NotificationThrottle t;
        const qint64 minute = NotificationThrottle::PerBoosterMsecs;
        Change first = change("A", State::Normal, State::Alarm);
        first.raised = QStringList{"0301"};
        QCOMPARE(t.offer({first}, 0, name).size(), 1);
        // Within the minute two more codes join: held, merged, told when the minute ends
        // although the state (alarm) is what was last told.
        Change second = change("A", State::Alarm, State::Alarm);
        second.raised = QStringList{"0303"};
        QVERIFY(t.offer({second}, 10, name).isEmpty());
        second.raised = QStringList{"0302"};
        QVERIFY(t.offer({second}, 20, name).isEmpty());
        const auto told = t.due(minute, name);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().title, QStringLiteral("Booster has a new alarm"));
        QCOMPARE(told.first().text, QStringLiteral("Booster A has a new alarm (0302, 0303)"));
        QVERIFY(told.first().alarm);
        // Dropped when the user says so (unmuting): nothing due any more.
        QVERIFY(t.offer({change("A", State::Alarm, State::Normal)}, minute + 10, name).isEmpty());
        t.discardHeld();
        QCOMPARE(t.nextDue(), -1);
        QVERIFY(t.due(3 * minute, name).isEmpty());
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
        QVERIFY(told.first().alarm);
        // Each of them was told: a change within the minute waits.
        QVERIFY(t.offer({change("0", State::Offline, State::Normal)}, 10, name).isEmpty());
        // Three at once are still told one by one.
        QCOMPARE(t.offer({change("x", State::Normal, State::Offline), change("y", State::Normal, State::Offline),
                          change("z", State::Normal, State::Offline)}, 20, name).size(), 3);
    }
};

QTEST_APPLESS_MAIN(TestAlarmState)
#include "tst_alarms_state.moc"
