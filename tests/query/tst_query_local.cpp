// Local mode end to end: the login window opens the serial link to orvane-unit-sim on a
// pseudo-terminal, the unit's panel is shown, "Refresh" fills it with the unit's values
// (in several pieces over the 250-byte frames of the serial link) and "Apply" changes
// them on the unit, as the unit's own control lines report.
#include "../support/ClientLogin.h"
#include "../support/QueryWindow.h"
#include "../support/ScriptedDialogs.h"
#include "../support/UnitSimProcess.h"

#include "app/DmNet.h"
#include "app/LoginF.h"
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
    TdmNet m_dm;
    UnitSimProcess m_unit;
    QString m_pty;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<QueryWindow> m_w;
    std::unique_ptr<TfrmLogin> m_login;

    QWidget *panel() const { return m_w->host->pnParam1(0); }

    // The unit's values as it reports them on its control lines ("get CODE").
    QString unitValue(const QString &code) { return m_unit.value(code); }

    QStringList mismatches()
    {
        const QList<QWidget *> controls = queriedControls(panel());
        QStringList codes;
        for (QWidget *w : controls)
            codes << w->objectName().mid(3);
        codes.removeDuplicates();
        const QHash<QString, QString> values = m_unit.values(codes);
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
        Waits::setScale(0.1);
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        QString error;
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
        netD().reset();

        m_pty = m_dir.filePath("ttyUnit");
        QVERIFY(m_unit.start({"--type", "1", "--id", "LOCAL01", "--site", "0x01020304", "--pty", m_pty, "--tick", "0"}));
        ComPorts::addExtraPorts({m_pty});

        m_boxes = std::make_unique<ScriptedDialogs>();
        m_w = std::make_unique<QueryWindow>(m_dir.path());
        m_login = std::make_unique<TfrmLogin>();
        m_w->main->setLoginGate(m_login.get());
        logInLocallyThroughWindow(*m_login, m_pty);
        QVERIFY2(m_boxes->shown.isEmpty(), qPrintable(m_boxes->lastText()));
        QVERIFY(!netD().RemoteMode);
        QCOMPARE(netD().MaxPackageLen, 250);
        m_w->main->timIntervalClick->setInterval(300);

        // Identification shows the unit's panel, cleared, its buttons enabled.
        QTRY_VERIFY_WITH_TIMEOUT(m_w->main->lblEquipmenAddress->text().endsWith("Orvane ID Code: LOCAL01"), 15000);
        QCOMPARE(m_w->host->visibleIndex(), 0);
        QVERIFY(m_w->panel(0)->btnQuery2->isEnabled() && m_w->panel(0)->btnSet2->isEnabled());
    }
    void cleanupTestCase()
    {
        if (netD().LocalCom)
            netD().LocalCom->CloseCom();
        m_login.reset();
        m_w.reset();
        m_boxes.reset();
        m_unit.stop();
    }

    void refreshShowsTheUnitsValues()
    {
        QVERIFY(queriedControls(panel()).size() > 20);
        m_w->panel(0)->btnQuery2->click();
        // The panel's query does not fit one serial frame: it went out in pieces.
        QVERIFY(querysplit::splitDictate(m_w->main->RepeatQueryStr, 250).size() >= 2);
        QTRY_VERIFY2_WITH_TIMEOUT(mismatches().isEmpty(), qPrintable(mismatches().join("; ")), 15000);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void applyChangesTheUnit()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->main->timIntervalClick->isActive(), 5000);
        auto *att = m_w->control<QLineEdit>(0, "edt0470");
        auto *onOff = m_w->control<QComboBox>(0, "cbo0410");
        QVERIFY(att && onOff);
        const QString attValue = QString::number((unitValue("0470").toInt() + 9) % 32);
        const QString onOffValue = unitValue("0410") == "ON" ? "OFF" : "ON";
        typeInto(att, attValue);
        onOff->setCurrentText(onOffValue);
        panelcontrols::markChanged(onOff);

        m_w->panel(0)->btnSet2->click();
        QTRY_COMPARE_WITH_TIMEOUT(unitValue("0470"), attValue, 10000);
        QCOMPARE(unitValue("0410"), onOffValue);
        // The answer echoes the values: shown, no longer marked as changed.
        QTRY_VERIFY_WITH_TIMEOUT(att->text() == attValue && !panelcontrols::isChanged(att)
                                     && onOff->currentText() == onOffValue && !panelcontrols::isChanged(onOff),
                                 10000);
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void testBoxQueriesTheUnit()
    {
        m_w->query->miTestParameter2Click();
        m_w->main->edtParameterCode->setText("0470");
        m_w->main->btnQueryParam->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->main->lblQueryValue->text(), unitValue("0470") + "  ", 10000);
        m_w->query->SpeedButton1Click();
    }
};

QTEST_MAIN(TestQueryLocal)
#include "tst_query_local.moc"
