#pragma once

#include "locallink/TLocalBase.h"
#include "platform/Ping.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;
class SerialChunkPort;

// The link to one unit over a serial port. For the network test it also reprograms the
// unit to report to this PC, listens for the unit's TCP connection, sends its frames
// there (or pings the unit while it has no connection) and counts what comes back.
class TLocalCom : public TLocalBase
{
    Q_OBJECT

public:
    // The network test's counter line.
    using TcpCountFn = std::function<void(const QString &SumStr)>;

    static constexpr quint32 DefaultCheckServerPort = 5221;
    static constexpr int OpenSettleMs = 1800;
    static constexpr int NetworkPollAttempts = 100;
    static constexpr int NetworkPollMs = 500;
    static constexpr int PingTimeoutMs = 2000;
    // A frame split over TCP segments arrives within milliseconds; answers to the test's
    // sends (100 ms apart at the least) must not run together into one chunk.
    static constexpr int TcpSilenceMs = 20;

    // Polls the unit at the other end of the cable for its identity (site 12345678,
    // sub-device FF, AP type 03).
    static const char *const PropertyQueryFrame;
    // Asks the same unit for its server address, server port and own address.
    static const char *const NetworkQueryFrame;

    TLocalCom(ChannelOpenFn ChannelOpen, ComEquipmentWinFn ComEquipmentWin, RecQueryPackFn RecQueryPack,
              CommInfoHintFn CommInfoHint, quint32 CheckServerPort = DefaultCheckServerPort,
              QObject *parent = nullptr);
    ~TLocalCom() override;

    // Opens the port the user picked (9600 8N1) and starts identifying the unit; reports
    // through FChannelOpen before it returns. An open port is closed and reopened.
    void OpenCom(const QString &Com);
    void CloseCom();

    void SendToEquipment(const QString &OperateFlag, const QString &BodyDictate) override;
    void timGetPropertyTimer() override;

    // Handles one received frame: hex text as it came off the wire (still escaped).
    void ComPackageShow(const QString &Package);

    // Prepares the network test (run on the GUI thread; blocks up to 100 polls of
    // 500 ms while events run). True when the listener is open and the unit reports
    // this PC as its server.
    bool SetOpenSocket(TcpCountFn TcpCount);
    void StopCloseSocket();

    // The device name for a port name as the user picked it: on Windows a name of other
    // than four characters (COM12) needs the "//./" prefix; elsewhere the name is used
    // as the port list shows it.
    static QString portDeviceName(const QString &Com);

    // The PC's IPv4 addresses (interfaces up, loopback left out), in the platform's order.
    static QStringList localIPv4Addresses();
    // Replaces the address list the network test asks for (tests, machines without a
    // network).
    void setLocalAddressProvider(std::function<QStringList()> provider);

    // Connections of units to the test listener that are still up, in connection order.
    QList<QTcpSocket *> activeConnections() const;
    bool isListening() const;
    // Received frames dropped because their CRC did not match.
    int crcErrors() const { return m_crcErrors; }
    // The quiet gap that ends a chunk on a unit's TCP connection (for connections made
    // afterwards).
    void setTcpSilenceMs(int ms) { m_tcpSilenceMs = ms; }

    SerialChunkPort *FComm;      // owned
    QTcpServer *FServerSocket;   // owned
    Ping FcmpClient;
    quint32 CheckServerPort;
    TcpCountFn FTcpCount;
    quint8 OperateMode = 1;      // 1 frames go out on the serial port, 2 over TCP
    qint32 FSendSum = 0;
    qint32 FReceiveSum = 0;

private:
    void OnCommReceiveData(const QByteArray &chunk);
    void OnCommRequestHangup();
    void ServerSocketClientConnect();
    void ServerSocketClientRead(const QByteArray &chunk);
    void IcmpClientReply();
    void closeListener();
    void reportTcpCount(const QString &text);
    void writeSerial(const QByteArray &bytes);

    QString m_deviceName; // what OpenCom opened, for reopening after a refused write
    QList<QPointer<QTcpSocket>> m_clients;
    std::function<QStringList()> m_localAddresses;
    bool m_pingWarned = false;
    bool m_opening = false;
    int m_tcpSilenceMs = TcpSilenceMs;
    int m_crcErrors = 0;
    // The link's own polls still without an answer; their late answers are not replies.
    int m_identityPollsOut = 0;
    int m_networkPollsOut = 0;
};
