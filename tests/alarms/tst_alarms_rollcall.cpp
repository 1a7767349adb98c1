// The alarm roll-call's schedule: who is asked, what, and when it holds back. The
// path to the server is tested end to end (endtoend/); here the sender records.
#include "../support/ShippedCatalogue.h"
#include "app/alarms/AlarmRollCall.h"
#include "core/NetD.h"
#include "protocol/catalogue.h"
#include "protocol/querysplit.h"

#include <QSignalSpy>
#include <QtTest>

class TestAlarmRollCall : public QObject
{
    Q_OBJECT
    QList<QPair<QString, QString>> m_sent;
    bool m_busy = false;

    void wire(AlarmRollCall &r)
    {
        r.setSender([this](const QString &code, const QString &objects) { m_sent.append({code, objects}); });
        r.setBusy([this] { return m_busy; });
        r.setOnline([](const QString &code) {
            for (const QString &entry : std::as_const(netD().lstAlertImage))
                if (entry.startsWith(code + u'#'))
                    return true;
            return false;
        });
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
    }
    void init()
    {
        m_sent.clear();
        m_busy = false;
        netD().RemoteMode = true;
        netD().lstAlertImage.clear();
        netD().lstSendData.clear();
    }

    void parameterCodes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("two and their flags") << "B1#0301;0302;00" << QStringList{"0301", "0302"};
        QTest::newRow("four: flags look like a code") << "B1#0301;0302;0303;0304;0000"
                                                      << QStringList{"0301", "0302", "0303", "0304"};
        QTest::newRow("none") << "B1#" << QStringList{};
        QTest::newRow("no separator") << "B1" << QStringList{};
        QTest::newRow("cut short") << "B1#0301;03" << QStringList{"0301"};
    }
    void parameterCodes()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, codes);
        QCOMPARE(AlarmRollCall::parameterCodes(entry), codes);
    }

    void asksEachOnLineBoosterItsOwnListOnceARound()
    {
        const QString type01 = netD().catalogue.lstTypeParameterString.value("01");
        const QString type10 = netD().catalogue.lstTypeParameterString.value("10");
        QVERIFY(!type01.isEmpty() && !type10.isEmpty());
        netD().lstAlertImage = QStringList{"A1#" + type01, "B1#" + type10, "C1#" + type01};
        AlarmRollCall r;
        wire(r);
        QSignalSpy asked(&r, &AlarmRollCall::asked);
        r.setPeriodMsecs(1500);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 5000);
        QCOMPARE(m_sent.first().first, QString("A1"));
        QCOMPARE(r.inFlight(), QString("A1"));
        // The query objects are those of the model's alarm list, in its order.
        QString expected;
        for (const QString &code : AlarmRollCall::parameterCodes(netD().lstAlertImage.at(1)))
            expected += querysplit::queryObject(*netD().catalogue.findParam(code), code);
        QVERIFY(expected.size() > 40);

        // Nothing more while the answer is awaited, however long the slot is over.
        QTest::qWait(800);   // past the next booster's slot
        QCOMPARE(asked.size(), 1);
        r.replied("B1");     // someone else's reply
        QTest::qWait(300);
        QCOMPARE(asked.size(), 1);
        r.replied("A1");
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 5000);
        QCOMPARE(m_sent.at(1), (QPair<QString, QString>("B1", expected)));

        // While the user's own request waits, the roll-call holds back.
        m_busy = true;
        r.replied("B1");
        QTest::qWait(1000);
        QCOMPARE(asked.size(), 2);
        // C1 went off line meanwhile: skipped; the next round starts with A1 again.
        netD().lstAlertImage.removeAt(2);
        m_busy = false;
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 3, 5000);
        QCOMPARE(m_sent.at(2).first, QString("A1"));
    }

    void offWithZeroOrInLocalMode()
    {
        netD().lstAlertImage = QStringList{"A1#" + netD().catalogue.lstTypeParameterString.value("01")};
        AlarmRollCall r;
        wire(r);
        r.setPeriodMsecs(0);
        netD().RemoteMode = true;
        QTest::qWait(300);
        QVERIFY(m_sent.isEmpty());
        netD().RemoteMode = false;
        r.setPeriodMsecs(200);
        QTest::qWait(600);
        QVERIFY(m_sent.isEmpty());
        netD().RemoteMode = true;
        QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestAlarmRollCall)
#include "tst_alarms_rollcall.moc"
