/*
 * Drives the registration, password recovery, login, password change, contact change and account
 * deletion windows against a SimServer. The server is started without demo data, catalogue or
 * units, so its store holds only the accounts made here. initTestCase builds the windows in the
 * program's creation order and wires them through one AccountHost. Message boxes are scripted:
 * each step notes how many boxes were shown, acts, waits for the next box and reads its text.
 * Effects are then checked directly in the simulated server's store and in the shared netD()
 * state.
 */
#include "../../support/ScriptedDialogs.h"
#include "../../support/SimServer.h"

#include "ServerStore.h"
#include "accounts/AccountDeletion.h"
#include "accounts/FindPasswordF.h"
#include "accounts/ModifyPasswordF.h"
#include "accounts/RegistF.h"
#include "app/AccountWiring.h"
#include "app/DmNet.h"
#include "app/LoginF.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "platform/Waits.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The account windows against the simulated monitoring server over a real
// socket; frames are cut by the link's own 300 ms timer, as in the product.
class tst_AccountsEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Opened over the local database in initTestCase.
    TdmNet m_dm;
    // Started in initTestCase and stopped in cleanupTestCase only after every window is gone.
    SimServer m_sim;
    std::unique_ptr<ScriptedDialogs> m_boxes;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmFindPassword> m_find;
    std::unique_ptr<TfrmLogin> m_login;
    std::unique_ptr<TfrmModifyPassword> m_modify;
    std::unique_ptr<TfrmRegist> m_regist;
    std::unique_ptr<AccountDeletion> m_deletion;
    // Counts calls of the program ender given to m_deletion, which stands in place of ending the
    // process.
    int m_ended = 0;

    QString lastText() const { return m_boxes->lastText(); }
    // Waits for the next box the program shows.
    bool nextBox(qsizetype before) { return m_boxes->waitForBox(before); }
    // Reads the simulated server's store directly, not through the client, so the check shows what
    // the server really kept.
    std::optional<ServerStore::Account> account(const QString &name) { return m_sim->store().account(name); }

    // Both password boxes get the same text so the confirmation check passes; the phone is fixed
    // and the purchase box is left as it is.
    void registerUser(const QString &name, const QString &password, const QString &email)
    {
        m_regist->edtUserName->setText(name);
        m_regist->edtPassword->setText(password);
        m_regist->edtPassword2->setText(password);
        m_regist->edtEmail->setText(email);
        m_regist->edtUserPhone->setText("555-0100");
        m_regist->btnRegister->click();
    }

private slots:
    void initTestCase()
    {
        // Scales the program's waits by 0.2.
        Waits::setScale(0.2);
        QString error;
        // Without the data module the whole test case stops here, showing the reported error.
        QVERIFY2(m_dm.DataModuleCreate(ORVANE_BIN_DIR "/LocalData.mdb", &error), qPrintable(error));
        netD().reset();

        SimServerSetup setup;
        setup.seedDemo = false;
        setup.withCatalogue = false;
        setup.hostUnits = false;
        QVERIFY2(m_sim.start(m_dir.path(), setup), qPrintable(m_sim.errorString()));

        m_boxes = std::make_unique<ScriptedDialogs>();
        // The program's creation order.
        m_main = std::make_unique<TfrmMain>(m_dir.path());
        // The lambda reads m_login only when called, so it yields the login window created two
        // lines below.
        const AccountHost host = accountHostOf(m_main.get(), [this] { return m_login.get(); });
        m_find = std::make_unique<TfrmFindPassword>(host);
        m_login = std::make_unique<TfrmLogin>();
        m_main->setLoginGate(m_login.get());
        m_modify = std::make_unique<TfrmModifyPassword>(host);
        m_regist = std::make_unique<TfrmRegist>(host);
        m_deletion = std::make_unique<AccountDeletion>(host);
        hookAccountWindows(m_login.get(), m_regist.get(), m_find.get());
        // Deleting an account then only bumps m_ended instead of ending the test run.
        m_deletion->setProgramEnder([this] { ++m_ended; });

        // The client takes the server address from the login box and the port from netD().
        m_login->edtServerIp->setText("127.0.0.1");
        netD().ServerPort = m_sim.port();
        // Frames here are cut by the link's own timer, so every check below waits or retries
        // instead of cutting by hand.
        QVERIFY(m_main->serverLink()->cutterEnabled());
    }
    // Windows go before the main window, the main window before the server stops, the scripted
    // boxes last.
    void cleanupTestCase()
    {
        m_deletion.reset();
        m_regist.reset();
        m_modify.reset();
        m_login.reset();
        m_find.reset();
        m_main.reset();
        m_sim.stop();
        m_boxes.reset();
    }

    // The test functions run in order: each builds on the account the one
    // before left on the server.
    void registerAnAccount()
    {
        // Opening the registration form connects the link; the scripted boxes record the modal
        // form.
        m_login->btnUserRegistClick();
        QCOMPARE(m_boxes->modalShown, QList<QDialog *>{m_regist.get()});
        QVERIFY(m_main->serverLink()->isConnected());

        // dave's is the first box of the run, so nextBox(0); success hides the form.
        registerUser("dave", "davepw", "dave@example.com");
        QVERIFY(nextBox(0));
        QCOMPARE(lastText(), QString("Registered successfully."));
        QVERIFY(!m_regist->isVisible());

        // carol registers with the purchase box checked; success copies her name into the login
        // window and the store keeps her password and email.
        m_login->btnUserRegistClick();
        m_regist->chk1->click();
        m_regist->edtPurchased->setText("Main Street Shop");
        registerUser("carol", "secret1", "carol@example.com");
        QVERIFY(nextBox(1));
        QCOMPARE(lastText(), QString("Registered successfully."));
        QCOMPARE(m_login->edtUserName->text(), QString("carol"));
        const auto carol = account("carol");
        QVERIFY(carol);
        QCOMPARE(carol->password, QString("secret1"));
        QCOMPARE(carol->email, QString("carol@example.com"));
    }

    // A taken name and then a taken email each show a box and keep the form open, and the refused
    // name is not stored; the form is hidden for the next steps.
    void registrationRefusedByTheServer()
    {
        m_login->btnUserRegistClick();
        qsizetype before = m_boxes->shown.size();
        registerUser("carol", "other1", "other@example.com");
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Exist same user name."));
        QVERIFY(m_regist->isVisible());

        before = m_boxes->shown.size();
        registerUser("erin", "erinpw", "carol@example.com");
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("E-mail has been used."));
        QVERIFY(!account("erin"));
        m_regist->hide();
    }

    // Recovery uses the login window's user name; a wrong email keeps the window open, the right
    // one closes it.
    void recoverThePassword()
    {
        m_login->edtUserName->setText("carol");
        m_login->btnForgotPasswordClick();
        QVERIFY(m_find->isVisible());
        m_find->edtEmail->setText("wrong@example.com");
        qsizetype before = m_boxes->shown.size();
        m_find->btnFind->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Incorrect user name or E-mail."));
        QVERIFY(m_find->isVisible());

        m_find->edtEmail->setText("carol@example.com");
        before = m_boxes->shown.size();
        m_find->btnFind->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Your user name and password will be emailed to you."));
        QVERIFY(!m_find->isVisible());
    }

    void logIn()
    {
        m_login->edtUserName->setText("carol");
        m_login->edtPassword->setText("secret1");
        m_login->btnLoginClick();
        // netD() gets the user name only after the login is accepted, so this waits up to 8 s for
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(netD().OperateUserName == "carol", 8000);
        QCOMPARE(netD().OperatePassword, QString("secret1"));
    }

    // The window opens filled with the logged-in user; a wrong old password changes nothing, the
    // right one updates both netD() and the server's store.
    void changeThePassword()
    {
        m_main->menuItem("miModifyPassword")->trigger();
        QVERIFY(m_modify->isVisible());
        QCOMPARE(m_modify->edtUserName->text(), QString("carol"));

        m_modify->edtOldPassword->setText("not-it");
        m_modify->edtNewPassword->setText("pw2");
        m_modify->edtNewPassword2->setText("pw2");
        qsizetype before = m_boxes->shown.size();
        m_modify->btnModify1->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Old Password Error."));
        QCOMPARE(netD().OperatePassword, QString("secret1"));

        m_modify->edtOldPassword->setText("secret1");
        before = m_boxes->shown.size();
        m_modify->btnModify1->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Password modified successfully."));
        QVERIFY(!m_modify->isVisible());
        QCOMPARE(netD().OperatePassword, QString("pw2"));
        QCOMPARE(account("carol")->password, QString("pw2"));
    }

    // dave's address is taken, so the first change is refused and the store keeps carol's email;
    // the second updates email and phone.
    void changeTheContactDetails()
    {
        m_main->menuItem("miModifyPassword")->trigger();
        m_modify->edtEmail->setText("dave@example.com");
        m_modify->edtUserPhone->setText("555-0199");
        qsizetype before = m_boxes->shown.size();
        m_modify->btnModify2->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("E-mail has been used."));
        QCOMPARE(account("carol")->email, QString("carol@example.com"));

        m_modify->edtEmail->setText("carol@new.example.com");
        before = m_boxes->shown.size();
        m_modify->btnModify2->click();
        QVERIFY(nextBox(before));
        QCOMPARE(lastText(), QString("Info has been updated."));
        QVERIFY(!m_modify->isVisible());
        QCOMPARE(account("carol")->email, QString("carol@new.example.com"));
        QCOMPARE(account("carol")->phone, QString("555-0199"));
    }

    // The password is answered through an input box; with the right one and a confirmation, the
    // ender runs once, the server drops carol later and dave remains.
    void signOutDeletesTheAccount()
    {
        m_boxes->inputAnswers.enqueue("secret1");   // the old password no longer counts
        m_main->menuItem("miDelUser")->trigger();
        QCOMPARE(lastText(), QString("Password error."));
        QVERIFY(account("carol"));

        m_boxes->inputAnswers.enqueue("pw2");
        m_boxes->confirmAnswers.enqueue(true);
        m_main->menuItem("miDelUser")->trigger();
        QCOMPARE(lastText(), QString("Log Out finish,software will exit."));
        QCOMPARE(m_ended, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!account("carol"), 8000);
        QVERIFY(account("dave"));
    }
};

// Builds the application object that the windows need.
QTEST_MAIN(tst_AccountsEndToEnd)
#include "tst_accounts_endtoend.moc"
