#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class Catalogue;
class QTimer;
class ServerSession;
class ServerStore;
class UnitFrame;
class UnitLink;

// The units the server reaches: identifies them, keeps who is on line, relays
// device traffic between sessions and units with the server's own serial numbers,
// acknowledges and passes on unit reports, and polls every unit for readings that
// the history commands serve.
class UnitHub : public QObject
{
    Q_OBJECT
public:
    explicit UnitHub(ServerStore &store, QObject *parent = nullptr);
    ~UnitHub() override;

    // Without a catalogue the server cannot know what to poll: no readings are kept.
    void setCatalogue(const Catalogue *catalogue);
    const Catalogue *catalogue() const { return m_catalogue; }
    void setPacketLimit(int bytes);
    int packetLimit() const { return m_packetLimit; }
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    void setPollInterval(int ms); // 0: no periodic polling

    // Takes the link over. A hosted unit is asked who it is at once; a unit that
    // connected by TCP is asked after its first frame.
    void attach(UnitLink *link, bool identifyNow);

    bool isOnline(const QString &code) const { return m_online.contains(code); }
    QString onlineType(const QString &code) const;
    UnitLink *unit(const QString &code) const { return m_online.value(code); }
    QStringList onlineCodes() const { return m_online.keys(); }

    enum class RelayResult { Sent, Offline, Refused, Busy };
    // Builds the device frame for a session's command 01 and sends it to the unit;
    // the reply goes back to the session as "code@ip&port^frame#name".
    RelayResult relay(ServerSession *session, const QString &code, quint8 operation, const QByteArray &objects,
                      const QString &name);

    // Queues a poll of the unit; its reading is stored with the given time (now when
    // null). Nothing happens when the catalogue names no parameter for the model.
    void poll(const QString &code, const QDateTime &stamp = QDateTime());
    // Queues one poll per hour over the last hours, stamped back in time, so a new
    // server has readings to chart.
    void backfill(const QString &code, int hours);
    bool isPolling(const QString &code) const;

    // Zero-valued query objects for every parameter the model has, in code order.
    QByteArray pollObjects(const QString &type) const;
    // Codes of the parameters whose values are alarm or on/off states for the model.
    bool isStateParameter(quint16 code) const;

signals:
    void unitOnline(const QString &code, const QString &type);
    void unitOffline(const QString &code, const QString &type);
    // A report from a unit, after the server acknowledged it: the wire frame as hex.
    void reportReceived(const QString &code, const QString &wireHex, const QString &address, quint16 port);
    void readingStored(const QString &code);

private:
    struct Pending
    {
        enum Kind { Identify, Relay, Poll };
        Kind kind = Relay;
        QPointer<UnitLink> link;
        QPointer<ServerSession> session;
        QString code;
        QString name;
        qint64 deadline = 0;
        int attempt = 0;
    };
    struct PollJob
    {
        QList<QDateTime> queue; // stamps of polls still to run
        QList<QByteArray> pieces;
        int next = 0;
        QByteArray body;
        QDateTime stamp;
        bool running = false;
    };

    void onFrame(UnitLink *link, const QByteArray &wire);
    void onClosed(UnitLink *link);
    void identify(UnitLink *link, int attempt);
    void registerUnit(UnitLink *link, const QString &code, const QString &type);
    void handleReport(UnitLink *link, const UnitFrame &frame, const QByteArray &wire);
    quint16 send(UnitLink *link, quint8 operation, const QByteArray &objects, const Pending &pending);
    quint16 nextSerial();
    void runPoll(const QString &code);
    void pollReply(const QString &code, const UnitFrame &frame);
    void finishPoll(const QString &code, bool keep);
    void sweep();
    void pollAll();

    ServerStore &m_store;
    const Catalogue *m_catalogue = nullptr;
    int m_packetLimit = 500;
    int m_requestTimeoutMs = 10000;
    quint16 m_serial = 0;
    QList<UnitLink *> m_links;
    QHash<QString, UnitLink *> m_online;
    QHash<quint16, Pending> m_pending;
    QHash<QString, PollJob> m_polls;
    mutable QHash<QString, QByteArray> m_pollObjects;
    QTimer *m_sweep;
    QTimer *m_pollTimer;
};
