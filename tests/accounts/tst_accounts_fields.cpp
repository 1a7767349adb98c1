/*
 * Table-driven tests of the AccountFields checks, which need no windows. Each form check
 * (registration, password change, contact change, recovery) and each server reply code gives
 * either no value or a Refusal holding the field to blame, a severity and the message text. Rows
 * break one thing in an otherwise good input, and separate tests pin down which fault wins when
 * several are present. Further tests cover parsing the recovery reply "name%@%status", the message
 * for each recovery status and the text of the purchase flag.
 */
#include "protocol/accountfields.h"

#include <QtTest>

using namespace AccountFields;

// Registered so Field and Severity can be table columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(AccountFields::Field)
Q_DECLARE_METATYPE(AccountFields::Severity)

namespace {

// A registration that passes every check; rows change one thing.
Registration goodRegistration()
{
    // purchased is false, so the empty purchasedFrom is accepted.
    Registration r;
    r.userName = "alice";
    r.password = "secret";
    r.password2 = "secret";
    r.email = "alice@example.com";
    r.userPhone = "555-0100";
    r.purchased = false;
    r.purchasedFrom = QString();
    return r;
}

// When no refusal is expected, the field, severity and text columns are not read; those rows carry
// None, Info and "" only to fill them.
void compareRefusal(const std::optional<Refusal> &got, bool refused, Field field, Severity severity,
                    const QString &text)
{
    QCOMPARE(got.has_value(), refused);
    if (!refused)
        return;
    QCOMPARE(got->text, text);
    QCOMPARE(got->field, field);
    QCOMPARE(got->severity, severity);
}

// Appended after each test's own columns; rows must stream their values in this same order.
void refusalColumns()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<Field>("field");
    QTest::addColumn<Severity>("severity");
    QTest::addColumn<QString>("text");
}

// Short names keep each row on one line.
constexpr Severity Info = Severity::Information;
constexpr Severity Err = Severity::Error;

} // namespace

class tst_AccountFields : public QObject
{
    Q_OBJECT

private slots:
    // change names the part of the form to replace, value its new text, purchased the state of the
    // purchase box.
    void registration_data()
    {
        QTest::addColumn<QString>("change");   // which box gets which text
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("purchased");
        refusalColumns();

        // Each row breaks one box of an otherwise good form.
        QTest::newRow("user empty") << "user" << "" << false << true << Field::UserName << Info << "Please enter username.";
        // A name holding both '*' and a separator is not tested here; each row has only one fault.
        QTest::newRow("user star") << "user" << "al*ce" << false << true << Field::UserName << Info << "UserName cannot contain '*' char.";
        QTest::newRow("user field separator") << "user" << "al;@ce" << false << true << Field::UserName << Info << "UserName cannot contain ';@' or '%@%'.";
        QTest::newRow("user recovery separator") << "user" << "al%@%ce" << false << true << Field::UserName << Info << "UserName cannot contain ';@' or '%@%'.";
        // 50 characters still pass, so no maximum applies at that length.
        QTest::newRow("user 50 chars ok") << "user" << QString(50, 'u') << false << false << Field::None << Info << "";
        QTest::newRow("password empty") << "password" << "" << false << true << Field::Password << Info << "Please enter password.";
        // Registration needs at least 4 password characters.
        QTest::newRow("password 3 chars") << "password" << "abc" << false << true << Field::Password << Info << "Password length cannot be less than 4 characters.";
        // Three characters with a star report the length, so length is checked before the
        // forbidden characters.
        QTest::newRow("password short with star: length first") << "password" << "a*c" << false << true << Field::Password << Info << "Password length cannot be less than 4 characters.";
        QTest::newRow("password 4 chars ok") << "password" << "abcd" << false << false << Field::None << Info << "";
        // Four characters pass the length check and then fail on the star.
        QTest::newRow("password star") << "password" << "abc*" << false << true << Field::Password << Info << "Password cannot contain '*' char.";
        QTest::newRow("password separator") << "password" << "ab;@cd" << false << true << Field::Password << Info << "Password cannot contain ';@' or '%@%'.";
        // Empty email and email without '@' are Errors, unlike the Information refusals around
        // them.
        QTest::newRow("email empty") << "email" << "" << false << true << Field::Email << Err << "Enter a valid email address.";
        QTest::newRow("email without at") << "email" << "alice.example.com" << false << true << Field::Email << Err << "Enter a valid email address.";
        // Only the presence of an '@' is checked, in any position and with nothing around it.
        QTest::newRow("email only at ok") << "email" << "@" << false << false << Field::None << Info << "";
        QTest::newRow("email at anywhere ok") << "email" << "alice.example.com@" << false << false << Field::None << Info << "";
        QTest::newRow("email star") << "email" << "a*@b" << false << true << Field::Email << Info << "Email cannot contain '*' char.";
        QTest::newRow("email separator") << "email" << "a;@b" << false << true << Field::Email << Info << "Email cannot contain ';@' or '%@%'.";
        QTest::newRow("email percent separator") << "email" << "a%@%b" << false << true << Field::Email << Info << "Email cannot contain ';@' or '%@%'.";
        QTest::newRow("phone empty") << "phone" << "" << false << true << Field::UserPhone << Info << "Enter User Phone Number";
        QTest::newRow("phone star") << "phone" << "555*" << false << true << Field::UserPhone << Info << "Phone cannot contain '*' char.";
        QTest::newRow("phone separator") << "phone" << "555;@1" << false << true << Field::UserPhone << Info << "Phone cannot contain ';@' or '%@%'.";
        // These rows check the purchase box, which makes purchasedFrom required.
        QTest::newRow("purchased checked empty") << "purchasedFrom" << "" << true << true << Field::Purchased << Info << "Enter Purchased from";
        QTest::newRow("purchased checked star") << "purchasedFrom" << "shop*" << true << true << Field::Purchased << Info << "Purchased cannot contain '*' char.";
        QTest::newRow("purchased checked separator") << "purchasedFrom" << "shop;@x" << true << true << Field::Purchased << Info << "Purchased cannot contain ';@' or '%@%'.";
        QTest::newRow("purchased checked ok") << "purchasedFrom" << "shop" << true << false << Field::None << Info << "";
        QTest::newRow("purchased unchecked empty ok") << "purchasedFrom" << "" << false << false << Field::None << Info << "";
        // The text travels with flag 0 too, so it must still be carriable.
        QTest::newRow("purchased unchecked star") << "purchasedFrom" << "shop*" << false << true << Field::Purchased << Info << "Purchased cannot contain '*' char.";
        // The confirmation comparison is case-sensitive ("secreT" against "secret"), and an empty
        // confirmation also counts as different.
        QTest::newRow("confirmation differs") << "password2" << "secreT" << false << true << Field::Password2 << Err << "Password and confirm password is not the same.";
        QTest::newRow("confirmation empty") << "password2" << "" << false << true << Field::Password2 << Err << "Password and confirm password is not the same.";
    }
    // Changing "password" sets the confirmation too, so only the intended check can fail;
    // "password2" changes the confirmation alone.
    void registration()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(bool, purchased);
        QFETCH(bool, refused);
        QFETCH(Field, field);
        QFETCH(Severity, severity);
        QFETCH(QString, text);

        Registration r = goodRegistration();
        r.purchased = purchased;
        if (change == "user") r.userName = value;
        if (change == "password") r.password = r.password2 = value;
        if (change == "password2") r.password2 = value;
        if (change == "email") r.email = value;
        if (change == "phone") r.userPhone = value;
        if (change == "purchasedFrom") r.purchasedFrom = value;
        compareRefusal(checkRegistration(r), refused, field, severity, text);
    }

    // Several faults at once: the first in the order is reported.
    void registrationOrder()
    {
        // Traced: an empty form reports the name; with a name, the empty password is reported
        // before the bad email and the differing confirmation; then the password's star, the
        // email, the phone and the purchase text follow in turn, and the confirmation mismatch
        // comes last.
        Registration r;
        QCOMPARE(checkRegistration(r)->text, QString("Please enter username."));
        r.userName = "bob";
        r.password2 = "different";
        r.email = "no-at";
        QCOMPARE(checkRegistration(r)->text, QString("Please enter password."));
        r.password = "pw1*";
        QCOMPARE(checkRegistration(r)->text, QString("Password cannot contain '*' char."));
        r.password = "pw12";
        QCOMPARE(checkRegistration(r)->text, QString("Enter a valid email address."));
        r.email = "b@x";
        QCOMPARE(checkRegistration(r)->text, QString("Enter User Phone Number"));
        r.userPhone = "1";
        r.purchased = true;
        QCOMPARE(checkRegistration(r)->text, QString("Enter Purchased from"));
        r.purchasedFrom = "shop";
        QCOMPARE(checkRegistration(r)->field, Field::Password2);
        r.password2 = "pw12";
        QVERIFY(!checkRegistration(r));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("newPassword2");
        refusalColumns();
        // The old password is checked first, even with the new ones empty.
        QTest::newRow("old empty") << "" << "" << "x" << true << Field::OldPassword << Info << "Please enter old password.";
        QTest::newRow("old star") << "o*d" << "" << "" << true << Field::OldPassword << Info << "Old Password cannot contain '*' char.";
        QTest::newRow("old separator") << "o%@%d" << "" << "" << true << Field::OldPassword << Info << "Old Password cannot contain ';@' or '%@%'.";
        QTest::newRow("new empty") << "old1" << "" << "" << true << Field::NewPassword << Info << "Please enter new password.";
        QTest::newRow("new star") << "old1" << "n*w" << "n*w" << true << Field::NewPassword << Info << "New Password cannot contain '*' char.";
        QTest::newRow("new separator") << "old1" << "n;@w" << "n;@w" << true << Field::NewPassword << Info << "New Password cannot contain ';@' or '%@%'.";
        // A differing confirmation is an Error; the other refusals here are Information.
        QTest::newRow("confirmation differs") << "old1" << "new1" << "new2" << true << Field::NewPassword2 << Err << "New password and confirm password is not the same.";
        // No minimum length when changing.
        QTest::newRow("three characters accepted") << "old1" << "abc" << "abc" << false << Field::None << Info << "";
        // A single character passes, as no minimum length applies to a change.
        QTest::newRow("one character accepted") << "old1" << "a" << "a" << false << Field::None << Info << "";
    }
    void passwordChange()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, newPassword2);
        QFETCH(bool, refused);
        QFETCH(Field, field);
        QFETCH(Severity, severity);
        QFETCH(QString, text);
        // Braced in the order old, new, confirmation.
        compareRefusal(checkPasswordChange({oldPassword, newPassword, newPassword2}), refused, field, severity, text);
    }

    void contactChange_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<QString>("purchasedFrom");
        refusalColumns();
        // With email and phone both empty, the email is reported, so it is checked first.
        QTest::newRow("email empty") << "" << "" << false << "" << true << Field::Email << Err << "Enter a valid email address.";
        QTest::newRow("email without at") << "mail" << "1" << false << "" << true << Field::Email << Err << "Enter a valid email address.";
        QTest::newRow("email star") << "m*@x" << "1" << false << "" << true << Field::Email << Info << "Email cannot contain '*' char.";
        QTest::newRow("email separator") << "m;@x" << "1" << false << "" << true << Field::Email << Info << "Email cannot contain ';@' or '%@%'.";
        QTest::newRow("phone empty") << "m@x" << "" << false << "" << true << Field::UserPhone << Info << "Enter User Phone Number";
        // The change window words it "UserPhone", registration "Phone".
        QTest::newRow("phone star") << "m@x" << "1*" << false << "" << true << Field::UserPhone << Info << "UserPhone cannot contain '*' char.";
        QTest::newRow("phone separator") << "m@x" << "1;@2" << false << "" << true << Field::UserPhone << Info << "UserPhone cannot contain ';@' or '%@%'.";
        QTest::newRow("purchased empty") << "m@x" << "1" << true << "" << true << Field::Purchased << Info << "Enter Purchased from";
        QTest::newRow("purchased star") << "m@x" << "1" << true << "a*" << true << Field::Purchased << Info << "Purchased cannot contain '*' char.";
        QTest::newRow("purchased separator") << "m@x" << "1" << true << "a%@%" << true << Field::Purchased << Info << "Purchased cannot contain ';@' or '%@%'.";
        QTest::newRow("unchecked empty ok") << "m@x" << "1" << false << "" << false << Field::None << Info << "";
        // A bare "@" still passes here, with the purchase box checked and a shop given.
        QTest::newRow("only at ok") << "@" << "1" << true << "shop" << false << Field::None << Info << "";
    }
    void contactChange()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(bool, purchased);
        QFETCH(QString, purchasedFrom);
        QFETCH(bool, refused);
        QFETCH(Field, field);
        QFETCH(Severity, severity);
        QFETCH(QString, text);
        // Braced in the order email, phone, purchased, purchasedFrom.
        compareRefusal(checkContactChange({email, phone, purchased, purchasedFrom}), refused, field, severity, text);
    }

    void recovery_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("email");
        refusalColumns();
        // Both empty reports the user name, so it is checked first.
        QTest::newRow("both empty") << "" << "" << true << Field::UserName << Info << "Please enter username.";
        QTest::newRow("user star") << "a*" << "x" << true << Field::UserName << Info << "UserName cannot contain '*' char.";
        QTest::newRow("user separator") << "a%@%b" << "x" << true << Field::UserName << Info << "UserName cannot contain ';@' or '%@%'.";
        // Recovery uses its own text for an empty email and does so as Information, not Error.
        QTest::newRow("email empty") << "alice" << "" << true << Field::Email << Info << "Please enter E-mail.";
        QTest::newRow("email star") << "alice" << "a*@b" << true << Field::Email << Info << "Email cannot contain '*' char.";
        QTest::newRow("email separator") << "alice" << "a%@%b" << true << Field::Email << Info << "Email cannot contain ';@' or '%@%'.";
        // Recovery does not ask for an "@".
        QTest::newRow("email without at ok") << "alice" << "alice" << false << Field::None << Info << "";
    }
    void recovery()
    {
        QFETCH(QString, user);
        QFETCH(QString, email);
        QFETCH(bool, refused);
        QFETCH(Field, field);
        QFETCH(Severity, severity);
        QFETCH(QString, text);
        compareRefusal(checkRecovery({user, email}), refused, field, severity, text);
    }

    // code selects the parser, and only the listed payloads refuse; anything else, including "",
    // "04" and "1", counts as success, so "1" does not match "01".
    void replies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("payload");
        refusalColumns();
        QTest::newRow("0E 01") << 0x0E << "01" << true << Field::UserName << Err << "Exist same user name.";
        QTest::newRow("0E 02") << 0x0E << "02" << true << Field::Email << Err << "E-mail has been used.";
        QTest::newRow("0E 03") << 0x0E << "03" << true << Field::None << Err << "Registration failed.";
        QTest::newRow("0E 00 success") << 0x0E << "00" << false << Field::None << Info << "";
        QTest::newRow("0E empty success") << 0x0E << "" << false << Field::None << Info << "";
        QTest::newRow("0E 04 success") << 0x0E << "04" << false << Field::None << Info << "";
        QTest::newRow("0E 1 success") << 0x0E << "1" << false << Field::None << Info << "";
        // For 0x0B only "01" and "02" refuse; "03" and any other text succeed.
        QTest::newRow("0B 01") << 0x0B << "01" << true << Field::OldPassword << Err << "Old Password Error.";
        QTest::newRow("0B 02") << 0x0B << "02" << true << Field::None << Err << "Password modified failed.";
        QTest::newRow("0B 03 success") << 0x0B << "03" << false << Field::None << Info << "";
        QTest::newRow("0B text success") << 0x0B << "ok" << false << Field::None << Info << "";
        // For 0x0C only "01" refuses.
        QTest::newRow("0C 01") << 0x0C << "01" << true << Field::Email << Err << "E-mail has been used.";
        QTest::newRow("0C 02 success") << 0x0C << "02" << false << Field::None << Info << "";
        QTest::newRow("0C 00 success") << 0x0C << "00" << false << Field::None << Info << "";
    }
    void replies()
    {
        QFETCH(int, code);
        QFETCH(QString, payload);
        QFETCH(bool, refused);
        QFETCH(Field, field);
        QFETCH(Severity, severity);
        QFETCH(QString, text);
        // Any code other than 0x0E and 0x0B goes to the contact-change parser.
        const auto got = code == 0x0E ? registrationReply(payload)
                       : code == 0x0B ? passwordChangeReply(payload)
                                      : contactChangeReply(payload);
        compareRefusal(got, refused, field, severity, text);
    }

    // The payload is the user name, the separator and a decimal status with blanks allowed around
    // it; rows that fail to parse carry "" and -1 only as fillers.
    void recoveryReply_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");
        // Status 0, 1 and 2 are the ones recoveryMessages gives a text for.
        QTest::newRow("sent") << "alice%@%0" << true << "alice" << 0;
        QTest::newRow("failed") << "alice%@%1" << true << "alice" << 1;
        QTest::newRow("wrong") << "alice%@%2" << true << "alice" << 2;
        QTest::newRow("blanks around status") << "alice%@%  2 " << true << "alice" << 2;
        // Any decimal status parses; whether it has a message is decided separately.
        QTest::newRow("other status") << "alice%@%7" << true << "alice" << 7;
        // The split is at the first separator, so the status part "ice%@%0" is no number and the
        // whole reply fails.
        QTest::newRow("first separator splits") << "al%@%ice%@%0" << false << "" << -1;
        // An empty name is accepted as long as the status parses.
        QTest::newRow("empty name") << "%@%0" << true << "" << 0;
        QTest::newRow("status not a number") << "alice%@%x" << false << "" << -1;
        QTest::newRow("status empty") << "alice%@%" << false << "" << -1;
        // "0A" fails, so the status is read only as decimal.
        QTest::newRow("status hex is not decimal") << "alice%@%0A" << false << "" << -1;
        QTest::newRow("no separator") << "alice0" << false << "" << -1;
        QTest::newRow("empty payload") << "" << false << "" << -1;
        // A status too large for the type fails to parse.
        QTest::newRow("status overflows") << "alice%@%99999999999999" << false << "" << -1;
    }
    void recoveryReply()
    {
        QFETCH(QString, payload);
        QFETCH(bool, parsed);
        QFETCH(QString, user);
        QFETCH(int, status);
        const auto got = parseRecoveryReply(payload);
        QCOMPARE(got.has_value(), parsed);
        if (!parsed)
            return;
        QCOMPARE(got->userName, user);
        QCOMPARE(got->status, status);
    }

    // Status 0 is Information, 1 and 2 are Errors, and statuses without a text such as 3 or -1
    // give no value.
    void recoveryMessages()
    {
        QCOMPARE(recoveryMessage(0), (Refusal{Field::None, Info, "Your user name and password will be emailed to you."}));
        QCOMPARE(recoveryMessage(1), (Refusal{Field::None, Err, "Email send password fail."}));
        QCOMPARE(recoveryMessage(2), (Refusal{Field::None, Err, "Incorrect user name or E-mail."}));
        QVERIFY(!recoveryMessage(3));
        QVERIFY(!recoveryMessage(-1));
    }

    // The purchase flag travels as "1" or "0" whether or not a shop is given.
    void purchasedFlagText()
    {
        QCOMPARE(purchasedFlag(true), QString("1"));
        QCOMPARE(purchasedFlag(false), QString("0"));
    }
};

// No application object is made, since nothing here uses widgets or events.
QTEST_APPLESS_MAIN(tst_AccountFields)
#include "tst_accounts_fields.moc"
