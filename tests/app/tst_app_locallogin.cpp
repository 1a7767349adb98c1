// Local mode end to end: the login window opens the serial link to a simulated unit
// on a pseudo-terminal, and the main window learns the unit's type and ID code.
#include "../support/ScriptedDialogs.h"
#include "../support/UnitSimProcess.h"
#include "app/DmNet.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"

#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestLocalLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TdmNet m_dm;
    UnitSimProcess m_unit;
    QString m_pty;

private slots:
    // Scales the platform's waits by 0.1. The simulated unit then runs on a pseudo-terminal inside
    // the temporary directory, and that path is added to the port list. Without a built simulator
    // the whole test case is skipped.
    void initTestCase()
    {
        Waits::setScale(0.1);
        QString error;
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
        if (!UnitSimProcess::isBuilt())
            QSKIP("orvane-unit-sim is not built");
        m_pty = m_dir.filePath("ttyUnit");
        // The unit reports type 3 and ID code LOCAL42, which unitIsIdentified later expects on the
        // main window.
        QVERIFY(m_unit.start({"--type", "3", "--id", "LOCAL42", "--site", "0x01020304", "--pty", m_pty, "--tick", "0"}));
        ComPorts::addExtraPorts({m_pty});
    }

    void cleanupTestCase()
    {
        m_unit.stop();
    }

    void unitIsIdentified()
    {
        ScriptedDialogs dlg;
        netD().reset();
        TfrmMain main(m_dir.path());
        TfrmLogin login;
        main.setLoginGate(&login);
        // Local mode, then a refill of the port list; the unit's pseudo-terminal must be one of
        // the entries.
        login.rdoLocal->click();
        login.cboComDropDown();
        QVERIFY(login.cboCom->findText(m_pty) >= 0);
        login.cboCom->setCurrentText(m_pty);
        login.show();
        login.btnLoginClick();
        // No message box may have appeared; if one did, its text becomes the failure message.
        QVERIFY2(dlg.shown.isEmpty(), qPrintable(dlg.lastText()));
        QVERIFY(!login.isVisible());   // port open: the login window closed
        // A successful open stores the chosen port as ComName in the config file.
        QCOMPARE(IniFile(m_dir.filePath("ClientConfig.ini")).readString("Set", "ComName", ""), m_pty);
        QVERIFY(netD().LocalCom);
        QCOMPARE(netD().MaxPackageLen, 250);

        // The expected label text uses the catalogue's name for type 3, which must not be empty.
        const QString typeName = netD().catalogue.EquipmentTypeToName(3);
        QVERIFY(!typeName.isEmpty());
        // The label fills only after the unit answers identification, so the check waits up to 15
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(main.lblEquipmenAddress->text(),
                                  QString("   Type: %1   Orvane ID Code: LOCAL42").arg(typeName), 15000);
        // Closes the port so it is not left open for the next test.
        netD().LocalCom->CloseCom();
    }

    void portThatCannotOpenSaysSo()
    {
        ScriptedDialogs dlg;
        TfrmMain main(m_dir.path());
        TfrmLogin login;
        login.rdoLocal->click();
        login.cboComDropDown();
        // "Close" is not a port, so opening it fails with "Open Com Fail" and the login window
        // stays up.
        login.cboCom->setCurrentText("Close");   // the list's own last item
        login.show();
        login.btnLoginClick();
        QCOMPARE(dlg.lastText(), QString("Open Com Fail"));
        QVERIFY(login.isVisible());
    }
};

QTEST_MAIN(TestLocalLogin)
#include "tst_app_locallogin.moc"
