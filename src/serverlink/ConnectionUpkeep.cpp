/*
 * Keeps a logged-in session alive and repairs it after a loss, driven by ServerLink's socket
 * signals, ServerConnection's opening and established signals, and the server's code 0x16 reply to
 * a re-login. A disconnect or error that the program did not cause, in remote mode on a connection
 * that had stood, starts an outage in ServerDisconnect, which arms timTryConnect. Each tick of
 * that timer counts a hung attempt as failed, raises the attempt tag, marks the boosters off line
 * once and reopens the socket. On connect the period stops and m_reloginWait waits for the 0x16
 * reply, which either refuses or restores the session. endOutage resets the outage state that all
 * these paths share.
 */
#include "serverlink/ConnectionUpkeep.h"

#include "core/NetD.h"
#include "platform/Waits.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUpkeep, "orvane.serverlink.upkeep")

namespace {
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kRed = 255;
const char *const kTag = "tag";
} // namespace

ConnectionUpkeep::ConnectionUpkeep(ServerConnection *connection, QTimer *tryConnect, QTimer *keepConnect,
                                   QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_link(connection->link())
    , timTryConnect(tryConnect)
    , timKeepConnect(keepConnect)
    , m_reloginWait(new QTimer(this))
{
    m_reloginWait->setSingleShot(true);
    connect(m_reloginWait, &QTimer::timeout, this, &ConnectionUpkeep::reloginUnanswered);
    timTryConnect->setSingleShot(true);
    timTryConnect->setInterval(Waits::scaled(TryConnectMs));
    timKeepConnect->setInterval(Waits::scaled(KeepConnectMs));
    // The attempt tag lives as a property on timTryConnect and starts at 0 for each outage.
    setAttemptTag(0);

    connect(timTryConnect, &QTimer::timeout, this, &ConnectionUpkeep::timTryConnectTimer);
    connect(timKeepConnect, &QTimer::timeout, this, &ConnectionUpkeep::timKeepConnectTimer);
    connect(m_link, &ServerLink::disconnected, this, &ConnectionUpkeep::ClientSocketDisconnect);
    connect(m_link, &ServerLink::errorOccurred, this, &ConnectionUpkeep::ClientSocketError);
    connect(m_link, &ServerLink::connected, this, &ConnectionUpkeep::ClientSocketConnect);
    // A new login, registration or recovery takes the connection over.
    connect(m_connection, &ServerConnection::opening, this, [this] { endOutage(State::Idle); });
    connect(m_connection, &ServerConnection::established, this, &ConnectionUpkeep::sessionOpened);
    // Code 0x16 carries the server's answer to the re-login; it also stops the reply wait.
    m_link->registerHandler(0x16, [this](const QString &p) { ServerCdsAgainConnectServer(p); });
}

int ConnectionUpkeep::attemptTag() const
{
    return timTryConnect->property(kTag).toInt();
}

void ConnectionUpkeep::setAttemptTag(int tag)
{
    timTryConnect->setProperty(kTag, tag);
}

void ConnectionUpkeep::setState(State s)
{
    m_state = s;
    emit stateChanged();
}

void ConnectionUpkeep::log(const QString &text, quint32 colour) const
{
    if (m_log)
        m_log(text, colour);
}

void ConnectionUpkeep::sessionOpened()
{
    endOutage(State::Connected);
}

void ConnectionUpkeep::endOutage(State next)
{
    timTryConnect->stop();
    m_reloginWait->stop();
    setAttemptTag(0);
    m_failed = 0;
    m_attemptInFlight = false;
    m_lostAt = {};
    m_markedOffline = false;
    setState(next);
}

void ConnectionUpkeep::ClientSocketDisconnect()
{
    // Our own close (a new connect, a local login) is no loss.
    if (m_link->closingOnRequest())
        return;
    // close() raises the closing flag during its abort, so any disconnect or error it signals
    // returns at the check above instead of counting twice.
    m_link->close();
    // Only a connection that had stood (tag 1) in remote mode is a loss; otherwise the socket is
    // just closed and nothing is retried.
    if (netD().RemoteMode && m_connection->socketTag() == 1)
        ServerDisconnect();
}

void ConnectionUpkeep::ClientSocketError(QAbstractSocket::SocketError error)
{
    // Never shown: every error becomes a reconnect cycle.
    qCDebug(lcUpkeep) << "socket error suppressed:" << error;
    ClientSocketDisconnect();
}

void ConnectionUpkeep::ServerDisconnect()
{
    m_reloginWait->stop();
    // Outside an outage a new one begins; inside one, only an attempt in flight is counted as
    // failed, and a repeated disconnect merely restarts the period.
    if (m_state != State::Reconnecting && m_state != State::Refused) {
        // A session that stood is lost: a new outage begins.
        setAttemptTag(0);
        m_failed = 0;
        m_attemptInFlight = false;
        m_lostAt = QDateTime::currentDateTime();
        m_markedOffline = false;
        log(QStringLiteral("Server connection lost at ") + m_lostAt.toString(QStringLiteral("hh:mm:ss"))
                + QStringLiteral(", reconnecting"),
            kRed);
        setState(State::Reconnecting);
    } else if (m_attemptInFlight) {
        // The attempt failed; the tag keeps counting this outage's attempts.
        m_attemptInFlight = false;
        ++m_failed;
        setState(State::Reconnecting);
    }
    // Every path restarts a full period, so the next attempt comes TryConnectMs after the latest
    // loss or failure.
    timTryConnect->stop();
    timTryConnect->setInterval(Waits::scaled(TryConnectMs));
    timTryConnect->start();
}

void ConnectionUpkeep::timTryConnectTimer()
{
    timTryConnect->stop();
    // The timer is single-shot and is not rearmed here, so the cycle ends once the outage is over
    // or remote mode is left.
    if (m_connection->socketTag() != 1 || !netD().RemoteMode || m_state != State::Reconnecting)
        return;
    if (m_attemptInFlight) {
        // The last attempt neither connected nor failed within the period.
        ++m_failed;
    }
    int tag = attemptTag();
    // With OfflineAfterFailedAttempts at 1: a loss at 0 s ticks at 8 s with tag 0 (no mark, tag
    // becomes 1), and if that attempt fails the tick at 16 s sees tag 1 and marks the boosters off
    // line, once per outage.
    if (tag >= OfflineAfterFailedAttempts && !m_markedOffline) {
        m_markedOffline = true;
        if (m_markOffline)
            m_markOffline();
    }
    // The tag stops at MaxAttemptTag while m_failed keeps counting, so the shown attempt number
    // can exceed the tag.
    if (tag < MaxAttemptTag)
        setAttemptTag(tag + 1);
    m_attemptInFlight = true;
    emit stateChanged();
    // An attempt that hangs (a server that drops the connect) is closed by the next tick.
    timTryConnect->setInterval(Waits::scaled(TryConnectMs));
    timTryConnect->start();
    // reopen() closes first; that close is marked as requested, so it starts no new outage.
    m_connection->reopen();
}

void ConnectionUpkeep::ClientSocketConnect()
{
    // Connects outside an outage (a first connect, a new login) wait for no re-login.
    if (m_state != State::Reconnecting)
        return;
    // The re-login is on its way (ServerConnection); the period no longer runs, the
    // wait for its reply does.
    timTryConnect->stop();
    m_reloginWait->start(Waits::scaled(ReloginWaitMs));
}

bool ConnectionUpkeep::awaitingRelogin() const
{
    return m_reloginWait->isActive();
}

void ConnectionUpkeep::reloginUnanswered()
{
    // A late timeout after the outage ended or after the attempt was already counted does nothing.
    if (m_state != State::Reconnecting || !m_attemptInFlight)
        return;
    log(QStringLiteral("No reply to the re-login; reconnecting"), kRed);
    // Our own close raises no loss; the attempt is counted as failed here.
    m_link->close();
    // Called directly because the close above is ignored as a loss; with an attempt in flight it
    // counts the failure and rearms the period.
    ServerDisconnect();
}

void ConnectionUpkeep::stop()
{
    timKeepConnect->stop();
    endOutage(State::Idle);
}

void ConnectionUpkeep::ServerCdsAgainConnectServer(const QString &payload)
{
    static const QStringList refusals = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                         QStringLiteral("04")};
    m_reloginWait->stop();
    // These four payloads are refusals; every other payload is taken as success.
    if (refusals.contains(payload)) {
        // The connection and the old tree stay; nothing is shown.
        if (m_state == State::Reconnecting)
            setState(State::Refused);
        return;
    }
    NetD &d = netD();
    // Set before the tree request, which picks the whole tree or the user's own by this flag; any
    // success other than "10" clears it.
    d.SuperUser = payload == QLatin1String("10");
    // Read before endOutage resets the state.
    const bool wasLost = m_state == State::Reconnecting || m_state == State::Refused;
    if (m_requestTree)
        m_requestTree();
    if (wasLost)
        log(QStringLiteral("Server connection restored (attempt %1)").arg(m_failed + 1), kWhite);
    endOutage(State::Connected);
}

void ConnectionUpkeep::timKeepConnectTimer()
{
    m_link->send(ServerFrames::keepAlive());
}

QString ConnectionUpkeep::statusText() const
{
    switch (m_state) {
    case State::Idle:
        return {};
    case State::Connected:
        return QStringLiteral("Connected");
    case State::Refused:
        return QStringLiteral("Connected, re-login refused");
    case State::Reconnecting:
        break;
    }
    const QString what = QStringLiteral("reconnecting (attempt %1)").arg(attempt());
    if (m_markedOffline)
        return QStringLiteral("Off line since ") + m_lostAt.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(", ")
               + what;
    // Capitalises the first letter: "reconnecting (attempt 2)" becomes "Reconnecting (attempt 2)".
    return QStringLiteral("R") + what.mid(1);
}
