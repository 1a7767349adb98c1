// Local mode end to end: the login window opens the serial link to orvane-unit-sim on a
// pseudo-terminal, the unit's panel is shown, "Refresh" fills it with the unit's values
// (in several pieces over the 250-byte frames of the serial link) and "Apply" changes
// them on the unit, as the unit's own control lines report.

#include "../support/LocalUnitBench.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"
#include "protocol/querysplit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

class TestQueryLocal : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    LocalUnitBench m_bench;

    QWidget *panel() const { return m_bench.w->host->pnParam1(0); }

    // The unit's values as it reports them on its control lines ("get CODE").
    QString unitValue(const QString &code) { return m_bench.unit.value(code); }

    QStringList mismatches()
    {
        const QList<QWidget *> controls = queriedControls(panel());
        QStringList codes;
        for (QWidget *w : controls)
            codes << w->objectName().mid(3);
        codes.removeDuplicates();
        const QHash<QString, QString> values = m_bench.unit.values(codes);
        QStringList out;
        for (QWidget *w : controls) {
            const QString code = w->objectName().mid(3);
            if (shownText(w) != values.value(code))
                out << QStringLiteral("%1='%2' (unit '%3')").arg(w->objectName(), shownText(w), values.value(code));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        const QString why = m_bench.start(m_dir.path(), "LOCAL01");
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_bench.logIn();
        QVERIFY2(m_bench.boxes->shown.isEmpty(), qPrintable(m_bench.boxes->lastText()));
        QVERIFY(!netD().RemoteMode);
        QCOMPARE(netD().MaxPackageLen, 250);
        m_bench.w->main->timIntervalClick->setInterval(300);

        // Identification shows the unit's panel, cleared, its buttons enabled.
        QTRY_VERIFY_WITH_TIMEOUT(m_bench.w->main->lblEquipmenAddress->text().endsWith("Orvane ID Code: LOCAL01"), 15000);
        QCOMPARE(m_bench.w->host->visibleIndex(), 0);
        QVERIFY(m_bench.w->panel(0)->btnQuery2->isEnabled() && m_bench.w->panel(0)->btnSet2->isEnabled());
    }
    void cleanupTestCase() { m_bench.stop(); }

    void refreshShowsTheUnitsValues()
    {
        QVERIFY(queriedControls(panel()).size() > 20);
        m_bench.w->panel(0)->btnQuery2->click();
        // The panel's query does not fit one serial frame: it went out in pieces.
        QVERIFY(querysplit::splitDictate(m_bench.w->main->RepeatQueryStr, 250).size() >= 2);
        QTRY_VERIFY2_WITH_TIMEOUT(mismatches().isEmpty(), qPrintable(mismatches().join("; ")), 15000);
        QVERIFY(m_bench.boxes->shown.isEmpty());
    }

    void applyChangesTheUnit()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_bench.w->main->timIntervalClick->isActive(), 5000);
        auto *att = m_bench.w->control<QLineEdit>(0, "edt0470");
        auto *onOff = m_bench.w->control<QComboBox>(0, "cbo0410");
        QVERIFY(att && onOff);
        const QString attValue = QString::number((unitValue("0470").toInt() + 9) % 32);
        const QString onOffValue = unitValue("0410") == "ON" ? "OFF" : "ON";
        typeInto(att, attValue);
        onOff->setCurrentText(onOffValue);
        panelcontrols::markChanged(onOff);

        m_bench.w->panel(0)->btnSet2->click();
        QTRY_COMPARE_WITH_TIMEOUT(unitValue("0470"), attValue, 10000);
        QCOMPARE(unitValue("0410"), onOffValue);
        // The answer echoes the values: shown, no longer marked as changed.
        QTRY_VERIFY_WITH_TIMEOUT(att->text() == attValue && !panelcontrols::isChanged(att)
                                     && onOff->currentText() == onOffValue && !panelcontrols::isChanged(onOff),
                                 10000);
        QVERIFY(m_bench.boxes->shown.isEmpty());
    }

    void testBoxQueriesTheUnit()
    {
        m_bench.w->query->miTestParameter2Click();
        m_bench.w->main->edtParameterCode->setText("0470");
        m_bench.w->main->btnQueryParam->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_bench.w->main->lblQueryValue->text(), unitValue("0470") + "  ", 10000);
        m_bench.w->query->SpeedButton1Click();
    }
};

QTEST_MAIN(TestQueryLocal)
#include "tst_query_local.moc"
