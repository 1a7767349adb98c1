#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class UnitEngine;
class UnitSerialLink;
class UnitTcpClient;
class UnitTransport;

// A running unit: the engine behind its serial port (a pseudo-terminal) and its TCP
// connection to a server, with the unit's clocks (drift, heartbeat, alarm repetition,
// restart) and the operator's control commands.
class UnitSimulator : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int heartbeatMs = 60000;    // 0: no heartbeat
        int alarmRepeatMs = 180000; // unacknowledged alarm reports are sent again
        int tickMs = 5000;          // 0: readings stay put
        int rebootMs = 5000;        // silence after a reboot
        bool loginReport = true;    // announce the unit on every new TCP connection
        // An alarm report goes out just before each answer to an identification poll
        // (AP type 03), as when an alarm comes up while a client identifies the unit.
        bool reportWhileIdentifying = false;
    };

    // Takes the engine over.
    UnitSimulator(UnitEngine *engine, const Options &options, QObject *parent = nullptr);

    // Serves the serial side on a new pseudo-terminal linked at linkPath.
    bool openSerial(const QString &linkPath, QString *error = nullptr);
    // Connects to a server from the start (its address becomes the factory setting).
    void connectToServer(const QString &host, quint16 port);

    // Runs one control line ("alarm 0354 on", "report 0354", "set 0542 -70", "get 0131", "heartbeat",
    // "tick", "codes", "alarms", "quit", "help"); returns the answer line, starting
    // with "OK" or "ERROR". quit is set by "quit".
    QString execute(const QString &line, bool *quit = nullptr);

    UnitEngine *engine() const { return m_engine; }
    UnitSerialLink *serialLink() const { return m_serial; }
    UnitTcpClient *tcpClient() const { return m_tcp; }
    bool isRebooting() const { return m_rebooting; }

signals:
    // The unit is back after a reboot.
    void rebooted();

private:
    void handleFrame(UnitTransport *link, const QByteArray &frame);
    void sendReport(const QByteArray &wire);
    void sendHeartbeat();
    void repeatAlarms();
    void startReboot();
    void retarget(const QString &host, quint16 port);
    UnitTcpClient *ensureTcp();

    UnitEngine *m_engine;
    Options m_options;
    UnitSerialLink *m_serial = nullptr;
    UnitTcpClient *m_tcp = nullptr;
    QTimer m_heartbeat;
    QTimer m_tick;
    QTimer m_alarmRepeat;
    QElapsedTimer m_clock;
    bool m_rebooting = false;
};
