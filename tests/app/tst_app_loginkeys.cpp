// The login window driven as a user drives it: keys to the focused box, clicks on the
// real buttons, against a small server that answers the login frame.
#include "../support/ClientLogin.h"
#include "ScriptedDialogs.h"
#include "app/ClientApp.h"
#include "app/IniFile.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "platform/Waits.h"
#include "serverlink/ServerLink.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers every login frame with a fixed code and records what arrives.
class LoginServer : public QObject
{
public:
    QTcpServer server;
    QString reply = QStringLiteral("00");
    QStringList frames;

    LoginServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QString text = QString::fromLatin1(s->readAll());
                    for (const QString &f : text.split(u'*', Qt::SkipEmptyParts))
                        frames << f;
                    if (text.startsWith(QLatin1String("*09")))
                        s->write(("*09" + reply + "*").toLatin1());
                });
            }
        });
    }
};

} // namespace

class TestLoginKeys : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString database() { return writableDatabase(m_dir.path()); }
    std::unique_ptr<ClientApp> m_app;
    LoginServer m_server;

    TfrmLogin *login() const { return m_app->loginWindow(); }
    TfrmMain *main() const { return m_app->mainWindow(); }
    QString iniPath() const { return m_dir.filePath("ClientConfig.ini"); }

    // The whole client as start-up makes it, with the login window up and active.
    void startClient()
    {
        m_app.reset();
        netD().reset();
        m_app = std::make_unique<ClientApp>();
        QString error;
        QVERIFY2(m_app->start(database(), m_dir.path(), &error), qPrintable(error));
        netD().ServerPort = m_server.server.serverPort();
        login()->edtServerIp->setText("127.0.0.1");
        login()->show();
        login()->FormShow();
        QApplication::setActiveWindow(login());
        QVERIFY(QTest::qWaitForWindowActive(login()));
    }

    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        box->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        for (const QChar c : text) {
            // Letters beyond ASCII come as a key event that carries only their text,
            // as from an input method.
            if (c.unicode() < 0x7F)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    // The remote login as a user does it: name, password, Enter in the password box.
    void typeLogin(const QString &user, const QString &password)
    {
        typeInto(login()->edtUserName, user);
        typeInto(login()->edtPassword, password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    static QString shotDir()
    {
        const QString out = windowShotsDir();
        return out;
    }

private slots:
    void initTestCase() { Waits::setScale(0.05); }

    void init()
    {
        QFile::remove(iniPath());
        m_server.frames.clear();
        m_server.reply = "00";
    }

    void cleanup() { m_app.reset(); }

    // Enter in the password box logs in and does nothing else: no button of the
    // window (nor of any other dialog) stands ready as a default button.
    void enterInPasswordOnlyLogsIn()
    {
        ScriptedDialogs boxes;
        startClient();
        typeLogin("alice", "alice1234");
        QTRY_VERIFY_WITH_TIMEOUT(!login()->isVisible(), 5000);
        QCOMPARE(m_server.frames, QStringList{"09alice;@alice1234"});
        QVERIFY2(boxes.modalShown.isEmpty(), qPrintable(boxes.modalShown.value(0) ? boxes.modalShown.value(0)->objectName() : QString()));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.lastText()));
        QCOMPARE(netD().OperateUserName, QString("alice"));

        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QDialog *>(top))
                continue;
            for (QPushButton *b : top->findChildren<QPushButton *>())
                QVERIFY2(!b->isDefault() && !b->autoDefault(),
                         qPrintable(top->objectName() + "/" + b->objectName()));
        }
    }

    // Enter in the user name box sends nothing.
    void enterInUserNameSendsNothing()
    {
        ScriptedDialogs boxes;
        startClient();
        typeInto(login()->edtUserName, "alice");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        QVERIFY(login()->isVisible());
        QVERIFY(boxes.modalShown.isEmpty());
        QVERIFY(m_server.frames.isEmpty());
    }

    // Values the login frame cannot carry are refused before anything is disabled,
    // with the focus in the box that holds them.
    void uncarriableInputRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("inUserName");
        QTest::newRow("star in name") << "al*ce" << "pw12" << "UserName cannot contain '*' char." << true;
        QTest::newRow("star in password") << "alice" << "pw*12" << "Password cannot contain '*' char." << false;
        QTest::newRow("field separator in name") << "a;@b" << "pw12" << "UserName cannot contain ';@' or '%@%'." << true;
        QTest::newRow("recovery separator in password") << "alice" << "p%@%w" << "Password cannot contain ';@' or '%@%'." << false;
    }
    void uncarriableInputRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, inUserName);
        ScriptedDialogs boxes;
        startClient();
        typeInto(login()->edtUserName, user);
        typeInto(login()->edtPassword, password);
        QTest::mouseClick(login()->btnLogin, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), message);
        QVERIFY(login()->btnLogin->isEnabled());
        QVERIFY(login()->btnExit->isEnabled());
        QVERIFY(login()->lblLoadHint->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(inUserName ? login()->edtUserName : login()->edtPassword));
        QCoreApplication::processEvents();
        QVERIFY(m_server.frames.isEmpty());

        // Mended, the same window logs in.
        typeLogin("alice", "alice1234");
        QTRY_VERIFY_WITH_TIMEOUT(!login()->isVisible(), 5000);
    }

    // The password shows as stars; the eye (a drawn picture, not a font glyph) shows
    // it in clear while it is held down.
    void passwordMaskAndEye()
    {
        startClient();
        QVERIFY(login()->Panel2->isHidden());
        typeInto(login()->edtPassword, "abc1");
        QCOMPARE(login()->edtPassword->displayText(), QString("****"));
        QVERIFY(!login()->Panel2->isHidden());
        QToolButton *eye = login()->sbShowPassword;
        QVERIFY(eye->text().isEmpty());
        QVERIFY(!eye->icon().isNull());
        QVERIFY(login()->grab().save(shotDir() + "/login-password-eye.png"));

        QTest::mousePress(eye, Qt::LeftButton);
        QCOMPARE(login()->edtPassword->displayText(), QString("abc1"));
        QTest::mouseRelease(eye, Qt::LeftButton);
        QCOMPARE(login()->edtPassword->displayText(), QString("****"));
        QCOMPARE(login()->edtPassword->cursorPosition(), 4);
    }

    // A port outside 1..65535 is not wrapped into another one.
    void serverPortRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("warned");
        QTest::newRow("too big") << "70000" << 5212 << true;
        QTest::newRow("zero") << "0" << 5212 << true;
        QTest::newRow("negative") << "-5" << 5212 << true;
        QTest::newRow("highest") << "65535" << 65535 << false;
        QTest::newRow("lowest") << "1" << 1 << false;
    }
    void serverPortRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, port);
        QFETCH(bool, warned);
        IniFile(iniPath()).writeString("Set", "ServerPort", stored);
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ServerPort=" + QRegularExpression::escape(stored)
                                                                  + " is outside 1..65535; using 5212"));
        netD().reset();
        TfrmMain main(m_dir.path());
        QCOMPARE(netD().ServerPort, port);
    }

    // A remembered user name the old ANSI file cannot hold is kept (the file turns
    // UTF-8, older values stay); a name that fits keeps the file as it was.
    void rememberedNameRoundTrip_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("outside the code page") << QString::fromUtf8("Łukasz Иванов 张伟") << true;
        QTest::newRow("fits the code page") << QString::fromUtf8("José Müller") << false;
    }
    void rememberedNameRoundTrip()
    {
        QFETCH(QString, user);
        QFETCH(bool, utf8);
        {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Set]\r\nServerIp=127.0.0.1\r\nNote=Caf\xE9 \x80 5\r\n");   // Windows-1252: é and €
        }
        ScriptedDialogs boxes;
        startClient();
        typeLogin(user, "pw12");
        QTRY_VERIFY_WITH_TIMEOUT(!login()->isVisible(), 5000);

        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.contains(user.toUtf8()), utf8);
        QCOMPARE(bytes.contains("Caf\xE9 \x80 5"), !utf8);
        const IniFile back(iniPath());
        QCOMPARE(back.readString("Set", "UserName", ""), user);
        QCOMPARE(back.readString("Set", "Note", ""), QString::fromUtf8("Café € 5"));

        // The next start offers it again.
        startClient();
        QCOMPARE(login()->edtUserName->text(), user);
    }
};

QTEST_MAIN(TestLoginKeys)
#include "tst_app_loginkeys.moc"
