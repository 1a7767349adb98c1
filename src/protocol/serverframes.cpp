/*
 * Builds the text of requests to the monitoring server. Each builder hands a two-character command
 * code and its payload to frame(), which wraps them in stars or returns an empty string when
 * either holds one. Multi-field payloads are glued by joined() with the ";@" separator. The SQL
 * builders for command 05 first check every value with isSqlCarriable and return an empty list if
 * any fails, then splice the values in as quoted literals. sqlStatements() then gives an empty
 * frame for an empty list or an empty statement, so a refusal at any step ends in no frame. Frames
 * that carry no user data are fixed strings.
 */
#include "protocol/serverframes.h"

#include <initializer_list>

namespace ServerFrames {

namespace {

// The separator goes only between fields, so {"a", "b"} gives "a;@b" and {"a"} gives "a". An empty
// field still adds its separator, so later fields keep their positions.
QString joined(std::initializer_list<QString> fields)
{
    QString out;
    bool first = true;
    for (const QString &f : fields) {
        if (!first)
            out += FieldSeparator;
        out += f;
        first = false;
    }
    return out;
}

// True for an empty list. Stops at the first value that holds "*" or ";@".
bool allSqlCarriable(std::initializer_list<QString> values)
{
    for (const QString &v : values)
        if (!isSqlCarriable(v))
            return false;
    return true;
}

// Callers have checked the value; only the quotes need doubling here.
QString lit(const QString &value)
{
    // For example, O'Brien becomes 'O''Brien', so its quote cannot end the literal early.
    QString body = value;
    body.replace(u'\'', QStringLiteral("''"));
    return u'\'' + body + u'\'';
}

// Builds the delete that the recycle-bin statements share. It matches the rows of one user and one
// equipment code in the named table.
QString userAndCode(const QString &table, const QString &user, const QString &code)
{
    return QStringLiteral("delete from ") + table + QStringLiteral(" where (UserName=") + lit(user)
           + QStringLiteral(") and (EquipmentCode=") + lit(code) + u')';
}

} // namespace

bool isCarriable(const QString &value)
{
    // Only the star is checked, because a star inside a frame would end it early and frames have
    // no escape.
    return !value.contains(u'*');
}

bool isSqlCarriable(const QString &value)
{
    return isCarriable(value) && !value.contains(FieldSeparator);
}

QString frame(const QString &code, const QString &payload)
{
    // Code and payload are checked separately. Joining them adds no star, so the result holds
    // exactly two, at its ends: frame("09", "bob;@pw") gives "*09bob;@pw*".
    if (!isCarriable(code) || !isCarriable(payload))
        return {};
    return u'*' + code + payload + u'*';
}

QString listShown(const QString &user)
{
    // The sub-code comes before the user inside the payload, so user "bob" gives "*0000bob*".
    return frame(QStringLiteral("00"), QStringLiteral("00") + user);
}

QString superListShown(const QString &user)
{
    return frame(QStringLiteral("00"), QStringLiteral("01") + user);
}

QString deviceRequest(const QString &equipmentCode, const QString &operation,
                      const QString &dataObjects, const QString &equipmentName)
{
    // With code "123", operation "02", objects "0A01" and name "N1", this gives
    // "*01123@020A01#N1*".
    return frame(QStringLiteral("01"), equipmentCode + u'@' + operation + dataObjects + u'#' + equipmentName);
}

QString resumeUser(const QString &user) { return frame(QStringLiteral("02"), QStringLiteral("00") + user); }
QString suspendUser(const QString &user) { return frame(QStringLiteral("02"), QStringLiteral("01") + user); }

QString findPassword(const QString &user, const QString &email)
{
    return frame(QStringLiteral("04"), user + QStringLiteral("%@%") + email);
}

QString sqlStatements(const QStringList &statements)
{
    // An empty list yields no frame rather than "*05*".
    if (statements.isEmpty())
        return {};
    // An empty statement marks a value that a builder refused, so one refusal voids the whole
    // frame instead of sending the other statements.
    for (const QString &s : statements)
        if (s.isEmpty())
            return {};
    // The statements are joined with the separator that the server splits on. That is why the
    // values inside them must be SQL-carriable and not merely carriable.
    return frame(QStringLiteral("05"), statements.join(FieldSeparator));
}

// The condition passes through unchanged; apart from the star check in frame(), its quoting is the
// caller's job.
QString moveEntry(const QString &condition) { return frame(QStringLiteral("06"), condition); }

QString createFolder(const QString &user, const QString &folder)
{
    return frame(QStringLiteral("07"), joined({user, folder}));
}

QString addEquipment(const QString &user, const QString &folder, const QString &equipmentCode,
                     const QString &equipmentName, const QString &installAddress)
{
    return frame(QStringLiteral("08"), joined({user, folder, equipmentCode, equipmentName, installAddress}));
}

QString login(const QString &user, const QString &password)
{
    return frame(QStringLiteral("09"), joined({user, password}));
}

QString modifyEquipment(const QString &user, const QString &equipmentCode,
                        const QString &equipmentName, const QString &installAddress)
{
    return frame(QStringLiteral("0A"), joined({user, equipmentCode, equipmentName, installAddress}));
}

QString modifyPassword(const QString &user, const QString &oldPassword, const QString &newPassword)
{
    return frame(QStringLiteral("0B"), joined({user, oldPassword, newPassword}));
}

QString modifyUserInfo(const QString &user, const QString &email, const QString &phone,
                       const QString &purchaseFlag, const QString &purchaseText)
{
    return frame(QStringLiteral("0C"), joined({user, email, phone, purchaseFlag, purchaseText}));
}

QString recycleBin(const QString &user) { return frame(QStringLiteral("0D"), user); }

QString registerUser(const QString &user, const QString &password, const QString &email,
                     const QString &phone, const QString &purchaseFlag, const QString &purchaseText)
{
    return frame(QStringLiteral("0E"), joined({user, password, email, phone, purchaseFlag, purchaseText}));
}

QString loadUserEquipment(const QString &user) { return frame(QStringLiteral("10"), user); }
// Both are fixed frames with no user data, so they need no check.
QString loadAllUserEquipment() { return QStringLiteral("*1501*"); }
QString loadAllEquipmentRegister() { return QStringLiteral("*1502*"); }

QString relogin(const QString &user, const QString &password)
{
    return frame(QStringLiteral("16"), joined({user, password}));
}

QString historyAlert(const QString &user, const QString &equipmentName,
                     const QString &start, const QString &end)
{
    return frame(QStringLiteral("17"), joined({user, equipmentName, start, end}));
}

QString historyQuery(const QString &user, const QString &equipmentName,
                     const QString &start, const QString &end)
{
    return frame(QStringLiteral("18"), joined({user, equipmentName, start, end}));
}

QString keepAlive() { return QStringLiteral("*417E123456787E*"); }
QString restartServerComputer() { return QStringLiteral("*5001*"); }

QString sqlLiteral(const QString &value)
{
    // Returns an empty string rather than a literal that the server would split or that would
    // break the frame.
    return isSqlCarriable(value) ? lit(value) : QString();
}

QString sqlTimeStamp(const QDateTime &now)
{
    // Uses a 24-hour clock with zero-padded fields, in the time spec that the QDateTime carries.
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList sqlMoveOutOfFolder(const QString &user, const QString &equipmentCode)
{
    // Each value is checked before any text is built, so a refused value never yields a partial
    // statement.
    if (!allSqlCarriable({user, equipmentCode}))
        return {};
    // Setting FolderClassify to the empty literal takes the entry out of its folder.
    return {QStringLiteral("update UserEquipment set FolderClassify='' where (UserName=")
            + lit(user)
            + QStringLiteral(") and (EquipmentCode=") + lit(equipmentCode) + u')'};
}

QStringList sqlMoveIntoFolder(const QString &user, const QString &equipmentCode,
                              const QString &folder)
{
    if (!allSqlCarriable({user, equipmentCode, folder}))
        return {};
    return {QStringLiteral("update UserEquipment set FolderClassify=") + lit(folder)
            + QStringLiteral(" where (UserName=") + lit(user)
            + QStringLiteral(") and (EquipmentCode=") + lit(equipmentCode) + u')'};
}

QStringList sqlDeleteFolder(const QString &user, const QString &folder)
{
    if (!allSqlCarriable({user, folder}))
        return {};
    // Removes the folder's rows outright; nothing is copied to RecycleUserEquipment.
    return {QStringLiteral("delete from UserEquipment where (UserName=") + lit(user)
            + QStringLiteral(") and (FolderClassify=") + lit(folder) + u')'};
}

QStringList sqlDeleteToRecycleBin(const QString &user, const QString &equipmentCode,
                                  const QDateTime &now)
{
    if (!allSqlCarriable({user, equipmentCode}))
        return {};
    // The first delete clears any earlier recycled row for this user and code, so the copy leaves
    // only one. The insert copies the live row with now as its DelTime, and the last delete
    // removes the live row. Run in this order, the select still finds the row it copies.
    return {
        userAndCode(QStringLiteral("RecycleUserEquipment"), user, equipmentCode),
        QStringLiteral("insert into RecycleUserEquipment(UserName,FolderClassify,EquipmentCode,"
                       "EquipmentName,InstallAddress,AddTime,DelTime,EquipmentType) select "
                       "UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,")
            + lit(sqlTimeStamp(now))
            + QStringLiteral(" as DelTime,EquipmentType from UserEquipment where (UserEquipment.UserName=")
            + lit(user) + QStringLiteral(") and (UserEquipment.EquipmentCode=") + lit(equipmentCode) + u')',
        userAndCode(QStringLiteral("UserEquipment"), user, equipmentCode),
    };
}

QStringList sqlRemoveFromRecycleBin(const QString &user, const QString &equipmentCode)
{
    if (!allSqlCarriable({user, equipmentCode}))
        return {};
    return {userAndCode(QStringLiteral("RecycleUserEquipment"), user, equipmentCode)};
}

QStringList sqlRestoreFromRecycleBin(const QString &user, const QString &equipmentCode)
{
    if (!allSqlCarriable({user, equipmentCode}))
        return {};
    // Copies the recycled row back without its DelTime, then deletes it from the recycle table, in
    // the same copy-then-delete order as sqlDeleteToRecycleBin.
    return {
        QStringLiteral("insert into UserEquipment(UserName,FolderClassify,EquipmentCode,"
                       "EquipmentName,InstallAddress,AddTime,EquipmentType) select UserName,"
                       "FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
                       "EquipmentType from RecycleUserEquipment where "
                       "(RecycleUserEquipment.UserName=") + lit(user)
            + QStringLiteral(") and (RecycleUserEquipment.EquipmentCode=") + lit(equipmentCode) + u')',
        userAndCode(QStringLiteral("RecycleUserEquipment"), user, equipmentCode),
    };
}

QStringList sqlDeleteUserAccount(const QString &user)
{
    if (!isSqlCarriable(user))
        return {};
    // Clears the user's rows from all three tables, the recycle and equipment rows before the
    // register row.
    return {
        QStringLiteral("delete from RecycleUserEquipment where UserName=") + lit(user),
        QStringLiteral("delete from UserEquipment where UserName=") + lit(user),
        QStringLiteral("delete from UserRegister where UserName=") + lit(user),
    };
}

} // namespace ServerFrames
