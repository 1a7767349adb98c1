// Local mode as a user meets it: the login window opens the serial link to a simulated
// unit that sends an alarm report while it is being identified; a second "Login" while
// the port settles; the main window's local arrangement. Writes a picture.
#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "app/ClientApp.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/LoginGate.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "platform/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

class TestLocalMode : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString database() { return writableDatabase(m_dir.path()); }
    QProcess m_unit;
    QString m_unitOut;
    QString m_pty;
    std::unique_ptr<ClientApp> m_app;

    TfrmLogin *login() const { return m_app->loginWindow(); }
    TfrmMain *main() const { return m_app->mainWindow(); }

    // The client as start-up makes it, its login window switched to local mode with the
    // unit's port chosen in the port list.
    void startLocal()
    {
        m_app = std::make_unique<ClientApp>();
        QString error;
        QVERIFY2(m_app->start(database(), m_dir.path(), &error), qPrintable(error));
        login()->show();
        login()->FormShow();
        QApplication::setActiveWindow(login());
        QVERIFY(QTest::qWaitForWindowActive(login()));
        QVERIFY(!login()->rdoLocal->isHidden());
        QTest::mouseClick(login()->rdoLocal, Qt::LeftButton);
        QVERIFY(login()->rdoLocal->isChecked());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(login()->cboCom));
        login()->cboCom->showPopup();   // refills the list
        const int at = login()->cboCom->findText(m_pty);
        QVERIFY(at >= 0);
        login()->cboCom->setCurrentIndex(at);
        login()->cboCom->hidePopup();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(login()->cboCom));
    }

private slots:
    void initTestCase()
    {
        Waits::setScale(0.1);
        const QString program = ORVANE_BIN_DIR "/orvane-unit-sim";
        if (!QFile::exists(program))
            QSKIP("orvane-unit-sim is not built");
        m_pty = m_dir.filePath("ttyUnit");
        m_unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_unit, &QProcess::readyReadStandardOutput, this,
                [this] { m_unitOut += QString::fromUtf8(m_unit.readAllStandardOutput()); });
        // An alarm report goes out in front of every answer to an identification poll.
        m_unit.start(program, {"--type", "3", "--id", "LOCAL42", "--site", "0x01020304", "--pty", m_pty,
                               "--db", ORVANE_BIN_DIR "/LocalData.mdb", "--tick", "0", "--alarm-repeat", "1",
                               "--report-while-identifying"});
        QVERIFY(m_unit.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(m_unitOut.contains("ready"), 10000);
        ComPorts::addExtraPorts({m_pty});
    }

    void cleanupTestCase()
    {
        if (m_unit.state() != QProcess::NotRunning) {
            m_unit.write("quit\n");
            if (!m_unit.waitForFinished(3000))
                m_unit.kill();
        }
    }

    void init()
    {
        netD().reset();
        QFile::remove(m_dir.filePath("ClientConfig.ini"));
    }

    void cleanup()
    {
        m_app.reset();
        delete netD().LocalCom;   // frees the port for the next test
        netD().LocalCom = nullptr;
    }

    // Enter in the port list opens the link; the alarm report that comes while the unit
    // is identified is not taken for its identity. The main window then shows the local
    // arrangement: a bare strip where the tree was.
    void reportDuringIdentificationAndLocalLayout()
    {
        ScriptedDialogs boxes;
        startLocal();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!login()->isVisible(), 5000);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(IniFile(m_dir.filePath("ClientConfig.ini")).readString("Set", "ComName", ""), m_pty);

        AlreadyLoggedIn gate(login());
        showAfterLogin(*main(), gate, QSize(1100, 700));
        QTest::mouseDClick(main()->Panel3, Qt::LeftButton);   // diagnostic view on
        QVERIFY(!main()->Panel4->isHidden());

        const QString typeName = netD().catalogue.EquipmentTypeToName(3);
        QTRY_COMPARE_WITH_TIMEOUT(main()->lblEquipmenAddress->text(),
                                  QString("   Type: %1   Orvane ID Code: LOCAL42").arg(typeName), 15000);
        QCOMPARE(netD().OperateEquipmentType, QString("03"));
        QCOMPARE(netD().OperateEquipmentCode, QString("LOCAL42"));
        QCOMPARE(netD().LocalCom->CheckGetEquipmentProperty, quint8(0));
        // The report, repeated once the link works normally, is acknowledged then.
        QTRY_VERIFY_WITH_TIMEOUT(m_unitOut.contains("acknowledged", Qt::CaseInsensitive), 10000);

        QTRY_COMPARE(main()->Panel1->width(), 5);
        QVERIFY(main()->TreeView->isHidden());
        QVERIFY(main()->pnAddBooster->isHidden());
        QVERIFY(!main()->pnSite->isHidden());
        QVERIFY(main()->StatusBar1->text().startsWith(" Local:" + m_pty));
        const QString out = windowShotsDir();
        QVERIFY(main()->grab().save(out + "/main-local.png"));
    }

    // While the opened port settles (a wait that keeps events running) the user clicks
    // "Login" again and again: the port is opened and reported once.
    void secondLoginWhileThePortSettles()
    {
        ScriptedDialogs boxes;
        startLocal();
        QSignalSpy opened(login(), &QDialog::accepted);
        int clicks = 0;
        bool sawDisabled = false;
        QTimer again;
        connect(&again, &QTimer::timeout, this, [&] {
            if (!login()->isVisible())
                return;
            ++clicks;
            sawDisabled |= !login()->btnLogin->isEnabled();
            QTest::mouseClick(login()->btnLogin, Qt::LeftButton);
        });
        again.start(5);
        QTest::mouseClick(login()->btnLogin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!login()->isVisible(), 5000);
        again.stop();
        QCoreApplication::processEvents();
        QVERIFY(clicks > 0);
        QVERIFY(sawDisabled);
        QCOMPARE(opened.count(), 1);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QVERIFY(login()->btnLogin->isEnabled());
        QVERIFY(login()->cboCom->isEnabled());
    }
};

QTEST_MAIN(TestLocalMode)
#include "tst_app_localmode.moc"
