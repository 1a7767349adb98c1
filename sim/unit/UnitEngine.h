#pragma once

#include "UnitWireFrame.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class Catalogue;

// One simulated Orvane unit beside a booster, without any I/O: it holds the unit's
// parameters, answers device frames and composes its reports. Links, timers and the
// program live elsewhere (SerialUnitLink, TcpUnitLink, UnitSimulator), so the same
// engine can be hosted in-process by the server simulator.
//
// The parameters are every catalogue code that has a name for the unit's model, plus
// the unit's own codes, with plausible values (ParameterProfile). The catalogue must
// outlive the engine.
class UnitEngine : public QObject
{
    Q_OBJECT
public:
    // Per-object error codes (high nibble of the code's high byte in a reply).
    enum ObjectError : quint8 {
        NoError = 0,
        UnknownObject = 1,
        OutOfRange = 2,
        ValueMismatch = 3,
        LengthMismatch = 4,
    };

    // Response flags of a reply.
    enum Response : quint8 {
        Success = 0x00,
        ConditionallyExecuted = 0x01,
        CommandNumberError = 0x02,
        LengthError = 0x03,
    };

    // Report types (value of the leading report object).
    enum ReportType : quint8 { AlarmReport = 1, LoginReport = 6, HeartbeatReport = 7 };

    // The code of a report's leading object, which carries the report type.
    static constexpr quint16 kReportTypeCode = 0x0141;
    static constexpr quint16 kFirstReportSerial = 0x8000;
    static constexpr quint16 kLastReportSerial = 0x8FFF;
    // Site and sub-device that address "the unit at the other end of this link".
    static constexpr quint32 kAnySite = 0x12345678;
    static constexpr quint8 kAnySubDevice = 0xFF;

    UnitEngine(int equipmentType, const QString &idCode, quint32 siteNumber, const Catalogue &catalogue,
               QObject *parent = nullptr);

    int equipmentType() const { return m_equipmentType; }
    QString equipmentTypeHex() const;
    QString idCode() const { return m_idCode; }
    quint32 siteNumber() const { return m_siteNumber; }
    quint8 subDevice() const { return m_subDevice; }

    // Codes the unit answers, four hex digits, ascending.
    QStringList parameterCodes() const;
    bool hasParameter(const QString &code) const;
    // Value bytes in wire order; empty for an unknown code.
    QByteArray value(const QString &code) const;
    // The value as the client would show it ("" for an unknown code).
    QString displayValue(const QString &code) const;
    // The parameter's name for the unit's model.
    QString parameterName(const QString &code) const;
    // Alarm parameters (Normal / Alert) of the model.
    QStringList alarmCodes() const;

    // Operator changes, bypassing what the protocol allows a client to set. A text is
    // encoded as the catalogue's type says; false with a reason when it cannot be.
    bool setReading(const QString &code, const QString &displayText, QString *error = nullptr);

    // Raises or clears an alarm parameter. Returns the alarm report to send (escaped
    // wire bytes) when the state changed, else nothing. The report stays due for
    // repetition until the client acknowledges it (see dueAlarmRepeats).
    QByteArray setAlarm(const QString &code, bool on, qint64 nowMs, QString *error = nullptr);
    // An alarm report of the alarm's present state, due for repetition like the above;
    // empty (with a reason) when code is not an alarm of the model.
    QByteArray alarmReport(const QString &code, qint64 nowMs, QString *error = nullptr);

    // Reports not yet acknowledged whose last sending is at least intervalMs old; each
    // is handed out at most kMaxAlarmRepeats times, then dropped.
    QList<QByteArray> dueAlarmRepeats(qint64 nowMs, qint64 intervalMs);
    int unacknowledgedAlarms() const { return int(m_pendingAlarms.size()); }
    static constexpr int kMaxAlarmRepeats = 3;

    QByteArray heartbeatReport();
    // What the unit sends first on a fresh connection to its server: identity objects
    // (ID code, type, site number, sub-device) behind the login report type.
    QByteArray loginReport();

    // Lets measured levels wander by one step.
    void tick();
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }

    // The server the unit reports to: an IPv4 address (0130) or, in domain mode, the
    // domain name (013A), and the port (0131). An empty host means none.
    QString serverHost() const;
    quint16 serverPort() const;
    // Sets the server as a factory default (restored by 0181) and marks the unit as
    // one that connects to it.
    void setFactoryServer(const QString &host, quint16 port);
    // True once the unit has a server to connect to (factory or set by a client).
    bool serverEnabled() const { return m_serverEnabled; }

    // Answers one frame as received on the wire (escaped, flags included). Returns the
    // escaped reply, or nothing for frames that get none (acknowledgements, frames for
    // another address, malformed frames).
    QByteArray handleFrame(QByteArrayView wire);
    // The same for a frame already un-escaped and CRC-checked; the reply is un-escaped.
    QByteArray handleDecodedFrame(QByteArrayView frame);
    // The same, on a parsed frame; the reply is un-escaped.
    QByteArray handle(const UnitWireFrame &request);

    // Whether a frame's address reaches this unit.
    bool addressedToMe(quint32 site, quint8 subDevice) const;

signals:
    // A client changed the server address or port (or restored them); host "" = none.
    void serverAddressChanged(const QString &host, quint16 port);
    // Parameter 0180 was set: the unit restarts after its answer.
    void rebootRequested();
    // Parameter 0181 was set: settings are back at their factory values.
    void defaultsRestored();
    void reportAcknowledged(quint16 serial);

private:
    struct Parameter
    {
        QString code;
        quint16 codeNum = 0;
        QString name;
        int type = 0;
        QString unit;      // ParamUnit as read
        bool canSet = false;
        int valueLen = 0;  // catalogue Len - 3
        double divisor = 1;
        QByteArray value;
        QByteArray factory;
        bool drifts = false;
        double reading = 0; // display units, drifting levels only
        double low = 0, high = 0, step = 1;
    };

    struct PendingReport
    {
        quint16 serial = 0;
        QByteArray wire;
        qint64 lastSentMs = 0;
        int repeatsLeft = kMaxAlarmRepeats;
    };

    void addParameter(const QString &code, const QString &name);
    QByteArray encodeNumber(const Parameter &p, double v) const;
    double decodeNumber(const Parameter &p, const QByteArray &bytes) const;
    QByteArray encodeText(const Parameter &p, const QString &text) const; // throws ConversionError
    quint8 checkSet(const Parameter &p, const QByteArray &value) const;
    void applyValue(Parameter &p, const QByteArray &value);
    void restoreDefaults();
    quint16 nextReportSerial();
    UnitWireFrame reportFrame(ReportType type, const QList<UnitWireObject> &objects);
    UnitWireFrame replyTo(const UnitWireFrame &request) const;
    QByteArray answerQuery(const UnitWireFrame &request);
    QByteArray answerSet(const UnitWireFrame &request);

    const Catalogue &m_catalogue;
    int m_equipmentType;
    QString m_idCode;
    quint32 m_siteNumber;
    quint8 m_subDevice = 0;
    QHash<quint16, Parameter> m_params;
    QList<quint16> m_order;
    quint16 m_reportSerial = kFirstReportSerial;
    QList<PendingReport> m_pendingAlarms;
    bool m_serverEnabled = false;
    bool m_factoryServerEnabled = false;
    QRandomGenerator m_random;
};
