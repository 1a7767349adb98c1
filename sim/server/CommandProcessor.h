#pragma once

#include <algorithm>

#include <QObject>
#include <QString>

class ServerSession;
class ServerStore;
class UnitHub;
struct ServerCut;

// Answers every command of the client's send table for one session at a time:
// logins, lists, folders, boosters, accounts, history, device traffic (through the
// unit hub) and the command-05/06 statements (through the whitelist).
class CommandProcessor : public QObject
{
    Q_OBJECT
public:
    CommandProcessor(ServerStore &store, UnitHub &hub, QObject *parent = nullptr);

    void handle(ServerSession *session, const ServerCut &cut);

    void setHistoryLimit(int records) { m_historyLimit = records; }
    // Records per frame of a history reply; a longer reply goes out in several frames.
    void setHistoryChunk(int records) { m_historyChunk = std::max(records, 1); }

    // The command-12 payload naming every booster the session sees.
    QString lineStateFor(const ServerSession &session) const;
    // One line-state item: code@TT&01, (or &00,).
    static QString lineItem(const QString &code, const QString &type, bool online);

signals:
    void statementRefused(const QString &user, const QString &statement, const QString &why);
    void userSuspended(const QString &user, bool suspended);

private:
    void login(ServerSession *s, const QString &code, const QString &payload);
    void followUp(ServerSession *s, const QString &payload);
    void deviceTraffic(ServerSession *s, const QString &payload);
    void suspend(ServerSession *s, const QString &payload);
    void findPassword(ServerSession *s, const QString &payload);
    void statements(ServerSession *s, const QString &payload);
    void move(ServerSession *s, const QString &payload);
    void createFolder(ServerSession *s, const QString &payload);
    void addBooster(ServerSession *s, const QString &payload);
    void modifyBooster(ServerSession *s, const QString &payload);
    void modifyPassword(ServerSession *s, const QString &payload);
    void modifyInfo(ServerSession *s, const QString &payload);
    void recycleBin(ServerSession *s, const QString &payload);
    void registerUser(ServerSession *s, const QString &payload);
    void userList(ServerSession *s, const QString &payload);
    void allLists(ServerSession *s, const QString &payload);
    void history(ServerSession *s, const QString &payload, bool alerts);
    void refuse(ServerSession *s, const QString &what);

    QString typeOf(const QString &code, const QString &stored) const;

    ServerStore &m_store;
    UnitHub &m_hub;
    int m_historyLimit = 50000;
    int m_historyChunk = 4000;
};
