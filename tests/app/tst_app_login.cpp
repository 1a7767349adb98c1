/*
 * Drives the login window against a local TCP server that answers the login frame with a chosen
 * two-character code. After each login it checks the login window, the main window, the stored
 * ClientConfig.ini and netD(). Each test builds a fresh main window and login window with
 * makeWindows, and the login window becomes the main window's login gate. Before each test, init
 * clears netD() and removes the config file, so every test starts as a first run unless it writes
 * remembered values itself. Remote logins go through loginWith, which handles the server's reply
 * at a known point before the test's checks run.
 */
#include "../support/ScriptedDialogs.h"
#include "app/DmNet.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "platform/Waits.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// A server that answers the login frame with a scripted code and records frames.
class LoginServer : public QObject
{
public:
    QTcpServer server;
    // The code sent back after "*09"; a test sets it before logging in, otherwise "00" is used.
    QString reply = QStringLiteral("00");
    // Every chunk read from a client as Latin-1 text, in arrival order; with TCP, one chunk need
    // not be exactly one frame.
    QStringList received;
    QList<QTcpSocket *> clients;

    LoginServer()
    {
        // Port 0 lets the system pick a free port, which port() reads back for netD().ServerPort.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                clients.append(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QString text = QString::fromLatin1(s->readAll());
                    received.append(text);
                    // Only text starting with "*09" gets an answer, shaped as "*09", the code and
                    // "*"; with reply "10" the client reads "*0910*".
                    if (text.startsWith(QLatin1String("*09")))
                        s->write(("*09" + reply + "*").toLatin1());
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};

class TestLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    TdmNet m_dm;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmLogin> m_login;

    // The login window is destroyed before the main window, whose login gate points at it. Each
    // call makes a new pair that reads the config file again, so a second call acts as a restart.
    void makeWindows()
    {
        m_login.reset();
        m_main.reset();
        m_main = std::make_unique<TfrmMain>(m_dir.path());
        m_login = std::make_unique<TfrmLogin>();
        m_main->setLoginGate(m_login.get());
    }
    // A fresh IniFile on the same file each call, so reads see whatever the windows have written
    // so far.
    IniFile ini() { return IniFile(m_dir.filePath("ClientConfig.ini")); }

    // Presses Login and works the cutter until the reply is handled.
    void loginWith(LoginServer &server, const QString &user, const QString &password)
    {
        // Fills both fields and presses Login. It waits first for the server to record the frame,
        // then for the reply's bytes in the main window's receive buffer, and only then cuts once,
        // so the reply is handled before the caller's checks.
        m_login->edtUserName->setText(user);
        m_login->edtPassword->setText(password);
        m_login->btnLoginClick();
        QTRY_VERIFY_WITH_TIMEOUT(!server.received.isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->serverLink()->receiveBuffer().pendingBytes() > 0, 5000);
        m_main->serverLink()->cutOnce();
    }

private slots:
    void initTestCase()
    {
        // Scales the platform's waits by 0.02 so the waits taken during login stay short.
        Waits::setScale(0.02);
        QString error;
        // The data module is built once for all tests from LocalData.mdb; replyCodes relies on the
        // catalogue being filled from it at login.
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
    }

    void init()
    {
        netD().reset();
        // A first run shows this default address in the server field.
        netD().DefaultDomainName = "192.0.2.1";
        // Without a stored file every test starts as a first run, with remote mode checked.
        QFile::remove(m_dir.filePath("ClientConfig.ini"));
    }
    void cleanup()
    {
        m_login.reset();
        m_main.reset();
    }

    void firstRunShowsEverything()
    {
        makeWindows();
        m_login->show();
        m_login->FormShow();
        QCOMPARE(m_login->windowTitle(), QString("Login"));
        QCOMPARE(m_login->lblVersion->text(), QString("(Version:)"));
        QVERIFY(m_login->rdoRemote->isChecked());
        QCOMPARE(m_login->edtServerIp->text(), QString("192.0.2.1"));
        // On a first run the mode choice, server address, registration button and user name are
        // all shown.
        for (QWidget *w : {(QWidget *)m_login->rdoRemote, (QWidget *)m_login->rdoLocal, (QWidget *)m_login->edtServerIp,
                           (QWidget *)m_login->btnUserRegist, (QWidget *)m_login->edtUserName})
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(m_login->cboCom->isHidden());
        QVERIFY(m_main->serverLink()->cutterEnabled());
        // Showing the window on a first run already writes RemoteMode "1" to the config file.
        QCOMPARE(ini().readString("Set", "RemoteMode", ""), QString("1"));
    }

    void rememberedUserShowsOnlyCredentials()
    {
        // A remembered user name hides the mode, server and registration controls, leaves the
        // password field shown and puts the focus on it.
        ini().writeString("Set", "UserName", "alice");
        ini().writeString("Set", "ServerIp", "srv.example");
        makeWindows();
        m_login->show();
        m_login->FormShow();
        QVERIFY(m_login->rdoRemote->isHidden());
        QVERIFY(m_login->edtServerIp->isHidden());
        QVERIFY(m_login->btnUserRegist->isHidden());
        QVERIFY(!m_login->edtPassword->isHidden());
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)m_login->edtPassword);

        // After focusUserNameNextTime, the next FormShow puts the focus on the user name instead
        // of the password.
        m_login->focusUserNameNextTime();   // "Change User"
        m_login->FormShow();
        QTRY_COMPARE(QApplication::focusWidget(), (QWidget *)m_login->edtUserName);

        // btnConfigClick brings the server controls back, filled with the stored ServerIp.
        m_login->btnConfigClick();
        QVERIFY(!m_login->rdoRemote->isHidden());
        QVERIFY(!m_login->edtServerIp->isHidden());
        QCOMPARE(m_login->edtServerIp->text(), QString("srv.example"));
    }

    void modeSwitchIsStored()
    {
        makeWindows();
        // The click alone sets netD().RemoteMode, stores "0", turns the cutter off, shows the port
        // list and hides the user name.
        m_login->rdoLocal->click();
        QVERIFY(!netD().RemoteMode);
        QCOMPARE(ini().readString("Set", "RemoteMode", ""), QString("0"));
        QVERIFY(!m_main->serverLink()->cutterEnabled());
        QVERIFY(!m_login->cboCom->isHidden());
        QVERIFY(m_login->edtUserName->isHidden());
        makeWindows();   // next start remembers local mode
        QVERIFY(m_login->rdoLocal->isChecked());
        QVERIFY(!netD().RemoteMode);
    }

    void emptyFieldsRefused()
    {
        ScriptedDialogs dlg;
        makeWindows();
        // With empty fields, remote mode asks for a user name and keeps Login enabled; local mode
        // asks for a serial port.
        m_login->btnLoginClick();
        QCOMPARE(dlg.lastText(), QString("Please enter the user name."));
        QVERIFY(m_login->btnLogin->isEnabled());
        m_login->rdoLocal->click();
        m_login->btnLoginClick();
        QCOMPARE(dlg.lastText(), QString("Please select a serial port."));
    }

    void replyCodes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("super");
        // Codes 01 to 04 refuse with their own message and keep the window open; 10 logs in a
        // super user; 00 and any other code, such as 77, log in an ordinary user.
        QTest::newRow("01") << "01" << "The user name you entered is incorrect." << false << false;
        QTest::newRow("02") << "02" << "The username does not exist, please try again or Registration." << false << false;
        QTest::newRow("03") << "03" << "Account has been suspended." << false << false;
        QTest::newRow("04") << "04" << "The password you entered is incorrect." << false << false;
        QTest::newRow("10 super") << "10" << "" << true << true;
        QTest::newRow("00 ordinary") << "00" << "" << true << false;
        QTest::newRow("anything else") << "77" << "" << true << false;
    }
    void replyCodes()
    {
        QFETCH(QString, reply);
        QFETCH(QString, message);
        QFETCH(bool, success);
        QFETCH(bool, super);
        ScriptedDialogs dlg;
        LoginServer server;
        server.reply = reply;
        ini().writeString("Set", "UserName", "bob");   // remembered: server controls hidden
        makeWindows();
        m_login->edtServerIp->setText("127.0.0.1");
        // The port comes from netD() and the address from the field, so the client connects to
        // this test's server.
        netD().ServerPort = server.port();
        m_login->show();
        loginWith(server, "bob", "pw");
        // The login frame is "*09", the user, ";@", the password and "*"; bob with pw gives
        // "*09bob;@pw*".
        QCOMPARE(server.received.first(), QString("*09bob;@pw*"));
        // Whatever the code, Login and Exit are enabled again and the loading hint is empty.
        QVERIFY(m_login->btnLogin->isEnabled());
        QVERIFY(m_login->btnExit->isEnabled());
        QVERIFY(m_login->lblLoadHint->text().isEmpty());
        QCOMPARE(dlg.lastText(), message);
        QCOMPARE(m_login->isVisible(), !success);
        if (success) {
            QCOMPARE(netD().SuperUser, super);
            QCOMPARE(netD().OperateUserName, QString("bob"));
            QCOMPARE(netD().OperatePassword, QString("pw"));
            // Only a super-user login, code 10, copies the user name into SuperOperateUserName.
            QCOMPARE(netD().SuperOperateUserName, super ? QString("bob") : QString());
            QVERIFY(m_login->edtPassword->text().isEmpty());
            // A successful login clears the password field and stores the server address and the
            // server's port.
            QCOMPARE(ini().readString("Set", "ServerIp", ""), QString("127.0.0.1"));
            QCOMPARE(ini().readInteger("Set", "ServerPort", 0), int(server.port()));
            QVERIFY(!netD().catalogue.lstParamProperty.isEmpty());   // loaded at login
        }
        // Code 02 brings back the server and registration controls, so the user can register or
        // pick another server.
        if (reply == "02") {
            QVERIFY(!m_login->rdoRemote->isHidden());
            QVERIFY(!m_login->edtServerIp->isHidden());
            QVERIFY(!m_login->btnUserRegist->isHidden());
        }
    }

    void refusedConnectionGivesMessageAfterTheWait()
    {
        ScriptedDialogs dlg;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        // Closing the server leaves a local port that refuses connections, so the login fails with
        // the server message after its wait, with both buttons enabled again.
        closed.close();   // nothing listens there now
        makeWindows();
        netD().ServerPort = port;
        m_login->edtServerIp->setText("127.0.0.1");
        m_login->edtUserName->setText("bob");
        m_login->btnLoginClick();
        QCOMPARE(dlg.lastText(), QString("Connection to server failed, Please verify the Server Address is correct."));
        QVERIFY(m_login->btnLogin->isEnabled());
        QVERIFY(m_login->btnExit->isEnabled());
        QCOMPARE(m_main->connection()->socketTag(), 0);
    }

    void exitAsksAndEndsWithoutMainQuestion()
    {
        ScriptedDialogs dlg;
        makeWindows();
        m_login->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_login.get()));
        // No answer is queued, so the exit question is refused and the window stays open; the
        // second click has a yes queued.
        QTest::mouseClick(m_login->btnExit, Qt::LeftButton);   // No
        QCOMPARE(dlg.lastText(), QString("Exit Software?"));
        QVERIFY(m_login->isVisible());
        dlg.confirmAnswers.enqueue(true);
        QTest::mouseClick(m_login->btnExit, Qt::LeftButton);
        // The window closed as refused, and the main window asked nothing of its own.
        QVERIFY(!m_login->isVisible());
        QCOMPARE(m_login->result(), int(QDialog::Rejected));
        // Exactly the two exit questions were shown, none from the main window.
        QCOMPARE(dlg.shown.size(), 2);
        // The exit request ends every event loop started after it until the
        // application's own loop has run once: run it, so later tests can wait.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    void logoPasswordAfterFourDoubleClicks()
    {
        ScriptedDialogs dlg;
        makeWindows();
        QLabel *saved = nullptr;
        // Only the first hook is set; it receives the label whose logo is saved once the logo is
        // unlocked.
        m_login->setLogoHooks([&](QLabel *l) { saved = l; }, {}, {});
        // The first three double-clicks only count, so no box appears; the fourth asks for the
        // password.
        for (int i = 0; i < 3; ++i)
            m_login->imgLogoPicDblClick(m_login->imgLogoPic1);
        QVERIFY(dlg.shown.isEmpty());   // counted 1, 2, 3
        dlg.inputAnswers.enqueue("wrong");
        m_login->imgLogoPicDblClick(m_login->imgLogoPic1);
        QCOMPARE(dlg.lastText(), QString("Change the Logo verification password:"));
        QVERIFY(!m_login->CanModifyLogo);
        for (int i = 0; i < 3; ++i)
            m_login->imgLogoPicDblClick(m_login->imgLogoPic1);
        // Another four double-clicks, the last answered with today's date as yyyyMMdd, unlock the
        // logo and pass the first logo label to the save hook.
        dlg.inputAnswers.enqueue(QDate::currentDate().toString("yyyyMMdd"));
        m_login->imgLogoPicDblClick(m_login->imgLogoPic1);
        QVERIFY(m_login->CanModifyLogo);
        QCOMPARE(saved, m_login->imgLogoPic1);
    }

    void remoteLoginStoresAMovedLogo_data()
    {
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("logo unlocked: its place is stored") << true;
        QTest::newRow("logo locked: nothing is written") << false;
    }
    void remoteLoginStoresAMovedLogo()
    {
        QFETCH(bool, unlocked);
        ScriptedDialogs dlg;
        LoginServer server;
        ini().writeString("Set", "UserName", "bob");
        makeWindows();
        netD().CanvasSelect = 1;
        QList<QLabel *> stored;
        // Only the second hook is set; it records each label whose place the login stores.
        m_login->setLogoHooks({}, [&](QLabel *l) { stored.append(l); }, {});
        m_login->imgLogoPic1->setPixmap(QPixmap(8, 8));
        m_login->CanModifyLogo = unlocked;
        m_login->edtServerIp->setText("127.0.0.1");
        netD().ServerPort = server.port();
        m_login->show();
        loginWith(server, "bob", "pw");
        QVERIFY2(!m_login->isVisible(), qPrintable(dlg.lastText()));
        // Unlocked, the first logo label is stored exactly once; locked, the hook is never called.
        QCOMPARE(stored, unlocked ? QList<QLabel *>{m_login->imgLogoPic1} : QList<QLabel *>{});
    }

    void portListEndsWithClose()
    {
        makeWindows();
        // The refilled list always ends with "Close", so it holds at least one item even when no
        // port exists.
        m_login->cboComDropDown();
        QVERIFY(m_login->cboCom->count() >= 1);
        QCOMPARE(m_login->cboCom->itemText(m_login->cboCom->count() - 1), QString("Close"));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_app_login.moc"
