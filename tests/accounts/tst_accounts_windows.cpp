/*
 * Drives the registration, password and contact change, password recovery and sign-out windows as
 * a user would: boxes are filled, buttons clicked or menu items triggered, and each test checks
 * the boxes shown (kind, text, order), where focus lands and which frames reach the server. init
 * builds fresh windows from f.host() and hooks them to the login window, so tests can open them
 * from the login buttons or from the main window's menu items. Replies are handed back with
 * f.deliver, and the test then checks how the window reacts. netD() carries the logged-in name and
 * password and the user record between the windows.
 */
#include "AccountsFixture.h"
#include "accounts/AccountDeletion.h"
#include "accounts/FindPasswordF.h"
#include "accounts/ModifyPasswordF.h"
#include "accounts/RegistF.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using Kind = Dialogs::Kind;
// Required so the enum can serve as a column type in QTest::addColumn<Kind> and be read back by
// QFETCH in the data-driven tests.
Q_DECLARE_METATYPE(Dialogs::Kind)

namespace {

QColor base(const QLineEdit *box)
{
    // The Base colour tells the two looks apart: grey 0xE0E0E0 for a disabled or read-only box,
    // white for one the user may type in.
    return box->palette().color(QPalette::Base);
}

QString focusName(const QWidget *window)
{
    const QWidget *f = window->focusWidget();
    // Returns an empty string when the window has no focus widget, so a data row naming a box
    // fails cleanly instead of crashing.
    return f ? f->objectName() : QString();
}

} // namespace

class tst_AccountsWindows : public QObject
{
    Q_OBJECT
    AccountsFixture f;
    std::unique_ptr<TfrmRegist> regist;
    std::unique_ptr<TfrmModifyPassword> modify;
    std::unique_ptr<TfrmFindPassword> find;
    std::unique_ptr<AccountDeletion> deletion;
    // Counts calls to the program ender that init installs on deletion; a successful sign-out is
    // expected to raise it exactly once.
    int ended = 0;

    // Filled so that "Register" would send; rows spoil one box.
    void fillRegistration()
    {
        regist->edtUserName->setText("alice");
        regist->edtPassword->setText("secret");
        regist->edtPassword2->setText("secret");
        regist->edtEmail->setText("alice@example.com");
        regist->edtUserPhone->setText("555-0100");
        // Left empty on purpose: with chk1 unchecked an empty purchase box is not refused, and the
        // purchase rows check chk1 themselves before they test this box.
        regist->edtPurchased->setText("");
    }

    void openModify(const QString &user)
    {
        // Set before the trigger because the window copies the name into its read-only user box
        // when it is shown.
        netD().OperateUserName = user;
        f.main->menuItem("miModifyPassword")->trigger();
    }

    // QList::last needs a non-empty list, so call this only after a box is known to have been
    // shown.
    const ScriptedDialogs::Shown &lastBox() { return f.boxes->shown.last(); }

private slots:
    void init()
    {
        f.setUp();
        find = std::make_unique<TfrmFindPassword>(f.host());
        modify = std::make_unique<TfrmModifyPassword>(f.host());
        regist = std::make_unique<TfrmRegist>(f.host());
        deletion = std::make_unique<AccountDeletion>(f.host());
        // Connects the login window's register and forgot-password buttons to these two windows;
        // the recovery and registration tests that go through f.login depend on it.
        hookAccountWindows(f.login.get(), regist.get(), find.get());
        ended = 0;
        // ended is zeroed before the ender is installed, so each test counts only its own exits.
        deletion->setProgramEnder([this] { ++ended; });
    }
    void cleanup()
    {
        // The windows are released before f.tearDown.
        deletion.reset();
        regist.reset();
        modify.reset();
        find.reset();
        f.tearDown();
    }

    // ---------------------------------------------------------------- texts

    void textsAppliedWhenShown()
    {
        // Texts are empty until the window is shown, so they are applied at show time, not at
        // construction.
        QVERIFY(regist->windowTitle().isEmpty());
        QVERIFY(regist->btnRegister->text().isEmpty());
        QVERIFY(f.connectLink());
        f.login->btnUserRegistClick();   // connects again, then opens registration
        // The scripted boxes record regist as the single modal dialog, so the window opened itself
        // modally.
        QCOMPARE(f.boxes->modalShown, QList<QDialog *>{regist.get()});
        QVERIFY(regist->isVisible());
        QCOMPARE(regist->windowTitle(), QString("User Registration"));
        const QStringList registTexts{regist->lblUserName->text(), regist->lblPassword->text(),
                                      regist->lblPassword2->text(), regist->lblEmail->text(),
                                      regist->lblUserPhone->text(), regist->chk1->text(),
                                      regist->lblPurchased->text(), regist->btnRegister->text()};
        QCOMPARE(registTexts, (QStringList{"User Name", "Password", "Confirm Password", "E-mail", "User Phone",
                                           "Purchased Extension", "Purchased from", "Register"}));
        QCOMPARE(regist->edtUserName->maxLength(), 50);
        QCOMPARE(regist->edtPassword->maxLength(), 50);
        QCOMPARE(regist->edtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(regist->edtPassword2->echoMode(), QLineEdit::Password);

        openModify("alice");
        QCOMPARE(modify->windowTitle(), QString("Modify User Information"));
        const QStringList modifyTexts{modify->lblUserName->text(), modify->lblOldPassword->text(),
                                      modify->lblNewPassword->text(), modify->lblNewPassword2->text(),
                                      modify->btnModify1->text(), modify->lblEmail->text(),
                                      modify->lblUserPhone->text(), modify->chk1->text(),
                                      modify->lblPurchased->text(), modify->btnModify2->text()};
        QCOMPARE(modifyTexts, (QStringList{"User Name", "Old Password", "New Password", "Confirm Password", "Modify",
                                           "E-mail", "User Phone", "Purchased Extension", "Purchased from", "Modify"}));
        for (QLineEdit *box : {modify->edtOldPassword, modify->edtNewPassword, modify->edtNewPassword2})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        QVERIFY(modify->edtUserName->isReadOnly());
        // The user box is read-only and greyed, because this window changes data only for the user
        // it was opened for.
        QCOMPARE(base(modify->edtUserName), QColor(0xE0, 0xE0, 0xE0));

        f.login->btnForgotPasswordClick();
        QCOMPARE(find->windowTitle(), QString("Find Password"));
        QCOMPARE((QStringList{find->lblUserName->text(), find->lblEmail->text(), find->btnFind->text()}),
                 (QStringList{"User Name", "E-mail", "Find"}));
    }

    // ---------------------------------------------------------- registration

    void purchasedExtensionBox()
    {
        // The same checks run on both windows, which handle the purchase box in the same way.
        for (auto [chk, box, window] : {std::tuple{regist->chk1, regist->edtPurchased, (QWidget *)regist.get()},
                                        std::tuple{modify->chk1, modify->edtPurchased, (QWidget *)modify.get()}}) {
            window->show();
            // The tag property mirrors the check state as 0 or 1 and must match it after every
            // click.
            QCOMPARE(chk->property("tag").toInt(), 0);
            QVERIFY(!box->isEnabled());
            QCOMPARE(base(box), QColor(0xE0, 0xE0, 0xE0));
            chk->click();
            QCOMPARE(chk->property("tag").toInt(), 1);
            QVERIFY(box->isEnabled());
            QCOMPARE(base(box), QColor(Qt::white));
            // Checking the box also moves focus into the purchase box, so the user can type
            // straight away.
            QCOMPARE(window->focusWidget(), (QWidget *)box);
            box->setText("Main Street Shop");
            chk->click();
            QCOMPARE(chk->property("tag").toInt(), 0);
            QVERIFY(!box->isEnabled());
            QCOMPARE(base(box), QColor(0xE0, 0xE0, 0xE0));
            // Unchecking disables the box but keeps its text.
            QCOMPARE(box->text(), QString("Main Street Shop"));
            window->hide();
        }
    }

    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // Each row spoils one box of an otherwise valid form. Missing or malformed input gives an
        // Information box, while a bad e-mail and a confirmation mismatch give an Error box; a row
        // fails if the wrong check fires first.
        QTest::newRow("user empty") << "edtUserName" << "" << false << Kind::Information << "Please enter username." << "edtUserName";
        QTest::newRow("user star") << "edtUserName" << "a*" << false << Kind::Information << "UserName cannot contain '*' char." << "edtUserName";
        QTest::newRow("user separator") << "edtUserName" << "a;@b" << false << Kind::Information << "UserName cannot contain ';@' or '%@%'." << "edtUserName";
        QTest::newRow("password empty") << "edtPassword" << "" << false << Kind::Information << "Please enter password." << "edtPassword";
        // Three characters is one short of the four-character minimum, which applies here but not
        // to a password change.
        QTest::newRow("password three") << "edtPassword" << "abc" << false << Kind::Information << "Password length cannot be less than 4 characters." << "edtPassword";
        QTest::newRow("password star") << "edtPassword" << "abcd*" << false << Kind::Information << "Password cannot contain '*' char." << "edtPassword";
        QTest::newRow("password separator") << "edtPassword" << "ab%@%cd" << false << Kind::Information << "Password cannot contain ';@' or '%@%'." << "edtPassword";
        QTest::newRow("email no at") << "edtEmail" << "alice" << false << Kind::Error << "Enter a valid email address." << "edtEmail";
        // An empty e-mail gets the same Error as one without '@', not a separate "please enter"
        // message.
        QTest::newRow("email empty") << "edtEmail" << "" << false << Kind::Error << "Enter a valid email address." << "edtEmail";
        QTest::newRow("email star") << "edtEmail" << "a@*" << false << Kind::Information << "Email cannot contain '*' char." << "edtEmail";
        QTest::newRow("email separator") << "edtEmail" << "a;@b" << false << Kind::Information << "Email cannot contain ';@' or '%@%'." << "edtEmail";
        QTest::newRow("phone empty") << "edtUserPhone" << "" << false << Kind::Information << "Enter User Phone Number" << "edtUserPhone";
        QTest::newRow("phone star") << "edtUserPhone" << "5*" << false << Kind::Information << "Phone cannot contain '*' char." << "edtUserPhone";
        QTest::newRow("phone separator") << "edtUserPhone" << "5;@5" << false << Kind::Information << "Phone cannot contain ';@' or '%@%'." << "edtUserPhone";
        QTest::newRow("purchased empty") << "edtPurchased" << "" << true << Kind::Information << "Enter Purchased from" << "edtPurchased";
        QTest::newRow("purchased star") << "edtPurchased" << "s*" << true << Kind::Information << "Purchased cannot contain '*' char." << "edtPurchased";
        QTest::newRow("purchased separator") << "edtPurchased" << "s;@" << true << Kind::Information << "Purchased cannot contain ';@' or '%@%'." << "edtPurchased";
        // secreT differs from secret only in letter case, so the comparison is case-sensitive.
        QTest::newRow("confirmation") << "edtPassword2" << "secreT" << false << Kind::Error << "Password and confirm password is not the same." << "edtPassword2";
    }
    void registrationRefusals()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(bool, purchased);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(f.connectLink());
        regist->show();
        fillRegistration();
        if (purchased)
            regist->chk1->click();
        regist->findChild<QLineEdit *>(box)->setText(value);
        // A new non-empty password is copied into the confirmation box so that only the rule the
        // row targets can refuse. An empty password keeps the old confirmation, and the row still
        // gets the empty-password message, so that check runs before the comparison.
        if (box == "edtPassword" && !value.isEmpty())
            regist->edtPassword2->setText(value);
        regist->btnRegister->click();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().text, text);
        QCOMPARE(lastBox().kind, kind);
        // Focus goes to the box that was refused, taken from the row's object name.
        QCOMPARE(focusName(regist.get()), focus);
        // A refusal keeps the window open with the user's input still in place.
        QVERIFY(regist->isVisible());
        QVERIFY(f.nothingSent());
    }

    void registrationFrame_data()
    {
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<QByteArray>("frame");
        // Unchecked, the box's text still travels, with flag 0.
        QTest::newRow("unchecked") << false << QByteArray("*0Ealice;@secret;@alice@example.com;@555-0100;@0;@Shop*");
        QTest::newRow("checked") << true << QByteArray("*0Ealice;@secret;@alice@example.com;@555-0100;@1;@Shop*");
    }
    void registrationFrame()
    {
        QFETCH(bool, purchased);
        QFETCH(QByteArray, frame);
        QVERIFY(f.connectLink());
        regist->show();
        fillRegistration();
        // Ticked first so the text is typed into an enabled box; the unchecked row then unticks
        // it, leaving the text in place.
        regist->chk1->click();
        regist->edtPurchased->setText("Shop");
        if (!purchased)
            regist->chk1->click();
        regist->btnRegister->click();
        // A request that passes every check shows no box before it is sent.
        QVERIFY(f.boxes->shown.isEmpty());
        QVERIFY(f.waitReceived(frame));
    }

    void registrationReplyRefused_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("01") << QByteArray("*0E01*") << "Exist same user name." << "edtUserName";
        // The rows also show that spaces around the status are tolerated, and that a lower-case
        // code still reaches the registration window.
        QTest::newRow("02") << QByteArray("*0E 02 *") << "E-mail has been used." << "edtEmail";
        // No box of its own: the focus stays where it was.
        QTest::newRow("03") << QByteArray("*0e03*") << "Registration failed." << "edtUserPhone";
    }
    void registrationReplyRefused()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(f.connectLink());
        regist->show();
        fillRegistration();
        // Focus is put on the phone box before sending, so reply 03 can show that the focus does
        // not move.
        regist->edtUserPhone->setFocus();
        regist->btnRegister->click();
        // The reply is delivered only after the request has arrived, so it answers this request.
        QVERIFY(f.waitReceived("*0Ealice;@secret;@alice@example.com;@555-0100;@0;@*"));
        QVERIFY(f.deliver(reply));
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, Kind::Error);
        QCOMPARE(lastBox().text, text);
        QCOMPARE(focusName(regist.get()), focus);
        QVERIFY(regist->isVisible());
        QCOMPARE(regist->edtUserName->text(), QString("alice"));
        // A refused registration does not hand the name on to the login window.
        QVERIFY(f.login->edtUserName->text().isEmpty());
    }

    void registrationReplySuccess_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Besides 00, an empty status and 04 also count as success, so only the refusal codes
        // tested above lead to refusal.
        QTest::newRow("00") << QByteArray("*0E00*");
        QTest::newRow("empty") << QByteArray("*0E*");
        QTest::newRow("04") << QByteArray("*0E04*");
    }
    void registrationReplySuccess()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(f.connectLink());
        f.login->show();
        // Holds a different name, so the check below proves the registered name replaced it.
        f.login->edtUserName->setText("someone");
        f.login->btnUserRegistClick();
        QVERIFY(regist->isVisible());
        QVERIFY(f.connectLink());   // the registration window checks no connection state
        fillRegistration();
        regist->chk1->click();
        regist->edtPurchased->setText("Shop");
        regist->btnRegister->click();
        QVERIFY(f.waitReceived("*0Ealice;@secret;@alice@example.com;@555-0100;@1;@Shop*"));
        // Edited after sending: the login window must receive alice, the name that was sent, not
        // what the box holds when the reply comes.
        regist->edtUserName->setText("typed meanwhile");
        QVERIFY(f.deliver(reply));

        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, Kind::Information);
        QCOMPARE(lastBox().text, QString("Registered successfully."));
        QCOMPARE(f.login->edtUserName->text(), QString("alice"));
        // Focus is put on the login password box, ready for the new user to sign in.
        QCOMPARE(f.login->focusWidget(), (QWidget *)f.login->edtPassword);
        // Success empties every line edit, including both passwords, so the next registration
        // starts blank.
        for (QLineEdit *box : regist->findChildren<QLineEdit *>())
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        QVERIFY(!regist->chk1->isChecked());
        QCOMPARE(regist->chk1->property("tag").toInt(), 0);
        QVERIFY(!regist->edtPurchased->isEnabled());
        QVERIFY(!regist->isVisible());
        // The dialog closes with Accepted, not just hidden.
        QCOMPARE(regist->result(), int(QDialog::Accepted));
    }

    // Boxes survive a refused request and a closed window.
    void registrationKeepsBoxesBetweenShowings()
    {
        regist->show();
        fillRegistration();
        regist->hide();
        // Unlike the change window, registration does not refill its boxes at show time, so hiding
        // and showing again keeps the text.
        regist->show();
        QCOMPARE(regist->edtUserName->text(), QString("alice"));
        QCOMPARE(regist->edtEmail->text(), QString("alice@example.com"));
    }

    // ------------------------------------------------ password and contact change

    void changeWindowRefilledAtShow()
    {
        openModify("alice");
        QCOMPARE(f.boxes->modalShown, QList<QDialog *>{modify.get()});
        QCOMPARE(modify->edtUserName->text(), QString("alice"));
        // The record in netD() is empty at first, so the contact boxes start blank.
        QVERIFY(modify->edtEmail->text().isEmpty());
        QVERIFY(!modify->chk1->isChecked());
        QCOMPARE(modify->focusWidget(), (QWidget *)modify->edtOldPassword);
        for (QLineEdit *box : {modify->edtOldPassword, modify->edtNewPassword, modify->edtNewPassword2})
            box->setText("typed");
        modify->hide();

        TUserRegisterField &record = netD().UserRegisterField;
        record.Email = "alice@example.com";
        record.Phone = "555";
        // A flag of "1" ticks chk1 and enables the purchase box when the window is shown; the tag
        // follows it.
        record.PurchaseFlag = "1";
        record.PurchaseText = "Shop";
        // Focus is moved away, and the next showing must put it back on the old-password box.
        modify->edtNewPassword->setFocus();
        openModify("alice");
        for (QLineEdit *box : {modify->edtOldPassword, modify->edtNewPassword, modify->edtNewPassword2})
            QVERIFY(box->text().isEmpty());
        QCOMPARE(modify->edtEmail->text(), QString("alice@example.com"));
        QCOMPARE(modify->edtUserPhone->text(), QString("555"));
        QCOMPARE(modify->edtPurchased->text(), QString("Shop"));
        QVERIFY(modify->chk1->isChecked());
        QCOMPARE(modify->chk1->property("tag").toInt(), 1);
        QVERIFY(modify->edtPurchased->isEnabled());
        QCOMPARE(modify->focusWidget(), (QWidget *)modify->edtOldPassword);
        modify->hide();

        // Another user's record is not offered.
        record.UserName = "alice";
        openModify("bob");
        QCOMPARE(modify->edtUserName->text(), QString("bob"));
        QVERIFY(modify->edtEmail->text().isEmpty());
        QVERIFY(!modify->chk1->isChecked());
        QVERIFY(!modify->edtPurchased->isEnabled());
    }

    void passwordChangeRefusals_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("newPassword2");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // Missing or bad input gives Information boxes and a mismatch gives an Error box, as in
        // registration. The old password is checked before the new one.
        QTest::newRow("old empty") << "" << "new1" << "new1" << Kind::Information << "Please enter old password." << "edtOldPassword";
        QTest::newRow("old star") << "o*" << "new1" << "new1" << Kind::Information << "Old Password cannot contain '*' char." << "edtOldPassword";
        QTest::newRow("old separator") << "o;@" << "new1" << "new1" << Kind::Information << "Old Password cannot contain ';@' or '%@%'." << "edtOldPassword";
        // Both new boxes are empty here, so the confirmation check cannot fire before the
        // empty-password check.
        QTest::newRow("new empty") << "old1" << "" << "" << Kind::Information << "Please enter new password." << "edtNewPassword";
        QTest::newRow("new star") << "old1" << "n*" << "n*" << Kind::Information << "New Password cannot contain '*' char." << "edtNewPassword";
        QTest::newRow("new separator") << "old1" << "n%@%" << "n%@%" << Kind::Information << "New Password cannot contain ';@' or '%@%'." << "edtNewPassword";
        QTest::newRow("confirmation") << "old1" << "new1" << "new2" << Kind::Error << "New password and confirm password is not the same." << "edtNewPassword2";
    }
    void passwordChangeRefusals()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, newPassword2);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(f.connectLink());
        openModify("alice");
        modify->edtOldPassword->setText(oldPassword);
        modify->edtNewPassword->setText(newPassword);
        modify->edtNewPassword2->setText(newPassword2);
        // Focus is put on the other button so the focus check proves the refusal moved it.
        modify->btnModify2->setFocus();
        modify->btnModify1->click();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, kind);
        QCOMPARE(lastBox().text, text);
        QCOMPARE(focusName(modify.get()), focus);
        QVERIFY(modify->isVisible());
        QVERIFY(f.nothingSent());
    }

    void passwordChangeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changed");
        // 01 and 02 are the only failures tested; 00, 03 and an empty status all count as success.
        QTest::newRow("01") << QByteArray("*0B01*") << Kind::Error << "Old Password Error." << false;
        QTest::newRow("02") << QByteArray("*0B02*") << Kind::Error << "Password modified failed." << false;
        QTest::newRow("00") << QByteArray("*0B00*") << Kind::Information << "Password modified successfully." << true;
        QTest::newRow("03") << QByteArray("*0B03*") << Kind::Information << "Password modified successfully." << true;
        QTest::newRow("empty") << QByteArray("*0B*") << Kind::Information << "Password modified successfully." << true;
    }
    void passwordChangeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, changed);
        QVERIFY(f.connectLink());
        netD().OperatePassword = "old1";
        openModify("alice");
        modify->edtOldPassword->setText("old1");
        // No minimum length here.
        modify->edtNewPassword->setText("abc");
        modify->edtNewPassword2->setText("abc");
        modify->btnModify1->click();
        QVERIFY(f.boxes->shown.isEmpty());
        // The frame carries the user, the old and the new password joined by ;@; the confirmation
        // is not sent.
        QVERIFY(f.waitReceived("*0Balice;@old1;@abc*"));
        QVERIFY(f.deliver(reply));
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, kind);
        QCOMPARE(lastBox().text, text);
        // Only a success replaces the stored password, here old1 with abc, and only a success
        // closes the window.
        QCOMPARE(netD().OperatePassword, changed ? QString("abc") : QString("old1"));
        QCOMPARE(modify->isVisible(), !changed);
        if (text == "Old Password Error.")
            QCOMPARE(focusName(modify.get()), QString("edtOldPassword"));
    }

    // The password the server took is the one that was sent, even if the box
    // was edited while the reply was on its way.
    void passwordChangeKeepsSentPassword()
    {
        QVERIFY(f.connectLink());
        netD().OperatePassword = "old1";
        openModify("alice");
        modify->edtOldPassword->setText("old1");
        modify->edtNewPassword->setText("new1");
        modify->edtNewPassword2->setText("new1");
        modify->btnModify1->click();
        QVERIFY(f.waitReceived("*0Balice;@old1;@new1*"));
        // Edited after sending; the check below expects new1, the value that was sent.
        modify->edtNewPassword->setText("edited");
        QVERIFY(f.deliver("*0B00*"));
        QCOMPARE(netD().OperatePassword, QString("new1"));
    }

    void contactChangeRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<QString>("purchasedFrom");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // The e-mail rules match registration, but the phone messages here say UserPhone.
        QTest::newRow("email empty") << "" << "5" << false << "" << Kind::Error << "Enter a valid email address." << "edtEmail";
        QTest::newRow("email no at") << "mail" << "5" << false << "" << Kind::Error << "Enter a valid email address." << "edtEmail";
        QTest::newRow("email star") << "m@*" << "5" << false << "" << Kind::Information << "Email cannot contain '*' char." << "edtEmail";
        QTest::newRow("email separator") << "m@;@" << "5" << false << "" << Kind::Information << "Email cannot contain ';@' or '%@%'." << "edtEmail";
        QTest::newRow("phone empty") << "m@x" << "" << false << "" << Kind::Information << "Enter User Phone Number" << "edtUserPhone";
        QTest::newRow("phone star") << "m@x" << "5*" << false << "" << Kind::Information << "UserPhone cannot contain '*' char." << "edtUserPhone";
        QTest::newRow("phone separator") << "m@x" << "5%@%" << false << "" << Kind::Information << "UserPhone cannot contain ';@' or '%@%'." << "edtUserPhone";
        QTest::newRow("purchased empty") << "m@x" << "5" << true << "" << Kind::Information << "Enter Purchased from" << "edtPurchased";
        QTest::newRow("purchased star") << "m@x" << "5" << true << "*" << Kind::Information << "Purchased cannot contain '*' char." << "edtPurchased";
        QTest::newRow("purchased separator") << "m@x" << "5" << true << ";@" << Kind::Information << "Purchased cannot contain ';@' or '%@%'." << "edtPurchased";
    }
    void contactChangeRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, purchased);
        QFETCH(QString, purchasedFrom);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(f.connectLink());
        openModify("alice");
        modify->edtEmail->setText(email);
        modify->edtUserPhone->setText(phone);
        if (purchased)
            modify->chk1->click();
        modify->edtPurchased->setText(purchasedFrom);
        // Focus starts on a box outside the contact group, so the check below shows the refusal
        // moved it.
        modify->edtOldPassword->setFocus();
        modify->btnModify2->click();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, kind);
        QCOMPARE(lastBox().text, text);
        QCOMPARE(focusName(modify.get()), focus);
        QVERIFY(f.nothingSent());
    }

    void contactChangeReplies()
    {
        QVERIFY(f.connectLink());
        openModify("alice");
        modify->edtEmail->setText("new@example.com");
        modify->edtUserPhone->setText("777");
        modify->chk1->click();
        modify->edtPurchased->setText("Shop");
        modify->btnModify2->click();
        // The contact frame holds no password: user, e-mail, phone, flag and purchase text joined
        // by ;@.
        QVERIFY(f.waitReceived("*0Calice;@new@example.com;@777;@1;@Shop*"));
        // Focus is moved away before the reply, so the refusal is seen to set it on the e-mail
        // box.
        modify->edtOldPassword->setFocus();
        QVERIFY(f.deliver("*0C01*"));
        QCOMPARE(lastBox().kind, Kind::Error);
        QCOMPARE(lastBox().text, QString("E-mail has been used."));
        QCOMPARE(focusName(modify.get()), QString("edtEmail"));
        QVERIFY(modify->isVisible());
        // A refused change leaves the stored record untouched.
        QVERIFY(netD().UserRegisterField.Email.isEmpty());

        modify->chk1->click();   // unchecked: the text still goes, flag 0
        modify->btnModify2->click();
        QVERIFY(f.waitReceived("*0Calice;@new@example.com;@777;@0;@Shop*"));
        QVERIFY(f.deliver("*0C00*"));
        QCOMPARE(lastBox().kind, Kind::Information);
        QCOMPARE(lastBox().text, QString("Info has been updated."));
        // On success the window closes, and the next showing reads back what was sent.
        QVERIFY(!modify->isVisible());

        // The next showing offers what the server accepted.
        openModify("alice");
        QCOMPARE(modify->edtEmail->text(), QString("new@example.com"));
        QCOMPARE(modify->edtUserPhone->text(), QString("777"));
        QCOMPARE(modify->edtPurchased->text(), QString("Shop"));
        // The flag 0 that was sent unticks chk1, though the text is kept.
        QVERIFY(!modify->chk1->isChecked());
    }

    // ------------------------------------------------------------- recovery

    void recoveryOpenedFromLogin()
    {
        f.login->edtUserName->setText("alice");
        f.login->btnForgotPasswordClick();
        QCOMPARE(f.boxes->modalShown, QList<QDialog *>{find.get()});
        QCOMPARE(find->edtUserName->text(), QString("alice"));
        // With a name supplied, focus skips to the e-mail box.
        QCOMPARE(find->focusWidget(), (QWidget *)find->edtEmail);
        find->edtEmail->setText("kept@example.com");
        find->hide();

        f.login->edtUserName->clear();
        f.login->btnForgotPasswordClick();
        // The user box follows the login window on every opening, even when that is empty, while
        // the e-mail box keeps what was typed.
        QVERIFY(find->edtUserName->text().isEmpty());
        QCOMPARE(find->edtEmail->text(), QString("kept@example.com"));
        // With no name supplied, focus starts in the user box.
        QCOMPARE(find->focusWidget(), (QWidget *)find->edtUserName);
    }

    void recoveryRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // Unlike registration, every refusal here is an Information box, and an empty e-mail gets
        // its own "Please enter E-mail." message.
        QTest::newRow("user empty") << "" << "a@b" << "Please enter username." << "edtUserName";
        QTest::newRow("user star") << "a*" << "a@b" << "UserName cannot contain '*' char." << "edtUserName";
        QTest::newRow("user separator") << "a%@%" << "a@b" << "UserName cannot contain ';@' or '%@%'." << "edtUserName";
        QTest::newRow("email empty") << "alice" << "" << "Please enter E-mail." << "edtEmail";
        QTest::newRow("email star") << "alice" << "*" << "Email cannot contain '*' char." << "edtEmail";
        QTest::newRow("email separator") << "alice" << "a%@%b" << "Email cannot contain ';@' or '%@%'." << "edtEmail";
    }
    void recoveryRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, email);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QVERIFY(f.connectLink());
        const int connections = f.server->connections;
        find->show();
        find->edtUserName->setText(user);
        find->edtEmail->setText(email);
        // Focus is put on the button first, so the focus check shows the refusal moved it.
        find->btnFind->setFocus();
        find->btnFind->click();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, Kind::Information);
        QCOMPARE(lastBox().text, text);
        QCOMPARE(focusName(find.get()), focus);
        QCOMPARE(f.server->connections, connections);   // refused before connecting
        QVERIFY(f.nothingSent());
    }

    void recoveryConnectionFails()
    {
        QTcpServer gone;
        // Port 0 lets the system pick a free port; the server is closed at once, so a connection
        // to that port is refused.
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        // The test points netD().ServerPort at the closed port, and the window then fails to
        // connect there.
        netD().ServerPort = gone.serverPort();
        gone.close();
        find->show();
        find->edtUserName->setText("alice");
        find->edtEmail->setText("a@b");
        find->btnFind->click();
        QCOMPARE(f.boxes->shown.size(), 1);
        QCOMPARE(lastBox().kind, Kind::Error);
        QCOMPARE(lastBox().text, QString("Connection to server failed, Please verify the Server Address is correct."));
        QVERIFY(!f.link()->isConnected());
        // A failed connection leaves the window open with the user's input in place.
        QVERIFY(find->isVisible());
    }

    void recoveryReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");   // empty: nothing shown
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("closes");
        // A reply is "*14" + name + "%@%" + status. A box appears only when the name matches the
        // one sent exactly, letter case included, and the status is a number 0, 1 or 2; spaces
        // around it are tolerated, as " 2" shows. Any other reply is ignored without a box, and
        // only 0 closes the window.
        QTest::newRow("0 sent") << QByteArray("*14alice%@%0*") << "Your user name and password will be emailed to you." << Kind::Information << true;
        QTest::newRow("1 failed") << QByteArray("*14alice%@%1*") << "Email send password fail." << Kind::Error << false;
        QTest::newRow("2 wrong") << QByteArray("*14alice%@% 2*") << "Incorrect user name or E-mail." << Kind::Error << false;
        QTest::newRow("other status") << QByteArray("*14alice%@%3*") << "" << Kind::Information << false;
        QTest::newRow("other user") << QByteArray("*14bob%@%0*") << "" << Kind::Information << false;
        QTest::newRow("letter case counts") << QByteArray("*14Alice%@%0*") << "" << Kind::Information << false;
        QTest::newRow("status not a number") << QByteArray("*14alice%@%zero*") << "" << Kind::Information << false;
        QTest::newRow("no separator") << QByteArray("*14alice0*") << "" << Kind::Information << false;
    }
    void recoveryReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        QFETCH(bool, closes);
        f.login->edtUserName->setText("alice");
        // Opened from the login window, so the user box holds alice from there.
        f.login->btnForgotPasswordClick();
        find->edtEmail->setText("alice@example.com");
        find->btnFind->click();
        QVERIFY(f.boxes->shown.isEmpty());
        QVERIFY(f.waitReceived("*04alice%@%alice@example.com*"));
        QVERIFY(f.deliver(reply));
        if (text.isEmpty()) {
            QVERIFY(f.boxes->shown.isEmpty());
        } else {
            QCOMPARE(f.boxes->shown.size(), 1);
            QCOMPARE(lastBox().kind, kind);
            QCOMPARE(lastBox().text, text);
        }
        QCOMPARE(find->isVisible(), !closes);
    }

    // ------------------------------------------------------------- sign out

    void signOut_data()
    {
        QTest::addColumn<QStringList>("typed");     // empty: the input box is cancelled
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");     // the boxes shown after the input box
        QTest::addColumn<bool>("sent");
        QTest::newRow("cancelled") << QStringList{} << true << QStringList{} << false;
        QTest::newRow("wrong password") << QStringList{"other"} << true << QStringList{"Password error."} << false;
        QTest::newRow("letter case counts") << QStringList{"Secret"} << true << QStringList{"Password error."} << false;
        QTest::newRow("answered No") << QStringList{"secret"} << false << QStringList{"Do you want to Sign Out?"} << false;
        QTest::newRow("signed out") << QStringList{"secret"} << true
                                    << QStringList{"Do you want to Sign Out?", "Log Out finish,software will exit."} << true;
    }
    void signOut()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(bool, sent);
        // Connected first, so the cases that must not send can show that nothing reached the
        // server.
        QVERIFY(f.connectLink());
        netD().OperateUserName = "alice";
        netD().OperatePassword = "secret";
        for (const QString &t : typed)
            f.boxes->inputAnswers.enqueue(t);
        // Always queued; rows that stop at the password check never ask the question, so the
        // answer is left unused.
        f.boxes->confirmAnswers.enqueue(yes);
        f.main->menuItem("miDelUser")->trigger();

        QVERIFY(!f.boxes->shown.isEmpty());
        // The password input always comes first, whatever follows.
        QCOMPARE(f.boxes->shown.first().title, QString("Password"));
        QCOMPARE(f.boxes->shown.first().text, QString("Please input password:"));
        QStringList after;
        for (qsizetype i = 1; i < f.boxes->shown.size(); ++i)
            after << f.boxes->shown.at(i).text;
        QCOMPARE(after, texts);
        // A wrong password is an Error box and ends the flow: no confirmation is asked.
        if (texts.contains("Password error."))
            QCOMPARE(f.boxes->shown.last().kind, Kind::Error);
        if (texts.contains("Do you want to Sign Out?"))
            QCOMPARE(f.boxes->shown.at(1).kind, Kind::Confirmation);
        // Only a confirmed sign-out calls the ender.
        QCOMPARE(ended, sent ? 1 : 0);
        if (sent) {
            QCOMPARE(f.boxes->shown.last().kind, Kind::Information);
            // The request deletes the user from three tables in this order, each statement naming
            // the user in quotes and joined by ;@.
            QVERIFY(f.waitReceived("*05delete from RecycleUserEquipment where UserName='alice'"
                                   ";@delete from UserEquipment where UserName='alice'"
                                   ";@delete from UserRegister where UserName='alice'*"));
        } else {
            QVERIFY(f.nothingSent());
        }
    }

    void signOutQuotesTheName()
    {
        QVERIFY(f.connectLink());
        // The apostrophe is doubled inside the quoted name ('o''neil'), so the statement stays
        // well-formed.
        netD().OperateUserName = "o'neil";
        netD().OperatePassword = "pw";
        f.boxes->inputAnswers.enqueue("pw");
        f.boxes->confirmAnswers.enqueue(true);
        // Called directly, without the menu item.
        deletion->miDelUserClick();
        QCOMPARE(ended, 1);
        QVERIFY(f.waitReceived("*05delete from RecycleUserEquipment where UserName='o''neil'"
                               ";@delete from UserEquipment where UserName='o''neil'"
                               ";@delete from UserRegister where UserName='o''neil'*"));
    }

    // A request that cannot leave is not reported as done, and the program stays.
    void signOutWithoutConnection_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("user");
        QTest::newRow("not connected") << false << "alice";
        // The name contains ;@, the separator between statements, so it would split one statement
        // into two; the request is refused even though the link is up.
        QTest::newRow("name the statements cannot carry") << true << "al;@ice";
    }
    void signOutWithoutConnection()
    {
        QFETCH(bool, connected);
        QFETCH(QString, user);
        if (connected)
            QVERIFY(f.connectLink());
        netD().OperateUserName = user;
        netD().OperatePassword = "secret";
        f.boxes->inputAnswers.enqueue("secret");
        f.boxes->confirmAnswers.enqueue(true);
        // Must be set before the call, so the warning the failure logs does not fail the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("account deletion not sent"));
        deletion->miDelUserClick();
        QCOMPARE(ended, 0);
        QCOMPARE(lastBox().kind, Kind::Error);
        QCOMPARE(lastBox().text, QString("Sign Out failed, the account was not deleted."));
        // Only the connected row checks the server, since there is no connection to send over in
        // the other row.
        if (connected)
            QVERIFY(f.nothingSent());
    }

    // After a password change, "Sign Out" wants the new password.
    void signOutAfterPasswordChange()
    {
        QVERIFY(f.connectLink());
        netD().OperatePassword = "old1";
        openModify("alice");
        modify->edtOldPassword->setText("old1");
        modify->edtNewPassword->setText("new");
        modify->edtNewPassword2->setText("new");
        modify->btnModify1->click();
        QVERIFY(f.waitReceived("*0Balice;@old1;@new*"));
        QVERIFY(f.deliver("*0B00*"));
        // Cleared so that lastBox refers only to the sign-out boxes below.
        f.boxes->shown.clear();

        // The password before the change is now refused; no confirmation answer is queued because
        // the flow stops at the password check.
        f.boxes->inputAnswers.enqueue("old1");
        deletion->miDelUserClick();
        QCOMPARE(lastBox().text, QString("Password error."));
        f.boxes->inputAnswers.enqueue("new");
        // The new password is accepted and the question is asked; answering no keeps the program
        // running.
        f.boxes->confirmAnswers.enqueue(false);
        deletion->miDelUserClick();
        QCOMPARE(lastBox().text, QString("Do you want to Sign Out?"));
        QCOMPARE(ended, 0);
    }

    // A reply reaching a window that is gone does nothing.
    void repliesAfterWindowsAreGone()
    {
        QVERIFY(f.connectLink());
        regist.reset();
        modify.reset();
        find.reset();
        // One reply for each window: registration, password change, contact change and recovery.
        for (const QByteArray &frame : {QByteArray("*0E00*"), QByteArray("*0B00*"), QByteArray("*0C00*"),
                                        QByteArray("*14alice%@%0*")})
            QVERIFY(f.deliver(frame));
        QVERIFY(f.boxes->shown.isEmpty());
    }
};

QTEST_MAIN(tst_AccountsWindows)
#include "tst_accounts_windows.moc"
