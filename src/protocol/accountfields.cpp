/*
 * Checks the account dialogs' form fields and turns server reply payloads into refusals. Each
 * check runs its tests in a fixed order and returns the first failure as a Refusal naming the
 * field, a severity and the text to show; an empty optional means the form passes. The reply
 * parsers map the server's known codes to refusals and give nothing for any other payload.
 */
#include "protocol/accountfields.h"

namespace AccountFields {

namespace {

using Result = std::optional<Refusal>;

// Information is used for missing or disallowed input and for the recovery notice; error() covers
// an invalid email, a mismatched confirmation and server rejections.
Refusal info(Field field, const QString &text)
{
    return {field, Severity::Information, text};
}

Refusal error(Field field, const QString &text)
{
    return {field, Severity::Error, text};
}

// The star and the separators of one box, named as the user knows the box. A
// separator would shift every later field of the frame, so it is refused like
// the star.
Result checkCarriable(const QString &value, Field field, const QString &name)
{
    // The star is checked first, so a value holding both '*' and ";@" reports the star.
    if (holdsStar(value))
        return info(field, name + QStringLiteral(" cannot contain '*' char."));
    if (holdsSeparator(value))
        return info(field, name + QStringLiteral(" cannot contain ';@' or '%@%'."));
    return std::nullopt;
}

Result checkEmail(const QString &email)
{
    // Only the presence of '@' is checked, so "a@" passes and goes on to the carriable checks.
    if (email.isEmpty() || !email.contains(u'@'))
        return error(Field::Email, QStringLiteral("Enter a valid email address."));
    return checkCarriable(email, Field::Email, QStringLiteral("Email"));
}

Result checkPhone(const QString &phone, const QString &name)
{
    if (phone.isEmpty())
        return info(Field::UserPhone, QStringLiteral("Enter User Phone Number"));
    return checkCarriable(phone, Field::UserPhone, name);
}

// The purchased-from text travels even while the box is unchecked (with the flag
// "0"), so only its emptiness depends on the check mark.
Result checkPurchased(bool purchased, const QString &text)
{
    // Unchecked and empty passes; text that is present, checked or not, still goes through the
    // carriable checks.
    if (purchased && text.isEmpty())
        return info(Field::Purchased, QStringLiteral("Enter Purchased from"));
    return checkCarriable(text, Field::Purchased, QStringLiteral("Purchased"));
}

} // namespace

bool holdsStar(const QString &value)
{
    return value.contains(u'*');
}

bool holdsSeparator(const QString &value)
{
    // Either separator anywhere in the value counts, so "a;@b" and "x%@%y" both hold one.
    return value.contains(QLatin1String(";@")) || value.contains(QLatin1String("%@%"));
}

std::optional<Refusal> checkRegistration(const Registration &form)
{
    // The order decides which single refusal is shown: user name, password presence, length,
    // content, email, phone, purchased, then the confirmation. For example, the password "ab*" is
    // refused for its length, not its star, and a mismatched confirmation is reported only once
    // everything else passes.
    if (form.userName.isEmpty())
        return info(Field::UserName, QStringLiteral("Please enter username."));
    if (Result r = checkCarriable(form.userName, Field::UserName, QStringLiteral("UserName")))
        return r;
    if (form.password.isEmpty())
        return info(Field::Password, QStringLiteral("Please enter password."));
    if (form.password.size() < 4)
        return info(Field::Password, QStringLiteral("Password length cannot be less than 4 characters."));
    if (Result r = checkCarriable(form.password, Field::Password, QStringLiteral("Password")))
        return r;
    if (Result r = checkEmail(form.email))
        return r;
    if (Result r = checkPhone(form.userPhone, QStringLiteral("Phone")))
        return r;
    if (Result r = checkPurchased(form.purchased, form.purchasedFrom))
        return r;
    if (form.password != form.password2)
        return error(Field::Password2, QStringLiteral("Password and confirm password is not the same."));
    return std::nullopt;
}

std::optional<Refusal> checkPasswordChange(const PasswordChange &form)
{
    // The new-password confirmation is compared last, after both passwords have passed.
    if (form.oldPassword.isEmpty())
        return info(Field::OldPassword, QStringLiteral("Please enter old password."));
    if (Result r = checkCarriable(form.oldPassword, Field::OldPassword, QStringLiteral("Old Password")))
        return r;
    if (form.newPassword.isEmpty())
        return info(Field::NewPassword, QStringLiteral("Please enter new password."));
    if (Result r = checkCarriable(form.newPassword, Field::NewPassword, QStringLiteral("New Password")))
        return r;
    if (form.newPassword != form.newPassword2)
        return error(Field::NewPassword2, QStringLiteral("New password and confirm password is not the same."));
    return std::nullopt;
}

std::optional<Refusal> checkContactChange(const ContactChange &form)
{
    // Email, then phone, then purchased; here the phone refusal names the box "UserPhone", while
    // registration names it "Phone".
    if (Result r = checkEmail(form.email))
        return r;
    if (Result r = checkPhone(form.userPhone, QStringLiteral("UserPhone")))
        return r;
    return checkPurchased(form.purchased, form.purchasedFrom);
}

std::optional<Refusal> checkRecovery(const Recovery &form)
{
    if (form.userName.isEmpty())
        return info(Field::UserName, QStringLiteral("Please enter username."));
    if (Result r = checkCarriable(form.userName, Field::UserName, QStringLiteral("UserName")))
        return r;
    // Recovery asks only that the email be non-empty and carriable; unlike checkEmail, no '@' is
    // required.
    if (form.email.isEmpty())
        return info(Field::Email, QStringLiteral("Please enter E-mail."));
    return checkCarriable(form.email, Field::Email, QStringLiteral("Email"));
}

std::optional<Refusal> registrationReply(const QString &payload)
{
    // Any payload other than these three codes, including an empty one, gives no refusal.
    if (payload == QLatin1String("01"))
        return error(Field::UserName, QStringLiteral("Exist same user name."));
    if (payload == QLatin1String("02"))
        return error(Field::Email, QStringLiteral("E-mail has been used."));
    if (payload == QLatin1String("03"))
        return error(Field::None, QStringLiteral("Registration failed."));
    return std::nullopt;
}

std::optional<Refusal> passwordChangeReply(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return error(Field::OldPassword, QStringLiteral("Old Password Error."));
    if (payload == QLatin1String("02"))
        return error(Field::None, QStringLiteral("Password modified failed."));
    return std::nullopt;
}

std::optional<Refusal> contactChangeReply(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return error(Field::Email, QStringLiteral("E-mail has been used."));
    return std::nullopt;
}

// Splits at the first "%@%", so "name%@% 2" gives the text "name" and status 2. With no separator,
// or with text after it that is not a whole decimal number once trimmed, the result is empty.
std::optional<RecoveryReply> parseRecoveryReply(const QString &payload)
{
    const QLatin1String separator("%@%");
    const qsizetype at = payload.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const int status = payload.mid(at + separator.size()).trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return RecoveryReply{payload.left(at), status};
}

std::optional<Refusal> recoveryMessage(int status)
{
    // Status 0 is an information notice, while 1 and 2 are errors; any other status gives nothing.
    switch (status) {
    case 0:
        return info(Field::None, QStringLiteral("Your user name and password will be emailed to you."));
    case 1:
        return error(Field::None, QStringLiteral("Email send password fail."));
    case 2:
        return error(Field::None, QStringLiteral("Incorrect user name or E-mail."));
    default:
        return std::nullopt;
    }
}

// The flag sent beside the purchased-from text: "1" when the box is checked, "0" otherwise.
QString purchasedFlag(bool purchased)
{
    return purchased ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace AccountFields
