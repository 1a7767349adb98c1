/*
 * Runs one simulated unit. A frame arriving on the serial or TCP link goes through the engine, and
 * the reply is escaped and queued on that same link. Timers drive the drift ticks, the heartbeats
 * to the server and the repetition of unacknowledged alarms. Reports go only to links that accept
 * them at the moment. A reboot requested by the engine sets a flag that silences frame handling,
 * reports and heartbeats for rebootMs and pauses the TCP connection, while execute parses operator
 * control lines.
 */
#include "UnitSimulator.h"

#include "UnitEngine.h"
#include "UnitLog.h"
#include "UnitSerialLink.h"
#include "UnitTcpClient.h"

#include "protocol/deviceframe.h"

UnitSimulator::UnitSimulator(UnitEngine *engine, const Options &options, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_options(options)
{
    // The simulator becomes the engine's Qt parent, so the engine is deleted along with the
    // simulator.
    m_engine->setParent(this);
    // m_clock supplies the millisecond times the engine uses to stamp alarm sendings and decide
    // when repeats are due.
    m_clock.start();

    // Engine effects come after its answer has been queued on the link.
    connect(m_engine, &UnitEngine::serverAddressChanged, this,
            [this](const QString &host, quint16 port) { retarget(host, port); }, Qt::QueuedConnection);
    connect(m_engine, &UnitEngine::rebootRequested, this, &UnitSimulator::startReboot, Qt::QueuedConnection);

    connect(&m_heartbeat, &QTimer::timeout, this, &UnitSimulator::sendHeartbeat);
    // With heartbeatMs at 0 the timer is never started, so no periodic heartbeat goes out.
    if (m_options.heartbeatMs > 0)
        m_heartbeat.start(m_options.heartbeatMs);
    connect(&m_tick, &QTimer::timeout, m_engine, &UnitEngine::tick);
    if (m_options.tickMs > 0)
        m_tick.start(m_options.tickMs);
    connect(&m_alarmRepeat, &QTimer::timeout, this, &UnitSimulator::repeatAlarms);
    // The repeat check runs at a quarter of alarmRepeatMs, clamped to 10..1000 ms. With the
    // default 180000 the quarter is 45000, so the check runs every 1000 ms and a due repeat leaves
    // at most about a second late.
    m_alarmRepeat.start(qBound(10, m_options.alarmRepeatMs / 4, 1000));
}

bool UnitSimulator::openSerial(const QString &linkPath, QString *error)
{
    // The serial link is created only once; a later call reopens the same object, so frameReceived
    // is never connected twice.
    if (!m_serial) {
        m_serial = new UnitSerialLink(this);
        connect(m_serial, &UnitTransport::frameReceived, this,
                [this](const QByteArray &frame) { handleFrame(m_serial, frame); });
    }
    return m_serial->open(linkPath, error);
}

void UnitSimulator::connectToServer(const QString &host, quint16 port)
{
    // The host is recorded as the factory server first, so that restoring defaults (0181) points
    // back at this host and port.
    m_engine->setFactoryServer(host, port);
    ensureTcp()->setTarget(host, port);
}

UnitTcpClient *UnitSimulator::ensureTcp()
{
    if (!m_tcp) {
        m_tcp = new UnitTcpClient(this);
        connect(m_tcp, &UnitTransport::frameReceived, this,
                [this](const QByteArray &frame) { handleFrame(m_tcp, frame); });
        connect(m_tcp, &UnitTcpClient::connected, this, [this] {
            // When enabled, the login report is queued first on every new TCP connection, before
            // any reply.
            if (m_options.loginReport)
                m_tcp->send(m_engine->loginReport());
        });
    }
    return m_tcp;
}

void UnitSimulator::retarget(const QString &host, quint16 port)
{
    // An empty host with no TCP client yet leaves nothing to disconnect, so no client is created
    // just to stay idle.
    if (host.isEmpty() && !m_tcp)
        return;
    qCInfo(lcUnitSim) << "server address now" << host << port;
    ensureTcp()->setTarget(host, port);
    // setTarget clears any pause, so a new target set during a reboot would connect at once; the
    // pause is applied again for the full rebootMs.
    if (m_rebooting)
        m_tcp->pause(m_options.rebootMs);
}

void UnitSimulator::handleFrame(UnitTransport *link, const QByteArray &frame)
{
    // Frames arriving during a reboot get no answer.
    if (m_rebooting)
        return;
    // Byte 1 holds the AP protocol type, and type 03 is an identification poll. The alarm report
    // is queued before the reply, and because the link's queue keeps its order, the client
    // receives the report first.
    if (m_options.reportWhileIdentifying && frame.size() > 1 && quint8(frame.at(1)) == 0x03) {
        const QStringList alarms = m_engine->alarmCodes();
        if (!alarms.isEmpty())
            link->send(m_engine->alarmReport(alarms.first(), m_clock.elapsed()));
    }
    // The engine takes the frame un-escaped and replies un-escaped, and EscapeFrame turns that
    // reply into wire bytes for the link.
    const QByteArray reply = m_engine->handleDecodedFrame(frame);
    qCDebug(lcUnitSim).noquote() << "<-" << frame.toHex().toUpper();
    if (!reply.isEmpty()) {
        qCDebug(lcUnitSim).noquote() << "->" << reply.toHex().toUpper();
        link->send(EscapeFrame(reply));
    }
}

void UnitSimulator::sendReport(const QByteArray &wire)
{
    // The report is sent to every link that accepts reports, so with both serial and TCP
    // accepting, it goes out once on each.
    if (wire.isEmpty() || m_rebooting)
        return;
    if (m_serial && m_serial->acceptsReports())
        m_serial->send(wire);
    if (m_tcp && m_tcp->acceptsReports())
        m_tcp->send(wire);
}

void UnitSimulator::sendHeartbeat()
{
    // Heartbeats keep the server connection alive; the serial line has none.
    if (!m_rebooting && m_tcp && m_tcp->isUp())
        m_tcp->send(m_engine->heartbeatReport());
}

void UnitSimulator::repeatAlarms()
{
    // A repeat nobody can hear now is not spent: it waits for a listener.
    const bool heard = (m_serial && m_serial->acceptsReports()) || (m_tcp && m_tcp->acceptsReports());
    if (m_rebooting || !heard)
        return;
    for (const QByteArray &wire : m_engine->dueAlarmRepeats(m_clock.elapsed(), m_options.alarmRepeatMs))
        sendReport(wire);
}

void UnitSimulator::startReboot()
{
    // A second reboot request during a reboot is ignored, so the restart keeps its first end time.
    if (m_rebooting)
        return;
    qCInfo(lcUnitSim) << "rebooting for" << m_options.rebootMs << "ms";
    m_rebooting = true;
    // Only TCP is paused; the serial link stays open, and the flag alone keeps it silent.
    if (m_tcp)
        m_tcp->pause(m_options.rebootMs);
    // The callback is tied to this object, so it does not run if the simulator is deleted first.
    QTimer::singleShot(m_options.rebootMs, this, [this] {
        m_rebooting = false;
        emit rebooted();
    });
}

QString UnitSimulator::execute(const QString &line, bool *quit)
{
    // simplified() folds runs of blanks into one, so the words split cleanly; the code is
    // upper-cased so hex codes can be typed in either case.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    const QString command = words.first().toLower();
    const QString code = words.value(1).toUpper();
    QString error;

    if (command == QLatin1String("quit") || command == QLatin1String("exit")) {
        if (quit)
            *quit = true;
        return QStringLiteral("OK bye");
    }
    if (command == QLatin1String("alarm") && words.size() == 3) {
        const QString state = words.at(2).toLower();
        if (state != QLatin1String("on") && state != QLatin1String("off"))
            return QStringLiteral("ERROR say on or off");
        const bool on = state == QLatin1String("on");
        // This is read before setAlarm, so the "already" answer can name the unchanged state; a
        // first value byte of 01 counts as on.
        const bool was = m_engine->value(code).startsWith('\x01');
        const QByteArray report = m_engine->setAlarm(code, on, m_clock.elapsed(), &error);
        // A non-empty error means the code was refused, while an empty report with no error means
        // the state did not change.
        if (!error.isEmpty())
            return QStringLiteral("ERROR ") + error;
        if (report.isEmpty())
            return QStringLiteral("OK alarm %1 already %2").arg(code, was ? QStringLiteral("on") : QStringLiteral("off"));
        sendReport(report);
        return QStringLiteral("OK alarm %1 %2").arg(code, state);
    }
    if (command == QLatin1String("report") && words.size() == 2) {
        const QByteArray report = m_engine->alarmReport(code, m_clock.elapsed(), &error);
        // alarmReport fills error when the code is not an alarm of the model.
        if (report.isEmpty())
            return QStringLiteral("ERROR ") + error;
        sendReport(report);
        return QStringLiteral("OK report %1").arg(code);
    }
    if (command == QLatin1String("set") && words.size() >= 3) {
        // The value is the rest of the line, blanks included (strings, dates).
        const QString rest = line.trimmed().section(QLatin1Char(' '), 2).trimmed();
        if (!m_engine->setReading(code, rest, &error))
            return QStringLiteral("ERROR ") + error;
        // The answer shows the value as re-read from the engine in display form, which may differ
        // from the text typed.
        return QStringLiteral("OK %1 = %2").arg(code, m_engine->displayValue(code));
    }
    if (command == QLatin1String("get") && words.size() == 2) {
        if (!m_engine->hasParameter(code))
            return QStringLiteral("ERROR unknown parameter %1").arg(code);
        return QStringLiteral("OK %1 = %2").arg(code, m_engine->displayValue(code));
    }
    if (command == QLatin1String("heartbeat")) {
        // Heartbeats travel only over TCP, so the command fails without a live server connection.
        if (!m_tcp || !m_tcp->isUp())
            return QStringLiteral("ERROR no server connection");
        sendHeartbeat();
        return QStringLiteral("OK heartbeat");
    }
    if (command == QLatin1String("tick")) {
        // Runs one drift step immediately, apart from the tick timer.
        m_engine->tick();
        return QStringLiteral("OK tick");
    }
    if (command == QLatin1String("codes"))
        return QStringLiteral("OK ") + m_engine->parameterCodes().join(QLatin1Char(' '));
    if (command == QLatin1String("alarms"))
        return QStringLiteral("OK ") + m_engine->alarmCodes().join(QLatin1Char(' '));
    if (command == QLatin1String("help"))
        return QStringLiteral("OK commands: alarm CODE on|off, report CODE, set CODE VALUE, get CODE, heartbeat, tick, "
                              "codes, alarms, quit");
    return QStringLiteral("ERROR unknown command; try help");
}
