#pragma once

#include <QAbstractSocket>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class ServerConnection;
class ServerLink;

// Keeps the server connection of a logged-in user: the keep-alive frame after a quiet
// period, and after a loss a reconnect attempt every period with the automatic
// re-login (sent by ServerConnection's connect event) and, once the server took it,
// a reload of the tree. Socket errors are never shown.
//
// The attempt counter is the tag of timTryConnect. Unlike a counter that every failed
// attempt sets back, it counts the failed attempts of one outage, so the boosters can
// be shown off line once an outage is more than a blip (see OfflineAfterFailedAttempts).
class ConnectionUpkeep : public QObject
{
    Q_OBJECT
public:
    using LogCallback = std::function<void(const QString &text, quint32 colourBGR)>;

    static constexpr int TryConnectMs = 8000;
    static constexpr int KeepConnectMs = 100000;
    // The attempt that starts after this many failed ones marks every booster off
    // line: a loss that the first attempt (8 s) repairs shows nothing, a real outage
    // shows the boosters off line 16 s after the loss.
    static constexpr int OfflineAfterFailedAttempts = 1;
    static constexpr int MaxAttemptTag = 3;
    // A re-connection whose re-login gets no reply within this time is closed and
    // counted as a failed attempt: a server that takes the connect but hangs must not
    // hold the client in "Reconnecting" for good.
    static constexpr int ReloginWaitMs = 15000;

    enum class State {
        Idle,          // no session to keep (logged out, local mode, first connect)
        Connected,     // the session stands
        Reconnecting,  // lost; waiting for or making an attempt
        Refused,       // connected again, but the server refused the re-login
    };
    Q_ENUM(State)

    // timTryConnect and timKeepConnect are the main window's timers; their intervals
    // are set here (8 s and 100 s, shortened only by the waits' time scale in tests).
    ConnectionUpkeep(ServerConnection *connection, QTimer *timTryConnect, QTimer *timKeepConnect,
                     QObject *parent = nullptr);

    // Every booster node off line, every panel's Refresh/Apply and the test box's
    // buttons disabled.
    void setMarkOffline(std::function<void()> f) { m_markOffline = std::move(f); }
    // The tree again: the whole tree for the super user, the user's own otherwise.
    void setRequestTree(std::function<void()> f) { m_requestTree = std::move(f); }
    void setLogCallback(LogCallback log) { m_log = std::move(log); }

    void ClientSocketDisconnect();
    void ClientSocketError(QAbstractSocket::SocketError error);
    void ServerDisconnect();
    void timTryConnectTimer();
    void ServerCdsAgainConnectServer(const QString &payload);
    void timKeepConnectTimer();
    // The session ends without a loss (a local login): nothing is kept or retried.
    void stop();
    // Waiting for the reply to the re-login of a re-connection.
    bool awaitingRelogin() const;

    State state() const { return m_state; }
    // The attempt under way or next (1 for the first after a loss); 0 when connected.
    int attempt() const { return m_state == State::Reconnecting ? m_failed + 1 : 0; }
    // Attempts of this outage that failed.
    int failedAttempts() const { return m_failed; }
    int attemptTag() const;
    // When the last outage began; invalid while connected.
    QDateTime lostAt() const { return m_lostAt; }
    // The boosters were shown off line in this outage.
    bool markedOffline() const { return m_markedOffline; }

    // The status-bar text for the state: "Connected", "Reconnecting (attempt n)",
    // "Off line since hh:mm:ss, reconnecting (attempt n)", "Connected, re-login refused";
    // empty while idle.
    QString statusText() const;

signals:
    void stateChanged();

private:
    void ClientSocketConnect();
    void reloginUnanswered();
    void sessionOpened();
    void endOutage(State next);
    void setAttemptTag(int tag);
    void setState(State s);
    void log(const QString &text, quint32 colour) const;

    ServerConnection *m_connection;
    ServerLink *m_link;
    QTimer *timTryConnect;
    QTimer *timKeepConnect;
    QTimer *m_reloginWait;
    std::function<void()> m_markOffline;
    std::function<void()> m_requestTree;
    LogCallback m_log;

    State m_state = State::Idle;
    int m_failed = 0;
    bool m_attemptInFlight = false;
    QDateTime m_lostAt;
    bool m_markedOffline = false;
};
