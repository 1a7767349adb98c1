// Local mode end to end: the login window opens the serial link to a simulated unit
// on a pseudo-terminal, and the main window learns the unit's type and ID code.
#include "ScriptedDialogs.h"
#include "app/DmNet.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"

#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestLocalLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TdmNet m_dm;
    QProcess m_unit;
    QByteArray m_unitOut;
    QString m_pty;

private slots:
    void initTestCase()
    {
        Waits::setScale(0.1);
        QString error;
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
        const QString program = ORVANE_BIN_DIR "/orvane-unit-sim";
        if (!QFile::exists(program))
            QSKIP("orvane-unit-sim is not built");
        m_pty = m_dir.filePath("ttyUnit");
        connect(&m_unit, &QProcess::readyReadStandardOutput, this, [this] { m_unitOut += m_unit.readAllStandardOutput(); });
        m_unit.start(program, {"--type", "3", "--id", "LOCAL42", "--site", "0x01020304", "--pty", m_pty,
                               "--db", ORVANE_BIN_DIR "/LocalData.mdb", "--tick", "0"});
        QVERIFY(m_unit.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_unitOut.contains("ready"), 10000);
        ComPorts::addExtraPorts({m_pty});
    }

    void cleanupTestCase()
    {
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.terminate();
            m_unit.waitForFinished(3000);
        }
    }

    void unitIsIdentified()
    {
        ScriptedDialogs dlg;
        netD().reset();
        TfrmMain main(m_dir.path());
        TfrmLogin login;
        main.setLoginGate(&login);
        login.rdoLocal->click();
        login.cboComDropDown();
        QVERIFY(login.cboCom->findText(m_pty) >= 0);
        login.cboCom->setCurrentText(m_pty);
        login.show();
        login.btnLoginClick();
        QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.lastText()));
        QVERIFY(!login.isVisible());   // port open: the login window closed
        QCOMPARE(IniFile(m_dir.filePath("ClientConfig.ini")).readString("Set", "ComName", ""), m_pty);
        QVERIFY(netD().LocalCom);
        QCOMPARE(netD().MaxPackageLen, 250);

        const QString typeName = netD().catalogue.EquipmentTypeToName(3);
        QVERIFY(!typeName.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(main.lblEquipmenAddress->text(),
                                  QString("   Type: %1   Orvane ID Code: LOCAL42").arg(typeName), 15000);
        netD().LocalCom->CloseCom();
    }

    void portThatCannotOpenSaysSo()
    {
        ScriptedDialogs dlg;
        TfrmMain main(m_dir.path());
        TfrmLogin login;
        login.rdoLocal->click();
        login.cboComDropDown();
        login.cboCom->setCurrentText("Close");   // the list's own last item
        login.show();
        login.btnLoginClick();
        QCOMPARE(dlg.lastText(), QString("Open Com Fail"));
        QVERIFY(login.isVisible());
    }
};

QTEST_MAIN(TestLocalLogin)
#include "tst_app_locallogin.moc"
