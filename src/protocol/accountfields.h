#pragma once

#include <QString>

#include <optional>

// Checks of the account forms (registration, password and contact change,
// password recovery) and the meaning of the server's replies to them. Pure: the
// windows read their boxes into these structs and show what comes back.
namespace AccountFields {

// The box a refusal points at (where the focus goes).
enum class Field {
    None,
    UserName,
    Password,
    Password2,
    Email,
    UserPhone,
    Purchased,
    OldPassword,
    NewPassword,
    NewPassword2,
};

enum class Severity { Information, Error };

// A message for the user and the box to focus.
struct Refusal
{
    Field field = Field::None;
    Severity severity = Severity::Information;
    QString text;

    friend bool operator==(const Refusal &, const Refusal &) = default;
};

struct Registration
{
    QString userName;
    QString password;
    QString password2;
    QString email;
    QString userPhone;
    bool purchased = false;
    QString purchasedFrom;
};

struct PasswordChange
{
    QString oldPassword;
    QString newPassword;
    QString newPassword2;
};

struct ContactChange
{
    QString email;
    QString userPhone;
    bool purchased = false;
    QString purchasedFrom;
};

struct Recovery
{
    QString userName;
    QString email;
};

// Text that would end the frame ("*") or read as a field separator in it (";@",
// and "%@%" of the recovery frame).
bool holdsStar(const QString &value);
bool holdsSeparator(const QString &value);

// The first refusal, in the order the user meets them; nothing when the request
// may go out.
std::optional<Refusal> checkRegistration(const Registration &form);
std::optional<Refusal> checkPasswordChange(const PasswordChange &form);
std::optional<Refusal> checkContactChange(const ContactChange &form);
// Before the connection is opened.
std::optional<Refusal> checkRecovery(const Recovery &form);

// Replies 0E, 0B and 0C: the refusal to show, or nothing for a success.
std::optional<Refusal> registrationReply(const QString &payload);
std::optional<Refusal> passwordChangeReply(const QString &payload);
std::optional<Refusal> contactChangeReply(const QString &payload);

inline const QString RegisteredText = QStringLiteral("Registered successfully.");
inline const QString PasswordChangedText = QStringLiteral("Password modified successfully.");
inline const QString InfoUpdatedText = QStringLiteral("Info has been updated.");

// Reply 14: user name + "%@%" + status.
struct RecoveryReply
{
    QString userName;
    int status = -1;
};
// Nothing when the payload has no "%@%" or its status is not a decimal number.
std::optional<RecoveryReply> parseRecoveryReply(const QString &payload);
// The message of a status (0 sent, 1 sending failed, 2 wrong name or e-mail);
// nothing for any other status. Status 0 is information, the others errors.
std::optional<Refusal> recoveryMessage(int status);

// "1" when "Purchased Extension" is checked, else "0".
QString purchasedFlag(bool purchased);

} // namespace AccountFields
