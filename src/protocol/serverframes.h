#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Request frames to the monitoring server: "*" + code + payload + "*", fields
// joined by ";@". A star cannot be carried (there is no escaping), so a builder
// given a value holding "*" returns an empty string and ServerLink::send refuses
// to send it; windows should refuse such input before they build a frame.
namespace ServerFrames {

inline constexpr QStringView FieldSeparator = u";@";

// True when the value can travel inside a frame.
bool isCarriable(const QString &value);
// True when the value can be spliced into a command-05 statement: besides "*",
// the server splits the payload into statements at ";@".
bool isSqlCarriable(const QString &value);

// "*" + code + payload + "*", or empty when the code or payload holds a star.
QString frame(const QString &code, const QString &payload);

// 00: follow-up after a list has been shown; "*0000" + user + "*" (ordinary user)
// and "*0001" + user + "*" (super user).
QString listShown(const QString &user);
QString superListShown(const QString &user);
// 01: device traffic; operation "02" query or "03" set, dataObjects as hex text.
QString deviceRequest(const QString &equipmentCode, const QString &operation,
                      const QString &dataObjects, const QString &equipmentName);
// 02: super user resumes ("*0200") or suspends ("*0201") a user.
QString resumeUser(const QString &user);
QString suspendUser(const QString &user);
// 04: password recovery, user and e-mail joined by "%@%".
QString findPassword(const QString &user, const QString &email);
// 05: SQL statements for the server to run, joined by ";@"; empty when the list
// is empty or any statement is empty (a refused value).
QString sqlStatements(const QStringList &statements);
// 06: move a tree entry; the condition is built by the caller (see sqlLiteral).
QString moveEntry(const QString &condition);
// 07
QString createFolder(const QString &user, const QString &folder);
// 08
QString addEquipment(const QString &user, const QString &folder, const QString &equipmentCode,
                     const QString &equipmentName, const QString &installAddress);
// 09
QString login(const QString &user, const QString &password);
// 0A
QString modifyEquipment(const QString &user, const QString &equipmentCode,
                        const QString &equipmentName, const QString &installAddress);
// 0B
QString modifyPassword(const QString &user, const QString &oldPassword, const QString &newPassword);
// 0C; purchaseFlag is "1" or "0".
QString modifyUserInfo(const QString &user, const QString &email, const QString &phone,
                       const QString &purchaseFlag, const QString &purchaseText);
// 0D
QString recycleBin(const QString &user);
// 0E
QString registerUser(const QString &user, const QString &password, const QString &email,
                     const QString &phone, const QString &purchaseFlag, const QString &purchaseText);
// 10
QString loadUserEquipment(const QString &user);
// 15: "*1501*", then "*1502*".
QString loadAllUserEquipment();
QString loadAllEquipmentRegister();
// 16: automatic re-login after a reconnection.
QString relogin(const QString &user, const QString &password);
// 17 and 18: start and end as the caller formatted them.
QString historyAlert(const QString &user, const QString &equipmentName,
                     const QString &start, const QString &end);
QString historyQuery(const QString &user, const QString &equipmentName,
                     const QString &start, const QString &end);
// 41: "*417E123456787E*"
QString keepAlive();
// 50: "*5001*"
QString restartServerComputer();

// A value between single quotes with its own quotes doubled, so it stays one
// literal whatever it holds. Empty when the value is not SQL-carriable.
QString sqlLiteral(const QString &value);

// "yyyy-mm-dd hh:nn:ss" local stamp used in the statements.
QString sqlTimeStamp(const QDateTime &now);

// Statements of command 05. Each returns an empty list when a value cannot be
// carried (see isSqlCarriable); sqlStatements() of an empty list is empty.
QStringList sqlMoveOutOfFolder(const QString &user, const QString &equipmentCode);
QStringList sqlMoveIntoFolder(const QString &user, const QString &equipmentCode,
                              const QString &folder);
QStringList sqlDeleteFolder(const QString &user, const QString &folder);
QStringList sqlDeleteToRecycleBin(const QString &user, const QString &equipmentCode,
                                  const QDateTime &now);
QStringList sqlRemoveFromRecycleBin(const QString &user, const QString &equipmentCode);
QStringList sqlRestoreFromRecycleBin(const QString &user, const QString &equipmentCode);
QStringList sqlDeleteUserAccount(const QString &user);

} // namespace ServerFrames
