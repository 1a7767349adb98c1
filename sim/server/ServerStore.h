#pragma once

#include "StatementWhitelist.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The server's SQLite store: accounts (UserRegister), boosters and folders
// (UserEquipment), the recycle bin (RecycleUserEquipment) with the columns the
// client's statements name, and the server's own tables: EquipmentOrder (the order
// of tree entries, kept by triggers), Readings (stored unit replies) and SimUnit
// (units hosted in-process at start). Every value is bound as a parameter.
class ServerStore
{
public:
    ServerStore();
    ~ServerStore();
    ServerStore(const ServerStore &) = delete;
    ServerStore &operator=(const ServerStore &) = delete;

    // Opens (creating on first use) the database file; ":memory:" keeps it in memory.
    bool open(const QString &path);
    QString lastError() const { return m_error; }

    // Demo accounts, folders and boosters; rows that exist already are left alone.
    void seedDemo();

    // --- accounts
    struct Account
    {
        QString name;
        QString password;
        QString email;
        QString phone;
        int useState = 0;
        bool super = false;
    };
    std::optional<Account> account(const QString &name) const;
    void touchLogin(const QString &name);
    // Replies of commands 0E, 0B and 0C.
    QString registerUser(const QString &name, const QString &password, const QString &email,
                         const QString &phone, const QString &purchaseFlag, const QString &purchaseText);
    QString changePassword(const QString &name, const QString &oldPassword, const QString &newPassword);
    QString changeInfo(const QString &name, const QString &email, const QString &phone,
                       const QString &purchaseFlag, const QString &purchaseText);
    // Status of the password recovery: 0 sent, 1 sending failed, 2 wrong user or e-mail.
    int findPassword(const QString &name, const QString &email) const;
    bool setUseState(const QString &name, int useState);

    // --- boosters and folders
    struct Equipment
    {
        QString user;
        QString folder;
        QString code; // empty in a folder row
        QString name;
        QString address;
        QString addTime;
        QString type;
        int useState = 0;
        QString delTime; // recycle-bin rows only
        bool isFolder() const { return code.isEmpty(); }
    };
    // Rows of one user, or of everyone, in tree order.
    QList<Equipment> equipmentOf(const QString &user) const;
    QList<Equipment> allEquipment() const;
    // Top-level entries of every user (folders and boosters outside folders), with
    // the user's UseState; users in registration order.
    QList<Equipment> allTopLevel() const;
    QList<Equipment> recycleBinOf(const QString &user) const;
    std::optional<Equipment> boosterByCode(const QString &code) const;
    std::optional<Equipment> boosterByName(const QString &user, const QString &name) const;

    // Replies of commands 07, 08 and 0A.
    QString createFolder(const QString &user, const QString &folder);
    QString addBooster(const QString &user, const QString &folder, const QString &code,
                       const QString &name, const QString &address, const QString &type);
    QString modifyBooster(const QString &user, const QString &code, const QString &name,
                          const QString &address);
    void setBoosterType(const QString &code, const QString &type);

    // Runs the matched statements of one command-05 frame as one transaction; false
    // (nothing changed, why set) when any of them cannot be carried out soundly.
    bool apply(const QList<StatementWhitelist::Action> &actions, QString *why);
    // Swaps the order of the two entries a command-06 condition names.
    bool swapOrder(const StatementWhitelist::Move &move, QString *why);

    // --- readings
    enum ReadingKind { Poll = 0, AlarmReport = 1, OtherReport = 2 };
    struct Reading
    {
        QDateTime time;
        QString type;
        QString body; // data objects as hex text
        int kind = Poll;
    };
    void addReading(const QString &code, const QString &type, const QDateTime &time, const QString &body,
                    ReadingKind kind);
    // Many readings of one unit in one transaction (time, type, body and kind of each).
    void addReadings(const QString &code, const QList<Reading> &readings);
    // Readings in [from, to], oldest first; at most limit, the latest ones.
    QList<Reading> readings(const QString &code, const QDateTime &from, const QDateTime &to, int limit) const;
    std::optional<Reading> lastReadingBefore(const QString &code, const QDateTime &time) const;
    int readingCount(const QString &code) const;
    void pruneReadings(const QDateTime &before);

    // --- units hosted in-process: (code, type)
    QList<QPair<QString, QString>> hostedUnits() const;
    void addHostedUnit(const QString &code, const QString &type);

    static QString stamp(const QDateTime &time); // "yyyy-MM-dd HH:mm:ss"

private:
    bool exec(const QString &sql);
    bool applyOne(const StatementWhitelist::Action &a, QString *why);
    bool folderExists(const QString &user, const QString &folder) const;
    QList<Equipment> equipmentQuery(const QString &where, const QVariantList &binds) const;

    QString m_connection;
    mutable QString m_error;
};
