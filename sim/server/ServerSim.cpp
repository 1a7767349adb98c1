/*
 * Ties the simulated server together. open loads the store and optional catalogue once, and start
 * listens. Each accepted socket is classified by its first non-blank byte, becoming either a unit
 * link on the hub or a client session whose frames go to the command processor. Hub events for
 * units going online, offline or reporting are sent to every session that may act for the
 * booster's user. Timers push periodic line states and prune old readings. Hosted units are
 * in-process backends attached through the same hub.
 */
#include "ServerSim.h"

#include "ServerCatalogueFile.h"
#include "CommandProcessor.h"
#include "InProcessUnitLink.h"
#include "ServerSession.h"
#include "ServerStore.h"
#include "SimServerLog.h"
#include "TcpUnitLink.h"
#include "UnitHub.h"
#include "ZeroUnitBackend.h"
#ifdef ORVANE_HAVE_SIM_UNIT
#include "UnitEngineBackend.h"
#endif

#include "protocol/catalogue.h"
#include "protocol/deviceframe.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ServerSim::ServerSim(const ServerSimOptions &options, QObject *parent)
    : QObject(parent),
      m_options(options),
      m_store(std::make_unique<ServerStore>()),
      m_catalogue(std::make_unique<Catalogue>()),
      m_hub(new UnitHub(*m_store, this)),
      m_commands(new CommandProcessor(*m_store, *m_hub, this)),
      m_server(new QTcpServer(this)),
      m_lineStateTimer(new QTimer(this)),
      m_pruneTimer(new QTimer(this))
{
    // Options reach the hub and command processor before any link or session exists.
    m_hub->setPacketLimit(options.packetLimit);
    m_hub->setRequestTimeout(options.requestTimeoutMs);
    m_hub->setPollInterval(options.pollIntervalMs);
    m_commands->setHistoryLimit(options.historyLimit);
    m_commands->setHistoryChunk(options.historyChunk);
    connect(m_server, &QTcpServer::newConnection, this, &ServerSim::acceptConnections);
    connect(m_hub, &UnitHub::unitOnline, this,
            [this](const QString &code, const QString &type) { unitChanged(code, type, true); });
    connect(m_hub, &UnitHub::unitOffline, this,
            [this](const QString &code, const QString &type) { unitChanged(code, type, false); });
    connect(m_hub, &UnitHub::reportReceived, this, &ServerSim::relayReport);
    connect(m_lineStateTimer, &QTimer::timeout, this, &ServerSim::pushLineStates);
    // Keeps only the last keepReadingsDays of readings; the timer is started by open.
    connect(m_pruneTimer, &QTimer::timeout, this, [this] {
        m_store->pruneReadings(QDateTime::currentDateTime().addDays(-m_options.keepReadingsDays));
    });
}

ServerSim::~ServerSim()
{
    // Stops accepting before anything is torn down.
    m_server->close();
    // With their connections to this gone, sessions closing during teardown no longer edit
    // m_sessions or emit sessionClosed.
    for (ServerSession *s : std::as_const(m_sessions))
        s->disconnect(this);
    // Links and sessions go before the store they write to.
    delete m_commands;
    delete m_hub;
    qDeleteAll(m_sessions);
}

bool ServerSim::open()
{
    // Repeated calls from start, seedDemo and hostStoredUnits do the work only once.
    if (m_open)
        return true;
    if (!m_store->open(m_options.databasePath)) {
        m_error = QStringLiteral("cannot open the store %1: %2").arg(m_options.databasePath, m_store->lastError());
        return false;
    }
    if (!m_options.cataloguePath.isEmpty()) {
        // The file is needed only while loading and is closed when this scope ends.
        ServerCatalogueFile file(m_options.cataloguePath);
        try {
            // An unopened file is raised as the same exception as a bad table, so both cases share
            // the warning below.
            if (!file.isOpen())
                throw CatalogueError(QStringLiteral("file"), 0, file.error());
            m_catalogue->LoadLocalParameterList(file);
            m_catalogueLoaded = true;
            // The hub gets a catalogue only on success; without one, units are not polled.
            m_hub->setCatalogue(m_catalogue.get());
        } catch (const CatalogueError &e) {
            qCWarning(lcSimServer).noquote() << "no catalogue from" << m_options.cataloguePath << "(" << e.table()
                                             << e.row() << e.reason() << "): units are not polled";
        }
    }
    if (m_options.keepReadingsDays > 0) {
        // Prunes once now, then hourly.
        m_store->pruneReadings(QDateTime::currentDateTime().addDays(-m_options.keepReadingsDays));
        m_pruneTimer->start(3600 * 1000);
    }
    m_open = true;
    return true;
}

bool ServerSim::start(quint16 port, const QHostAddress &address)
{
    if (!open())
        return false;
    if (!m_server->listen(address, port)) {
        m_error = m_server->errorString();
        return false;
    }
    // An interval of 0 or less turns off the periodic line-state push.
    if (m_options.lineStateIntervalMs > 0)
        m_lineStateTimer->start(m_options.lineStateIntervalMs);
    qCInfo(lcSimServer) << "listening on port" << m_server->serverPort();
    return true;
}

quint16 ServerSim::port() const
{
    return m_server->serverPort();
}

bool ServerSim::seedDemo()
{
    if (!open())
        return false;
    m_store->seedDemo();
    return true;
}

int ServerSim::hostStoredUnits()
{
    if (!open())
        return 0;
    int n = 0;
    // Each stored hosted unit gets a backend and an in-process link; the count is returned.
    for (const auto &[code, type] : m_store->hostedUnits()) {
        hostUnit(makeUnit(code, type));
        ++n;
    }
    return n;
}

std::unique_ptr<UnitBackend> ServerSim::makeUnit(const QString &code, const QString &type) const
{
    std::unique_ptr<UnitBackend> backend;
    // The factory from the options is tried first, then the engine backend when it is built in and
    // a catalogue is loaded, then ZeroUnitBackend. The type is read as hex; for example, "1A"
    // gives 26.
    if (m_options.unitFactory)
        backend = m_options.unitFactory(code, type, catalogue());
#ifdef ORVANE_HAVE_SIM_UNIT
    if (!backend && catalogue())
        backend = std::make_unique<UnitEngineBackend>(int(type.toUInt(nullptr, 16)), code, *catalogue());
#endif
    if (!backend)
        backend = std::make_unique<ZeroUnitBackend>(code, quint8(type.toUInt(nullptr, 16)));
    return backend;
}

InProcessUnitLink *ServerSim::hostUnit(std::unique_ptr<UnitBackend> backend, const QString &address, quint16 port)
{
    // A port of 0 takes m_nextHostedPort, which then advances, so each hosted link has a distinct
    // port.
    auto *link = new InProcessUnitLink(std::move(backend), address, port ? port : m_nextHostedPort++);
    m_hub->attach(link, true);
    return link;
}

void ServerSim::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The server owns the socket until classify hands it to a session or unit link.
        socket->setParent(this);
        // Until its first bytes tell what it is, a connection is neither.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { classify(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ServerSim::classify(QTcpSocket *socket)
{
    // peek leaves the bytes in the socket, so the new owner still reads the frame from its start.
    const QByteArray head = socket->peek(256);
    qsizetype i = 0;
    // Bytes of 0x20 and below count as blanks.
    while (i < head.size() && quint8(head.at(i)) <= 0x20)
        ++i;
    if (i == head.size()) {
        // Only blanks so far: drop them so they cannot pile up, and wait.
        socket->read(i);
        return;
    }
    // Both the classify hookup and the deleteLater hookup are removed, so only the new owner now
    // governs the socket.
    socket->disconnect(this);
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A leading frame flag marks a unit; anything else is a client.
    if (quint8(head.at(i)) == kFrameFlag) {
        qCInfo(lcSimServer) << "a unit connected from" << socket->peerAddress().toString() << socket->peerPort();
        m_hub->attach(new TcpUnitLink(socket), false);
    } else {
        addSession(socket);
    }
}

void ServerSim::addSession(QTcpSocket *socket)
{
    auto *session = new ServerSession(socket, m_options.codePage, m_options.maxPendingBytes, this);
    m_sessions.append(session);
    // Frames go straight to the command processor, which answers through the session passed with
    // each frame.
    connect(session, &ServerSession::frameReceived, m_commands, &CommandProcessor::handle);
    connect(session, &ServerSession::closed, this, [this](ServerSession *s) {
        m_sessions.removeAll(s);
        emit sessionClosed(s);
        // deleteLater is used because closed can be emitted from inside the session's own slots.
        s->deleteLater();
    });
    emit sessionOpened(session);
}

void ServerSim::pushLineStates()
{
    // Each logged-in session gets the line states it is allowed to see.
    for (ServerSession *s : std::as_const(m_sessions))
        if (s->isLoggedIn())
            s->sendFrame(QStringLiteral("12"), m_commands->lineStateFor(*s));
}

void ServerSim::unitChanged(const QString &code, const QString &type, bool online)
{
    const auto booster = m_store->boosterByCode(code);
    // Codes with no stored booster are ignored.
    if (!booster)
        return;
    // When the hub reports no type, the stored type is used. The item is followed by #<packet
    // limit>, for example code@TT&01,#<limit>.
    const QString payload = CommandProcessor::lineItem(code, type.isEmpty() ? booster->type : type, online)
        + QLatin1Char('#') + QString::number(m_hub->packetLimit());
    for (ServerSession *s : std::as_const(m_sessions))
        if (s->mayActFor(booster->user))
            s->sendFrame(QStringLiteral("12"), payload);
}

void ServerSim::relayReport(const QString &code, const QString &wireHex, const QString &address, quint16 port)
{
    const auto booster = m_store->boosterByCode(code);
    if (!booster)
        return;
    // The payload has the shape code@address&port^hex#name.
    const QString payload = code + QLatin1Char('@') + address + QLatin1Char('&') + QString::number(port)
        + QLatin1Char('^') + wireHex + QLatin1Char('#') + booster->name;
    for (ServerSession *s : std::as_const(m_sessions))
        if (s->mayActFor(booster->user))
            s->sendFrame(QStringLiteral("01"), payload);
}
