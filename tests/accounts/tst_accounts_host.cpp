// The account windows need neither the main nor the login window: what they use comes
// through the AccountHost handed over at their creation (here a bare server link to a
// recording peer, a menu item of our own and recorders).
#include "accounts/AccountDeletion.h"
#include "accounts/FindPasswordF.h"
#include "accounts/RegistF.h"
#include "core/NetD.h"
#include "serverlink/ServerLink.h"
#include "../support/RecordingServer.h"
#include "../support/ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestAccountsHost : public QObject
{
    Q_OBJECT
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<ServerLink> m_link;

    bool connectLink()
    {
        m_link->connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        return QTest::qWaitFor([&] { return m_link->isConnected() && m_server->client; }, 5000);
    }
    // The server answers; the link cuts and dispatches the frame.
    bool deliver(const QByteArray &frame)
    {
        m_server->reply(frame);
        return QTest::qWaitFor([&] { return m_link->cutOnce() == ServerCut::Frame; }, 5000);
    }

private slots:
    void init()
    {
        netD().reset();
        m_server = std::make_unique<RecordingServer>();
        m_link = std::make_unique<ServerLink>();
        m_link->setCutterEnabled(false);
    }
    void cleanup()
    {
        m_link.reset();
        m_server.reset();
    }

    void registrationHandsTheNameToTheHost()
    {
        ScriptedDialogs boxes;
        QVERIFY(connectLink());
        QStringList registered;
        AccountHost host;
        host.link = m_link.get();
        host.userRegistered = [&registered](const QString &name) { registered << name; };
        TfrmRegist regist(host);
        regist.openModal();
        QCOMPARE(boxes.modalShown, QList<QDialog *>{&regist});
        QVERIFY(QTest::qWaitForWindowExposed(&regist));

        for (auto [box, text] : {std::pair{regist.edtUserName, "erin"}, std::pair{regist.edtPassword, "secret"},
                                 std::pair{regist.edtPassword2, "secret"},
                                 std::pair{regist.edtEmail, "erin@example.com"},
                                 std::pair{regist.edtUserPhone, "555-0100"}})
            QTest::keyClicks(box, text);
        QTest::mouseClick(regist.btnRegister, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->frames().size(), 1, 5000);
        QVERIFY2(m_server->frames().first().startsWith("0Eerin;@secret;@erin@example.com;@555-0100;@"),
                 qPrintable(m_server->frames().first()));
        QVERIFY(registered.isEmpty());

        QVERIFY(deliver("*0E00*"));
        QCOMPARE(registered, QStringList{"erin"});
        QCOMPARE(boxes.lastText(), QString("Registered successfully."));
        QVERIFY(!regist.isVisible());
    }

    // "Find" opens the connection through the host before it sends.
    void recoveryConnectsThroughTheHost()
    {
        ScriptedDialogs boxes;
        int connects = 0;
        AccountHost host;
        host.link = m_link.get();
        host.connectToServer = [&] {
            ++connects;
            return connectLink();
        };
        TfrmFindPassword find(host);
        find.openFor("erin");
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QCOMPARE(find.edtUserName->text(), QString("erin"));
        QTest::keyClicks(find.edtEmail, "erin@example.com");
        QTest::mouseClick(find.btnFind, Qt::LeftButton);
        QCOMPARE(connects, 1);
        QVERIFY(m_server->waitFor("04erin%@%erin@example.com"));
        QVERIFY(boxes.shown.isEmpty());

        // A host that cannot connect: the user is told, nothing is sent.
        host.connectToServer = [] { return false; };
        TfrmFindPassword offline(host);
        offline.openFor("erin");
        QTest::keyClicks(offline.edtEmail, "erin@example.com");
        QTest::mouseClick(offline.btnFind, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QString("Connection to server failed, Please verify the Server Address is correct."));
    }

    // "Sign Out" hangs on the host's menu item and shows its boxes over the host's owner.
    void signOutFromTheHostsMenuItem()
    {
        ScriptedDialogs boxes;
        QVERIFY(connectLink());
        netD().OperateUserName = "erin";
        netD().OperatePassword = "secret";
        QWidget owner;
        QAction miDelUser;
        AccountHost host;
        host.link = m_link.get();
        host.owner = &owner;
        host.menuItem = [&miDelUser](const QString &name) { return name == "miDelUser" ? &miDelUser : nullptr; };
        AccountDeletion deletion(host);
        int ended = 0;
        deletion.setProgramEnder([&ended] { ++ended; });

        boxes.inputAnswers.enqueue("secret");
        boxes.confirmAnswers.enqueue(true);
        miDelUser.trigger();
        QCOMPARE(boxes.texts(), (QStringList{"Please input password:", "Do you want to Sign Out?",
                                             "Log Out finish,software will exit."}));
        QCOMPARE(ended, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->frames().size(), 1, 5000);
        QVERIFY2(m_server->frames().first().startsWith("05"), qPrintable(m_server->frames().first()));
        QVERIFY(m_server->frames().first().contains("erin"));
    }
};

QTEST_MAIN(TestAccountsHost)
#include "tst_accounts_host.moc"
