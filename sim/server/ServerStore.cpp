/*
 * Keeps the simulated server's data in SQLite through Qt's SQL module: accounts, each user's tree
 * of folders and boosters with its display order, a recycle bin, unit readings for the history
 * commands and the list of units hosted in-process. Each ServerStore owns one named connection,
 * and every method fetches it by that name, so open() must succeed before any other call. Account
 * and tree edits check their text and uniqueness first and answer with short status codes. apply()
 * runs a list of whitelisted actions in one transaction through applyOne(), swapOrder() exchanges
 * two display positions, and triggers keep the order table in step with UserEquipment inserts and
 * deletes.
 */
#include "ServerStore.h"

#include "SimServerLog.h"
#include "protocol/equipmentrecords.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Process-wide counter that makes each store's connection name distinct; fetchAndAddRelaxed
// returns the old value, so the first store gets suffix 0 and the next gets 1.
QAtomicInt s_connections;

// open() runs these in order on every call; IF NOT EXISTS makes a rerun on an existing file leave
// tables, indexes and triggers as they are. The partial unique indexes leave folder rows (empty
// code) out of the code and name rules and give folders their own per-user rule. The insert
// trigger places each new row after the current maximum position: positions 1 to 5 give the new
// row 6, and an empty order table gives 1.
const char *const kSchema[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "CREATE TABLE IF NOT EXISTS UserRegister (UserName TEXT PRIMARY KEY, UserPassWord TEXT NOT NULL DEFAULT '',"
    " Email TEXT NOT NULL DEFAULT '', UserPhone TEXT NOT NULL DEFAULT '', RegisterTime TEXT NOT NULL DEFAULT '',"
    " LoginTime TEXT NOT NULL DEFAULT '', UseState INTEGER NOT NULL DEFAULT 0, AddPurchased INTEGER NOT NULL DEFAULT 0,"
    " PurchasedValue TEXT NOT NULL DEFAULT '', LoginType TEXT NOT NULL DEFAULT '00')",
    // ItemId keeps a row's identity for the order table; folders are rows without a code.
    "CREATE TABLE IF NOT EXISTS UserEquipment (ItemId INTEGER PRIMARY KEY, UserName TEXT NOT NULL,"
    " FolderClassify TEXT NOT NULL DEFAULT '', EquipmentCode TEXT NOT NULL DEFAULT '',"
    " EquipmentName TEXT NOT NULL DEFAULT '', InstallAddress TEXT NOT NULL DEFAULT '',"
    " AddTime TEXT NOT NULL DEFAULT '', EquipmentType TEXT NOT NULL DEFAULT '00')",
    // One booster per unit; names unique per user; folder names unique per user.
    "CREATE UNIQUE INDEX IF NOT EXISTS UserEquipmentCode ON UserEquipment(EquipmentCode) WHERE EquipmentCode <> ''",
    "CREATE UNIQUE INDEX IF NOT EXISTS UserEquipmentName ON UserEquipment(UserName, EquipmentName)"
    " WHERE EquipmentCode <> ''",
    "CREATE UNIQUE INDEX IF NOT EXISTS UserEquipmentFolder ON UserEquipment(UserName, FolderClassify)"
    " WHERE EquipmentCode = ''",
    "CREATE TABLE IF NOT EXISTS RecycleUserEquipment (UserName TEXT NOT NULL, FolderClassify TEXT NOT NULL DEFAULT '',"
    " EquipmentCode TEXT NOT NULL DEFAULT '', EquipmentName TEXT NOT NULL DEFAULT '',"
    " InstallAddress TEXT NOT NULL DEFAULT '', AddTime TEXT NOT NULL DEFAULT '', DelTime TEXT NOT NULL DEFAULT '',"
    " EquipmentType TEXT NOT NULL DEFAULT '00')",
    "CREATE TABLE IF NOT EXISTS EquipmentOrder (ItemId INTEGER PRIMARY KEY, Position INTEGER NOT NULL)",
    "CREATE TRIGGER IF NOT EXISTS UserEquipmentOrderAdd AFTER INSERT ON UserEquipment BEGIN"
    " INSERT OR REPLACE INTO EquipmentOrder(ItemId, Position)"
    " VALUES (NEW.ItemId, (SELECT COALESCE(MAX(Position), 0) + 1 FROM EquipmentOrder)); END",
    "CREATE TRIGGER IF NOT EXISTS UserEquipmentOrderDrop AFTER DELETE ON UserEquipment BEGIN"
    " DELETE FROM EquipmentOrder WHERE ItemId = OLD.ItemId; END",
    "CREATE TABLE IF NOT EXISTS Readings (Id INTEGER PRIMARY KEY, EquipmentCode TEXT NOT NULL,"
    " EquipmentType TEXT NOT NULL, ReadTime TEXT NOT NULL, Body TEXT NOT NULL, Kind INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ReadingsByCode ON Readings(EquipmentCode, ReadTime)",
    "CREATE TABLE IF NOT EXISTS SimUnit (EquipmentCode TEXT PRIMARY KEY, EquipmentType TEXT NOT NULL)",
};

// Tree order: the order table first, insertion order for rows it does not know.
const char *const kEquipmentColumns =
    "e.UserName, e.FolderClassify, e.EquipmentCode, e.EquipmentName, e.InstallAddress, e.AddTime,"
    " e.EquipmentType, COALESCE(r.UseState, 0)";
// LEFT JOINs keep rows that have no order entry or no account; COALESCE then reports useState 0
// for a missing account. The column order in kEquipmentColumns is the order equipmentQuery reads,
// indexes 0 to 7.
const char *const kEquipmentFrom =
    " FROM UserEquipment e LEFT JOIN EquipmentOrder o ON o.ItemId = e.ItemId"
    " LEFT JOIN UserRegister r ON r.UserName = e.UserName";

// Rejects any control character below 0x20, including tab and newline, and the '*', ";@" and "%@%"
// sequences. An empty string passes, so callers check emptiness themselves.
bool badText(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20)
            return true;
    return s.contains(QLatin1Char('*')) || s.contains(QStringLiteral(";@")) || s.contains(QStringLiteral("%@%"));
}

// A booster's name and address travel in the list replies (records "##@@", fields ";@"),
// the history replies (fields "#@") and the client's folder lists ("##", "&&"): one
// holding such a separator would shift every field after it for every reader.
bool badBoosterText(const QString &s)
{
    // separatorIn yields an empty result when the text holds none of the record separators, so any
    // non-empty result rejects the text.
    return badText(s) || !equipmentrecords::separatorIn(s).isEmpty();
}

} // namespace

// Only names the connection; nothing is registered or opened until open().
ServerStore::ServerStore()
    : m_connection(QStringLiteral("orvane-sim-store-%1").arg(s_connections.fetchAndAddRelaxed(1)))
{
}

ServerStore::~ServerStore()
{
    {
        // database(name, false) fetches without opening. The inner scope drops this handle before
        // removeDatabase, because Qt expects no live QSqlDatabase copies of a connection when it
        // is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Fixed-width, zero-padded fields make string order match time order; readings(),
// lastReadingBefore() and pruneReadings() compare stamps as text in SQL and depend on this.
QString ServerStore::stamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Registers the QSQLITE connection under this store's name. A failed open or schema statement
// returns false, with the reason in m_error.
bool ServerStore::open(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return false;
    }
    for (const char *sql : kSchema)
        if (!exec(QString::fromLatin1(sql)))
            return false;
    return true;
}

// Runs unprepared SQL on this store's connection; a failure is logged and kept in m_error.
bool ServerStore::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        qCWarning(lcSimServer) << "store:" << m_error;
        return false;
    }
    return true;
}

// INSERT OR IGNORE lets a rerun on a seeded store keep its existing rows: the primary key and
// unique indexes turn repeats into no-ops. Query results are not checked, and the whole seed runs
// in one transaction.
void ServerStore::seedDemo()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    const QString now = stamp(QDateTime::currentDateTime());
    struct U { const char *name, *password, *email, *phone; int useState; const char *loginType; };
    const U users[] = {
        {"super", "super1234", "super@orvane.example", "555-0100", 0, "10"},
        {"alice", "alice1234", "alice@orvane.example", "555-0101", 0, "00"},
        {"bob", "bob1234", "bob@orvane.example", "555-0102", 0, "00"},
        {"carol", "carol1234", "carol@orvane.example", "555-0103", 1, "00"},
        {"dave", "dave1234", "dave@mail.invalid", "555-0104", 0, "00"},
    };
    // One transaction for all demo rows instead of one commit per insert.
    db.transaction();
    for (const U &u : users) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO UserRegister (UserName, UserPassWord, Email, UserPhone,"
                                 " RegisterTime, UseState, LoginType) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Bind order follows the seven placeholders; LoginType "10" is the value account() reads
        // as a super account.
        for (const QVariant &v : {QVariant(QString::fromLatin1(u.name)), QVariant(QString::fromLatin1(u.password)),
                                  QVariant(QString::fromLatin1(u.email)), QVariant(QString::fromLatin1(u.phone)),
                                  QVariant(now), QVariant(u.useState), QVariant(QString::fromLatin1(u.loginType))})
            q.addBindValue(v);
        q.exec();
    }
    // user, folder, code ("" for a folder row), name, address, type, hosted in-process
    struct E { const char *user, *folder, *code, *name, *address, *type; bool hosted; };
    // Each folder row comes before its boosters, so the insert trigger gives the folder a lower
    // position and it lists first in the tree.
    const E rows[] = {
        {"alice", "Warehouse", "", "", "", "00", false},
        {"alice", "Warehouse", "ORV1000001", "Dock Booster", "12 Harbour Road", "01", true},
        {"alice", "Warehouse", "ORV1000002", "Cold Store", "12 Harbour Road", "02", true},
        {"alice", "Office", "", "", "", "00", false},
        {"alice", "Office", "ORV1000003", "Front Desk", "3 Main Street", "05", true},
        {"alice", "", "ORV1000004", "Garage", "3 Main Street", "10", true},
        {"alice", "", "ORV1000005", "Basement", "3 Main Street", "09", true},
        {"bob", "", "ORV2000001", "Shop 12", "7 Market Square", "03", true},
        {"bob", "", "ORV2000002", "Cafe", "9 Market Square", "07", true},
        {"bob", "Farm", "", "", "", "00", false},
        {"bob", "Farm", "ORV2000003", "Barn", "Hill Farm", "14", true},
        {"bob", "Farm", "ORV2000004", "Silo", "Hill Farm", "12", true},
        {"bob", "", "ORV2000099", "Field Unit", "Test Bench", "05", false},
        {"carol", "", "ORV3000001", "Cabin", "Lake Road", "0C", true},
        {"dave", "", "ORV4000001", "Boat", "Marina Berth 4", "0D", true},
        {"dave", "", "ORV4000002", "Offline Shed", "Back Yard", "0E", false},
    };
    for (const E &e : rows) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO UserEquipment (UserName, FolderClassify, EquipmentCode,"
                                 " EquipmentName, InstallAddress, AddTime, EquipmentType) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // The five text fields are bound in column order as UTF-8, then AddTime, then the type as
        // Latin-1.
        for (const char *v : {e.user, e.folder, e.code, e.name, e.address})
            q.addBindValue(QString::fromUtf8(v));
        q.addBindValue(now);
        q.addBindValue(QString::fromLatin1(e.type));
        q.exec();
        // Only rows flagged as hosted get a SimUnit entry; hostStoredUnits in the server builds
        // its in-process units from that table.
        if (e.hosted) {
            QSqlQuery h(db);
            h.prepare(QStringLiteral("INSERT OR IGNORE INTO SimUnit (EquipmentCode, EquipmentType) VALUES (?, ?)"));
            h.addBindValue(QString::fromLatin1(e.code));
            h.addBindValue(QString::fromLatin1(e.type));
            h.exec();
        }
    }
    db.commit();
}

// Returns nullopt both for an unknown name and for a failed query. super is true only when
// LoginType is exactly "10".
std::optional<ServerStore::Account> ServerStore::account(const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT UserName, UserPassWord, Email, UserPhone, UseState, LoginType"
                             " FROM UserRegister WHERE UserName = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Account a;
    a.name = q.value(0).toString();
    a.password = q.value(1).toString();
    a.email = q.value(2).toString();
    a.phone = q.value(3).toString();
    a.useState = q.value(4).toInt();
    a.super = q.value(5).toString() == QLatin1String("10");
    return a;
}

// An unknown name matches no row and changes nothing.
void ServerStore::touchLogin(const QString &name)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE UserRegister SET LoginTime = ? WHERE UserName = ?"));
    q.addBindValue(stamp(QDateTime::currentDateTime()));
    q.addBindValue(name);
    q.exec();
}

// Checks run in a fixed order and the first failure decides the code: "03" for empty or bad text,
// "01" for a taken name, "02" for an email another account already uses (case-insensitive), "00"
// when inserted, and "03" when the insert fails. An empty email never conflicts.
QString ServerStore::registerUser(const QString &name, const QString &password, const QString &email,
                                  const QString &phone, const QString &purchaseFlag, const QString &purchaseText)
{
    if (name.trimmed().isEmpty() || password.isEmpty() || badText(name) || badText(password) || badText(email)
        || badText(phone) || badText(purchaseText))
        return QStringLiteral("03");
    // The SELECT reuses q; prepare() replaces the earlier statement and its bindings.
    if (account(name))
        return QStringLiteral("01");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT 1 FROM UserRegister WHERE lower(Email) = lower(?) AND Email <> ''"));
    q.addBindValue(email);
    if (q.exec() && q.next())
        return QStringLiteral("02");
    q.prepare(QStringLiteral("INSERT INTO UserRegister (UserName, UserPassWord, Email, UserPhone, RegisterTime,"
                             " AddPurchased, PurchasedValue, LoginType) VALUES (?, ?, ?, ?, ?, ?, ?, '00')"));
    q.addBindValue(name);
    q.addBindValue(password);
    q.addBindValue(email);
    q.addBindValue(phone);
    q.addBindValue(stamp(QDateTime::currentDateTime()));
    // Only "1", after trimming, sets AddPurchased to 1; any other flag stores 0.
    q.addBindValue(purchaseFlag.trimmed() == QLatin1String("1") ? 1 : 0);
    q.addBindValue(purchaseText);
    return q.exec() ? QStringLiteral("00") : QStringLiteral("03");
}

// An unknown user gives "02" and a wrong old password "01", both before the new password is
// checked. Success needs exactly one updated row.
QString ServerStore::changePassword(const QString &name, const QString &oldPassword, const QString &newPassword)
{
    const auto a = account(name);
    if (!a)
        return QStringLiteral("02");
    if (a->password != oldPassword)
        return QStringLiteral("01");
    if (newPassword.isEmpty() || badText(newPassword))
        return QStringLiteral("02");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE UserRegister SET UserPassWord = ? WHERE UserName = ?"));
    q.addBindValue(newPassword);
    q.addBindValue(name);
    return q.exec() && q.numRowsAffected() == 1 ? QStringLiteral("00") : QStringLiteral("02");
}

QString ServerStore::changeInfo(const QString &name, const QString &email, const QString &phone,
                                const QString &purchaseFlag, const QString &purchaseText)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The email may match the caller's own account, since rows with the same UserName are
    // excluded; a clash with another account gives "01".
    q.prepare(QStringLiteral("SELECT 1 FROM UserRegister WHERE lower(Email) = lower(?) AND Email <> ''"
                             " AND UserName <> ?"));
    q.addBindValue(email);
    q.addBindValue(name);
    if (q.exec() && q.next())
        return QStringLiteral("01");
    // Nothing after this point changes the reply: "00" is returned whatever the UPDATE does.
    q.prepare(QStringLiteral("UPDATE UserRegister SET Email = ?, UserPhone = ?, AddPurchased = ?, PurchasedValue = ?"
                             " WHERE UserName = ?"));
    q.addBindValue(email);
    q.addBindValue(phone);
    q.addBindValue(purchaseFlag.trimmed() == QLatin1String("1") ? 1 : 0);
    q.addBindValue(purchaseText);
    q.addBindValue(name);
    q.exec();
    return QStringLiteral("00");
}

int ServerStore::findPassword(const QString &name, const QString &email) const
{
    // Gives 2 for a missing account, an account with no email, or an email that differs; only the
    // supplied address is trimmed before the case-insensitive compare.
    const auto a = account(name);
    if (!a || a->email.isEmpty() || a->email.compare(email.trimmed(), Qt::CaseInsensitive) != 0)
        return 2;
    // No mail leaves this server; an address in the reserved .invalid domain stands
    // for one that cannot be delivered to.
    return a->email.endsWith(QStringLiteral(".invalid"), Qt::CaseInsensitive) ? 1 : 0;
}

// true only when exactly one row matched, so an unknown name gives false.
bool ServerStore::setUseState(const QString &name, int useState)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE UserRegister SET UseState = ? WHERE UserName = ?"));
    q.addBindValue(useState);
    q.addBindValue(name);
    return q.exec() && q.numRowsAffected() == 1;
}

// The where text goes straight after the FROM clause, so it may hold WHERE and ORDER BY; callers
// pass fixed text and supply values as positional binds in order. Forward-only reading avoids
// caching the rows. A failed query returns an empty list and records the error.
QList<ServerStore::Equipment> ServerStore::equipmentQuery(const QString &where, const QVariantList &binds) const
{
    QList<Equipment> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1%2 %3").arg(QLatin1String(kEquipmentColumns), QLatin1String(kEquipmentFrom), where));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        m_error = q.lastError().text();
        qCWarning(lcSimServer) << "store:" << m_error;
        return out;
    }
    while (q.next()) {
        Equipment e;
        e.user = q.value(0).toString();
        e.folder = q.value(1).toString();
        e.code = q.value(2).toString();
        e.name = q.value(3).toString();
        e.address = q.value(4).toString();
        e.addTime = q.value(5).toString();
        e.type = q.value(6).toString();
        e.useState = q.value(7).toInt();
        out.append(e);
    }
    return out;
}

// Rows without an order entry have a NULL Position, which SQLite sorts before any number in
// ascending order; ItemId breaks ties.
QList<ServerStore::Equipment> ServerStore::equipmentOf(const QString &user) const
{
    return equipmentQuery(QStringLiteral("WHERE e.UserName = ? ORDER BY o.Position, e.ItemId"), {user});
}

// The IS NULL term is 0 for rows whose user has an account and 1 for rows whose user has none, so
// equipment of existing accounts comes first in account insertion order, with the rest after it,
// grouped by user name.
QList<ServerStore::Equipment> ServerStore::allEquipment() const
{
    return equipmentQuery(QStringLiteral("ORDER BY r.rowid IS NULL, r.rowid, e.UserName, o.Position, e.ItemId"), {});
}

QList<ServerStore::Equipment> ServerStore::allTopLevel() const
{
    // Keeps folder rows and boosters outside any folder, dropping boosters that sit inside a
    // folder; the order is the same as in allEquipment().
    return equipmentQuery(QStringLiteral("WHERE e.EquipmentCode = '' OR e.FolderClassify = ''"
                                         " ORDER BY r.rowid IS NULL, r.rowid, e.UserName, o.Position, e.ItemId"),
                          {});
}

// Rows come back in rowid order, which is the order they went into the bin. useState keeps its
// default and delTime is filled. A failed query gives an empty list without recording an error.
QList<ServerStore::Equipment> ServerStore::recycleBinOf(const QString &user) const
{
    QList<Equipment> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime,"
                             " EquipmentType, DelTime FROM RecycleUserEquipment WHERE UserName = ? ORDER BY rowid"));
    q.addBindValue(user);
    if (!q.exec())
        return out;
    while (q.next()) {
        Equipment e;
        e.user = q.value(0).toString();
        e.folder = q.value(1).toString();
        e.code = q.value(2).toString();
        e.name = q.value(3).toString();
        e.address = q.value(4).toString();
        e.addTime = q.value(5).toString();
        e.type = q.value(6).toString();
        e.delTime = q.value(7).toString();
        out.append(e);
    }
    return out;
}

std::optional<ServerStore::Equipment> ServerStore::boosterByCode(const QString &code) const
{
    // An empty code would match every folder row, so it is answered with nullopt before querying.
    // The unique index on non-empty codes leaves at most one row.
    if (code.isEmpty())
        return std::nullopt;
    const auto rows = equipmentQuery(QStringLiteral("WHERE e.EquipmentCode = ?"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<ServerStore::Equipment> ServerStore::boosterByName(const QString &user, const QString &name) const
{
    // The non-empty code condition keeps folder rows, whose name is empty, from matching.
    const auto rows = equipmentQuery(QStringLiteral("WHERE e.UserName = ? AND e.EquipmentName = ?"
                                                    " AND e.EquipmentCode <> ''"),
                                     {user, name});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool ServerStore::folderExists(const QString &user, const QString &folder) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT 1 FROM UserEquipment WHERE UserName = ? AND FolderClassify = ?"
                             " AND EquipmentCode = ''"));
    q.addBindValue(user);
    q.addBindValue(folder);
    return q.exec() && q.next();
}

// The trimmed name is what gets checked and stored, and it is echoed in the reply: "00" plus the
// name when created, "01" plus the name when the folder exists, "02" for an empty or bad name, an
// unknown user or a failed insert.
QString ServerStore::createFolder(const QString &user, const QString &folder)
{
    const QString name = folder.trimmed();
    if (name.isEmpty() || badText(name) || !account(user))
        return QStringLiteral("02");
    if (folderExists(user, name))
        return QStringLiteral("01") + name;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO UserEquipment (UserName, FolderClassify, AddTime) VALUES (?, ?, ?)"));
    q.addBindValue(user);
    q.addBindValue(name);
    q.addBindValue(stamp(QDateTime::currentDateTime()));
    return q.exec() ? QStringLiteral("00") + name : QStringLiteral("02");
}

// Codes: "04" for bad input, an unknown user, a folder with no folder row or a failed insert; "01"
// plus the current name when any user already holds the code; "02" when this user already has a
// booster with that name; "03" when added. An empty folder puts the booster at the top level.
QString ServerStore::addBooster(const QString &user, const QString &folder, const QString &code,
                                const QString &name, const QString &address, const QString &type)
{
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty() || badBoosterText(code) || badBoosterText(name)
        || badBoosterText(address) || badText(folder) || !account(user))
        return QStringLiteral("04");
    // Code and name lookups run before the insert, so the caller gets a specific code instead of a
    // unique-index failure.
    if (const auto existing = boosterByCode(code))
        return QStringLiteral("01") + existing->name;
    if (boosterByName(user, name))
        return QStringLiteral("02");
    if (!folder.isEmpty() && !folderExists(user, folder))
        return QStringLiteral("04");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO UserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName,"
                             " InstallAddress, AddTime, EquipmentType) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(user);
    q.addBindValue(folder);
    q.addBindValue(code);
    q.addBindValue(name);
    q.addBindValue(address);
    q.addBindValue(stamp(QDateTime::currentDateTime()));
    // An empty type is stored as "00", the column default.
    q.addBindValue(type.isEmpty() ? QStringLiteral("00") : type);
    return q.exec() ? QStringLiteral("03") : QStringLiteral("04");
}

// Keeping the booster's own name is allowed, because the clash test skips the row with the same
// code. The update only touches a booster this user owns; an unknown code, someone else's booster
// or a failed update gives "02".
QString ServerStore::modifyBooster(const QString &user, const QString &code, const QString &name,
                                   const QString &address)
{
    if (code.isEmpty() || name.trimmed().isEmpty() || badBoosterText(name) || badBoosterText(address))
        return QStringLiteral("02");
    const auto same = boosterByName(user, name);
    if (same && same->code != code)
        return QStringLiteral("01");
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("UPDATE UserEquipment SET EquipmentName = ?, InstallAddress = ?"
                             " WHERE UserName = ? AND EquipmentCode = ? AND EquipmentCode <> ''"));
    q.addBindValue(name);
    q.addBindValue(address);
    q.addBindValue(user);
    q.addBindValue(code);
    return q.exec() && q.numRowsAffected() == 1 ? QStringLiteral("00") : QStringLiteral("02");
}

void ServerStore::setBoosterType(const QString &code, const QString &type)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The type condition turns an unchanged type into a no-op, so no row is written. An unknown
    // code changes nothing, and errors are ignored.
    q.prepare(QStringLiteral("UPDATE UserEquipment SET EquipmentType = ? WHERE EquipmentCode = ?"
                             " AND EquipmentCode <> '' AND EquipmentType <> ?"));
    q.addBindValue(type);
    q.addBindValue(code);
    q.addBindValue(type);
    q.exec();
}

// All or nothing: the first failing action rolls back every earlier one in the list. why, when
// given, receives the reason from the failing step, the failed begin or the failed commit.
bool ServerStore::apply(const QList<StatementWhitelist::Action> &actions, QString *why)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction()) {
        if (why)
            *why = db.lastError().text();
        return false;
    }
    for (const auto &a : actions) {
        if (!applyOne(a, why)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (why)
            *why = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

// Each case only prepares its statement; the single exec at the end runs it. The COUNT checks use
// their own queries so q stays free for the statement that is run.
bool ServerStore::applyOne(const StatementWhitelist::Action &a, QString *why)
{
    using A = StatementWhitelist::Action;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    const auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A statement aimed at code '' would hit folder rows: no booster has that code.
    const bool needsCode = a.kind == A::SetFolder || a.kind == A::DeleteRecycled || a.kind == A::CopyToRecycleBin
        || a.kind == A::DeleteBooster || a.kind == A::RestoreFromRecycleBin;
    if (needsCode && a.code.isEmpty())
        return fail(QStringLiteral("empty booster code"));

    switch (a.kind) {
    case A::SetFolder:
        // A booster in a folder that has no folder row would vanish from the tree.
        if (!a.folder.isEmpty() && !folderExists(a.user, a.folder))
            return fail(QStringLiteral("no folder \"%1\"").arg(a.folder));
        q.prepare(QStringLiteral("UPDATE UserEquipment SET FolderClassify = ? WHERE UserName = ? AND EquipmentCode = ?"));
        q.addBindValue(a.folder);
        q.addBindValue(a.user);
        q.addBindValue(a.code);
        break;
    // The count only looks at boosters; the folder row itself has an empty code and is what gets
    // deleted.
    case A::DeleteFolder: {
        // Only an empty folder goes: its boosters would otherwise be lost without
        // passing through the recycle bin.
        if (a.folder.isEmpty())
            return fail(QStringLiteral("empty folder name"));
        QSqlQuery c(QSqlDatabase::database(m_connection));
        c.prepare(QStringLiteral("SELECT COUNT(*) FROM UserEquipment WHERE UserName = ? AND FolderClassify = ?"
                                 " AND EquipmentCode <> ''"));
        c.addBindValue(a.user);
        c.addBindValue(a.folder);
        if (!c.exec() || !c.next())
            return fail(c.lastError().text());
        if (c.value(0).toInt() > 0)
            return fail(QStringLiteral("folder \"%1\" is not empty").arg(a.folder));
        q.prepare(QStringLiteral("DELETE FROM UserEquipment WHERE UserName = ? AND FolderClassify = ? AND EquipmentCode = ''"));
        q.addBindValue(a.user);
        q.addBindValue(a.folder);
        break;
    }
    case A::DeleteRecycled:
        q.prepare(QStringLiteral("DELETE FROM RecycleUserEquipment WHERE UserName = ? AND EquipmentCode = ?"));
        q.addBindValue(a.user);
        q.addBindValue(a.code);
        break;
    // Copies without deleting: the live row stays until a DeleteBooster action removes it. The bin
    // row takes a.now as its DelTime. A code this user does not hold copies nothing, and that
    // still counts as success.
    case A::CopyToRecycleBin:
        q.prepare(QStringLiteral("INSERT INTO RecycleUserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName,"
                                 " InstallAddress, AddTime, DelTime, EquipmentType) SELECT UserName, FolderClassify,"
                                 " EquipmentCode, EquipmentName, InstallAddress, AddTime, ?, EquipmentType"
                                 " FROM UserEquipment WHERE UserName = ? AND EquipmentCode = ?"));
        q.addBindValue(a.now);
        q.addBindValue(a.user);
        q.addBindValue(a.code);
        break;
    // The delete trigger removes the matching EquipmentOrder row, so an order entry never outlives
    // its item.
    case A::DeleteBooster:
        q.prepare(QStringLiteral("DELETE FROM UserEquipment WHERE UserName = ? AND EquipmentCode = ?"));
        q.addBindValue(a.user);
        q.addBindValue(a.code);
        break;
    case A::RestoreFromRecycleBin: {
        // The rules of registration hold for a booster coming back: its unit may have
        // been registered again meanwhile, or its name given to another booster.
        QSqlQuery c(QSqlDatabase::database(m_connection));
        // Counts live rows that share the binned code with any user, or share its name with one of
        // this user's boosters. Any match fails the whole action, so the insert cannot trip the
        // unique indexes.
        c.prepare(QStringLiteral("SELECT COUNT(*) FROM RecycleUserEquipment b JOIN UserEquipment e"
                                 " ON e.EquipmentCode = b.EquipmentCode OR (e.UserName = b.UserName"
                                 " AND e.EquipmentName = b.EquipmentName AND e.EquipmentCode <> '')"
                                 " WHERE b.UserName = ? AND b.EquipmentCode = ?"));
        c.addBindValue(a.user);
        c.addBindValue(a.code);
        if (!c.exec() || !c.next())
            return fail(c.lastError().text());
        if (c.value(0).toInt() > 0)
            return fail(QStringLiteral("booster %1 is registered again or its name is in use").arg(a.code));
        // Back into its folder when that still exists, else to the top level.
        q.prepare(QStringLiteral(
            "INSERT INTO UserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress,"
            " AddTime, EquipmentType) SELECT b.UserName,"
            " CASE WHEN EXISTS (SELECT 1 FROM UserEquipment f WHERE f.UserName = b.UserName"
            " AND f.FolderClassify = b.FolderClassify AND f.EquipmentCode = '') THEN b.FolderClassify ELSE '' END,"
            " b.EquipmentCode, b.EquipmentName, b.InstallAddress, b.AddTime, b.EquipmentType"
            " FROM RecycleUserEquipment b WHERE b.UserName = ? AND b.EquipmentCode = ?"));
        q.addBindValue(a.user);
        q.addBindValue(a.code);
        break;
    }
    case A::DeleteUserRecycleBin:
        q.prepare(QStringLiteral("DELETE FROM RecycleUserEquipment WHERE UserName = ?"));
        q.addBindValue(a.user);
        break;
    // Removes both folders and boosters of the user, and the trigger drops their order entries.
    case A::DeleteUserEquipment:
        q.prepare(QStringLiteral("DELETE FROM UserEquipment WHERE UserName = ?"));
        q.addBindValue(a.user);
        break;
    case A::DeleteUserRegister:
        q.prepare(QStringLiteral("DELETE FROM UserRegister WHERE UserName = ?"));
        q.addBindValue(a.user);
        break;
    }
    if (!q.exec())
        return fail(q.lastError().text());
    return true;
}

// Binds the user and then the two names in order. The inner join counts only rows that have an
// order entry, and exactly two must match: a name shared with nothing, or the same folder given
// twice, leaves a different count and fails.
bool ServerStore::swapOrder(const StatementWhitelist::Move &move, QString *why)
{
    using M = StatementWhitelist::Move;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    QString where;
    switch (move.kind) {
    case M::TwoBoosters:
        where = QStringLiteral("(e.EquipmentCode <> '' AND e.EquipmentName = ?) OR (e.EquipmentCode <> '' AND e.EquipmentName = ?)");
        break;
    case M::BoosterAndFolder:
        where = QStringLiteral("(e.EquipmentCode <> '' AND e.EquipmentName = ?) OR (e.EquipmentCode = '' AND e.FolderClassify = ?)");
        break;
    case M::TwoFolders:
        where = QStringLiteral("(e.EquipmentCode = '' AND e.FolderClassify = ?) OR (e.EquipmentCode = '' AND e.FolderClassify = ?)");
        break;
    }
    q.prepare(QStringLiteral("SELECT e.ItemId, o.Position FROM UserEquipment e JOIN EquipmentOrder o ON o.ItemId = e.ItemId"
                             " WHERE e.UserName = ? AND (%1)").arg(where));
    q.addBindValue(move.user);
    q.addBindValue(move.first);
    q.addBindValue(move.second);
    if (!q.exec()) {
        if (why)
            *why = q.lastError().text();
        return false;
    }
    QList<QPair<qint64, qint64>> items;
    while (q.next())
        items.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    // The error reports the count that was found, for example 1 when one of the two names matched
    // nothing.
    if (items.size() != 2) {
        if (why)
            *why = QStringLiteral("the condition names %1 entries, not two").arg(items.size());
        return false;
    }
    // Both updates run in one transaction so a failure cannot leave two items with the same
    // position. Item A at position 3 and item B at position 7 end with A at 7 and B at 3.
    db.transaction();
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE EquipmentOrder SET Position = ? WHERE ItemId = ?"));
    u.bindValue(0, items[1].second);
    u.bindValue(1, items[0].first);
    bool ok = u.exec();
    u.bindValue(0, items[0].second);
    u.bindValue(1, items[1].first);
    ok = ok && u.exec();
    if (!ok) {
        db.rollback();
        if (why)
            *why = u.lastError().text();
        return false;
    }
    db.commit();
    return true;
}

// Writes one reading outside any transaction; a failure is only logged, and the caller is not
// told.
void ServerStore::addReading(const QString &code, const QString &type, const QDateTime &time, const QString &body,
                             ReadingKind kind)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO Readings (EquipmentCode, EquipmentType, ReadTime, Body, Kind) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(code);
    q.addBindValue(type);
    q.addBindValue(stamp(time));
    q.addBindValue(body);
    q.addBindValue(int(kind));
    if (!q.exec())
        qCWarning(lcSimServer) << "store: reading not kept:" << q.lastError().text();
}

// All readings of one batch go in one transaction, so a failed row rolls back the whole batch and
// logs it. The type is taken from each reading, so one batch may mix types.
void ServerStore::addReadings(const QString &code, const QList<Reading> &readings)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Readings (EquipmentCode, EquipmentType, ReadTime, Body, Kind) VALUES (?, ?, ?, ?, ?)"));
    for (const Reading &r : readings) {
        q.addBindValue(code);
        q.addBindValue(r.type);
        q.addBindValue(stamp(r.time));
        q.addBindValue(r.body);
        q.addBindValue(r.kind);
        if (!q.exec()) {
            qCWarning(lcSimServer) << "store: readings not kept:" << q.lastError().text();
            db.rollback();
            return;
        }
    }
    db.commit();
}

QList<ServerStore::Reading> ServerStore::readings(const QString &code, const QDateTime &from, const QDateTime &to,
                                                  int limit) const
{
    QList<Reading> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    // The inner query takes the newest rows within the bounds, both ends included, and the outer
    // one puts them back in time order. With 60000 rows in range and a limit of 50000, the oldest
    // 10000 are left out. Id orders readings that share a second. In SQLite a negative LIMIT means
    // no limit.
    q.prepare(QStringLiteral("SELECT ReadTime, EquipmentType, Body, Kind FROM (SELECT Id, ReadTime, EquipmentType, Body, Kind"
                             " FROM Readings WHERE EquipmentCode = ? AND ReadTime >= ? AND ReadTime <= ?"
                             " ORDER BY ReadTime DESC, Id DESC LIMIT ?) ORDER BY ReadTime, Id"));
    q.addBindValue(code);
    q.addBindValue(stamp(from));
    q.addBindValue(stamp(to));
    q.addBindValue(limit);
    if (!q.exec())
        return out;
    while (q.next()) {
        Reading r;
        // Parses with the same format stamp() writes, so times round-trip at one-second
        // resolution.
        r.time = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.type = q.value(1).toString();
        r.body = q.value(2).toString();
        r.kind = q.value(3).toInt();
        out.append(r);
    }
    return out;
}

std::optional<ServerStore::Reading> ServerStore::lastReadingBefore(const QString &code, const QDateTime &time) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The bound is strictly earlier than the given time, and only Kind 0 rows qualify.
    q.prepare(QStringLiteral("SELECT ReadTime, EquipmentType, Body, Kind FROM Readings WHERE EquipmentCode = ?"
                             " AND ReadTime < ? AND Kind = 0 ORDER BY ReadTime DESC, Id DESC LIMIT 1"));
    q.addBindValue(code);
    q.addBindValue(stamp(time));
    if (!q.exec() || !q.next())
        return std::nullopt;
    Reading r;
    r.time = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.type = q.value(1).toString();
    r.body = q.value(2).toString();
    r.kind = q.value(3).toInt();
    return r;
}

int ServerStore::readingCount(const QString &code) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Readings WHERE EquipmentCode = ?"));
    q.addBindValue(code);
    // A failed query also gives 0.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

void ServerStore::pruneReadings(const QDateTime &before)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Text comparison works because stamp() writes sortable fixed-width times. The result is not
    // checked.
    q.prepare(QStringLiteral("DELETE FROM Readings WHERE ReadTime < ?"));
    q.addBindValue(stamp(before));
    q.exec();
}

QList<QPair<QString, QString>> ServerStore::hostedUnits() const
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Rows come in insertion order; a failed query gives an empty list.
    if (!q.exec(QStringLiteral("SELECT EquipmentCode, EquipmentType FROM SimUnit ORDER BY rowid")))
        return out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void ServerStore::addHostedUnit(const QString &code, const QString &type)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // REPLACE lets a code that is already listed take the new type instead of failing on the
    // primary key.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO SimUnit (EquipmentCode, EquipmentType) VALUES (?, ?)"));
    q.addBindValue(code);
    q.addBindValue(type);
    q.exec();
}
