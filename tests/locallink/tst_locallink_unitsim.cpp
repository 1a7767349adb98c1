// End to end: the local link against the simulated unit program (orvane-unit-sim) on a
// pseudo-terminal: identification, a query and a set that really change the unit, and
// the acknowledgement of an alarm report the unit raises.

#include "platform/Waits.h"

#include "LocalLinkFixture.h"
#include "../support/UnitSimProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace fixture;

namespace {

const QString kUnitId = QStringLiteral("ORVE2E0001");

} // namespace

class TestLocalLinkUnitSim : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        netD().reset();
        loadCatalogue(netD().catalogue);
        Waits::setScale(0.05);
    }

    void cleanup() { m_unit.stop(); }

    void talksToTheSimulatedUnit()
    {
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString portPath = dir.filePath(QStringLiteral("unit-serial"));
        QVERIFY(m_unit.start({"--type", "1", "--id", kUnitId, "--site", "0x01020304", "--pty", portPath, "--tick", "0",
                              "--heartbeat", "0"}));

        // An attenuation (settable, 0-31 dB) and an alarm parameter the unit has.
        const QStringList codes = m_unit.ask(QStringLiteral("codes")).split(QLatin1Char(' '));
        QString att;
        for (int c = 0x0470; c <= 0x0486 && att.isEmpty(); c += 2) {
            const QString code = QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
            if (codes.contains(code))
                att = code;
        }
        QVERIFY2(!att.isEmpty(), "the unit has no attenuation parameter");
        const QStringList alarms = m_unit.ask(QStringLiteral("alarms")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY(!alarms.isEmpty());
        const QString alarm = alarms.first();
        // Our catalogue learns the two for model 01 (the unit's own rows are its business).
        addParam(netD().catalogue, att, "12", "04", "01*a:Test Attenuation;&");
        addParam(netD().catalogue, alarm, "03", "04", "01*x:Test Alarm;&");

        Calls c;
        auto link = makeLink(c);
        link->OpenCom(portPath);
        QCOMPARE(c.channel, QList<quint8>{0});
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 1, 8000);
        QCOMPARE(c.equipment.first(), qMakePair(QStringLiteral("01"), kUnitId));
        QCOMPARE(link->OperateSiteNumber, QStringLiteral("04030201"));

        // Query the ID code and the attenuation.
        const QString before = m_unit.ask(QStringLiteral("get ") + att).section(QStringLiteral(" = "), 1);
        // (Identification polls under way when the unit was identified may still be
        // answered; those answers reach the panels too, so look for the query's.)
        const auto answerWith = [&c](const QString &code) {
            for (const auto &p : std::as_const(c.packs)) {
                if (p.second.size() >= 1 && p.second.last().ParamCode == code)
                    return p;
            }
            return QPair<QString, TCommPackList>();
        };
        link->SendToEquipment(QStringLiteral("02"), obj("0022", textValue(QString(), 24)) + obj(att, "00"));
        QTRY_VERIFY_WITH_TIMEOUT(!answerWith(att).second.isEmpty(), 5000);
        QCOMPARE(answerWith(att).first, kUnitId);
        const TCommPackList items = answerWith(att).second;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).ParamCode, QStringLiteral("0022"));
        QCOMPARE(items.at(0).DestContent, kUnitId);
        QCOMPARE(items.at(1).ParamCode, att);
        QCOMPARE(items.at(1).DestContent, before);
        QVERIFY(items.at(1).ErrorHint.isEmpty());

        // Set it: the answer shows the new value and the unit holds it.
        const int wanted = before.toInt() == 9 ? 11 : 9;
        const qsizetype answers = c.packs.size();
        link->SendToEquipment(QStringLiteral("03"), obj(att, ByteToHex(quint8(wanted))));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), answers + 1, 5000);
        QCOMPARE(c.packs.last().second.size(), 1);
        QCOMPARE(c.packs.last().second.first().DestContent, QString::number(wanted));
        QCOMPARE(m_unit.ask(QStringLiteral("get ") + att), QStringLiteral("%1 = %2").arg(att).arg(wanted));

        // The unit raises an alarm; its report is acknowledged.
        m_unit.output().clear();
        QCOMPARE(m_unit.ask(QStringLiteral("alarm %1 on").arg(alarm)), QStringLiteral("alarm %1 on").arg(alarm));
        const QRegularExpression acknowledged(QStringLiteral("report ([0-9A-F]{4}) acknowledged"),
                                              QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(QTest::qWaitFor([&] { return acknowledged.match(m_unit.output()).hasMatch(); }, 8000), qPrintable(m_unit.output()));
        const QString serial = acknowledged.match(m_unit.output()).captured(1).toUpper();
        // Site 04030201, the sub-device, the report's serial low byte first, 00 01 01 00.
        QVERIFY2(c.log.last().startsWith(QStringLiteral("Client->Equipment")), qPrintable(c.log.last()));
        QVERIFY2(c.log.last().contains(QStringLiteral("\r7E010104030201") + link->OperateEquipmentNumber + serial.mid(2, 2)
                                       + serial.left(2) + QStringLiteral("00010100")),
                 qPrintable(c.log.last()));
    }

private:
    UnitSimProcess m_unit;
};

QTEST_GUILESS_MAIN(TestLocalLinkUnitSim)
#include "tst_locallink_unitsim.moc"
