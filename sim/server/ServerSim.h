#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Catalogue;
class CommandProcessor;
class InProcessUnitLink;
class QTcpServer;
class QTcpSocket;
class QTimer;
class ServerSession;
class ServerStore;
class UnitBackend;
class UnitHub;

struct ServerSimOptions
{
    QString databasePath = QStringLiteral("orvane-server.db"); // ":memory:" for a throw-away store
    QString cataloguePath;        // a SQLite LocalData.mdb; none: nothing is polled
    QByteArray codePage = "windows-1252";
    int packetLimit = 500;        // the frame limit the line-state reports give the clients
    int pollIntervalMs = 60000;   // 0: units are polled only when they come on line
    int lineStateIntervalMs = 30000; // 0: line states only on changes and on request
    int requestTimeoutMs = 10000;
    qsizetype maxPendingBytes = 1024 * 1024; // per session, without a complete frame
    int historyLimit = 50000;     // records per history reply (a month at one a minute fits)
    int historyChunk = 4000;      // records per frame of a history reply
    int keepReadingsDays = 40;
    // Makes the in-process unit for a hosted booster (catalogue: null when none was
    // read). Empty: the unit simulator's engine when it is built in and a catalogue
    // was read, else the server's zero unit.
    std::function<std::unique_ptr<UnitBackend>(const QString &code, const QString &type, const Catalogue *catalogue)>
        unitFactory;
};

// The simulated monitoring server: one TCP port for clients and for units (a unit's
// first bytes are a device frame, a client's are text), a SQLite store, in-process
// units, line-state pushes and readings kept for the history commands.
class ServerSim : public QObject
{
    Q_OBJECT
public:
    explicit ServerSim(const ServerSimOptions &options = {}, QObject *parent = nullptr);
    ~ServerSim() override;

    // Opens the store and reads the catalogue; start() does it when needed.
    bool open();
    // Listens; port 0 picks a free one (see port()).
    bool start(quint16 port = 5212, const QHostAddress &address = QHostAddress::Any);
    quint16 port() const;
    QString errorString() const { return m_error; }

    ServerStore &store() { return *m_store; }
    UnitHub &units() { return *m_hub; }
    CommandProcessor &commands() { return *m_commands; }
    bool hasCatalogue() const { return m_catalogueLoaded; }
    const Catalogue *catalogue() const { return m_catalogueLoaded ? m_catalogue.get() : nullptr; }
    // The in-process unit the server makes for a booster (see unitFactory).
    std::unique_ptr<UnitBackend> makeUnit(const QString &code, const QString &type) const;

    // Demo accounts and boosters (see README.md).
    bool seedDemo();
    // Hosts an in-process unit for every booster the store lists in SimUnit.
    int hostStoredUnits();
    // Hosts one unit; it is identified and comes on line through the event loop.
    InProcessUnitLink *hostUnit(std::unique_ptr<UnitBackend> backend, const QString &address = QStringLiteral("127.0.0.1"),
                                quint16 port = 0);

    QList<ServerSession *> sessions() const { return m_sessions; }
    // Sends every logged-in session the line state of all the boosters it sees.
    void pushLineStates();

signals:
    void sessionOpened(ServerSession *session);
    void sessionClosed(ServerSession *session);

private:
    void acceptConnections();
    void classify(QTcpSocket *socket);
    void addSession(QTcpSocket *socket);
    void unitChanged(const QString &code, const QString &type, bool online);
    void relayReport(const QString &code, const QString &wireHex, const QString &address, quint16 port);

    ServerSimOptions m_options;
    std::unique_ptr<ServerStore> m_store;
    std::unique_ptr<Catalogue> m_catalogue;
    bool m_catalogueLoaded = false;
    bool m_open = false;
    UnitHub *m_hub;
    CommandProcessor *m_commands;
    QTcpServer *m_server;
    QTimer *m_lineStateTimer;
    QTimer *m_pruneTimer;
    QList<ServerSession *> m_sessions;
    QString m_error;
    quint16 m_nextHostedPort = 6001;
};
