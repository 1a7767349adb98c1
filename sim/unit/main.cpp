// orvane-unit-sim: one simulated Orvane unit beside a booster, reachable on a
// pseudo-terminal (local mode) and/or as a TCP client of a server.

#include "CatalogueFile.h"
#include "ConsoleReader.h"
#include "TerminationSignals.h"
#include "UnitEngine.h"
#include "UnitSerialLink.h"
#include "UnitSimulator.h"

#include "protocol/catalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

QTextStream &out()
{
    // A function-local static gives one stream on stdout, created on first use and shared by every
    // say call.
    static QTextStream s(stdout);
    return s;
}

void say(const QString &line)
{
    out() << line << Qt::endl; // endl flushes: tests and scripts read this as it comes
}

[[noreturn]] void die(const QString &why)
{
    QTextStream(stderr) << "orvane-unit-sim: " << why << Qt::endl;
    // Exit code 2 marks a bad argument or a setup failure; exit ends the process without returning
    // to the event loop.
    std::exit(2);
}

// Converts a seconds option to milliseconds and keeps the default when the option is absent.
// Fractions are rounded: "--tick 2.5" gives 2500 and "--tick 0.0004" gives 0. A value that is not
// a number, or lies outside 0 to 86400, ends the program.
int secondsToMs(const QCommandLineParser &p, const QString &name, int defaultMs)
{
    if (!p.isSet(name))
        return defaultMs;
    bool ok = false;
    const double s = p.value(name).toDouble(&ok);
    if (!ok || s < 0 || s > 86400)
        die(QStringLiteral("--%1 wants seconds (0 to 86400)").arg(name));
    return int(std::lround(s * 1000));
}

QString defaultDatabase()
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LocalData.mdb"));
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    return QDir::current().filePath(QStringLiteral("LocalData.mdb"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-unit-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "A simulated Orvane unit. Control lines on standard input: alarm CODE on|off, report CODE, set CODE VALUE, "
        "get CODE, heartbeat, tick, codes, alarms, quit."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("type"), QStringLiteral("Equipment type of the booster, 1-20."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("id"), QStringLiteral("ID code of the unit (at most 24 characters)."), QStringLiteral("code")},
        {QStringLiteral("site"), QStringLiteral("Site number (decimal, or hex with 0x)."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("db"), QStringLiteral("LocalData.mdb with the parameter catalogue (default: beside the program, else in the working folder)."), QStringLiteral("path")},
        {QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal and link it at this path (the client's serial port)."), QStringLiteral("path")},
        {QStringLiteral("connect"), QStringLiteral("Connect to a server as a TCP client (reconnects)."), QStringLiteral("host:port")},
        {QStringLiteral("heartbeat"), QStringLiteral("Seconds between heartbeat reports on TCP, 0 for none."), QStringLiteral("s"), QStringLiteral("60")},
        {QStringLiteral("alarm-repeat"), QStringLiteral("Seconds before an unacknowledged alarm report is repeated."), QStringLiteral("s"), QStringLiteral("180")},
        {QStringLiteral("tick"), QStringLiteral("Seconds between drifts of the signal levels, 0 for none."), QStringLiteral("s"), QStringLiteral("5")},
        {QStringLiteral("reboot-seconds"), QStringLiteral("How long a reboot keeps the unit silent."), QStringLiteral("s"), QStringLiteral("5")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the drift's random numbers."), QStringLiteral("n")},
        {QStringLiteral("report-while-identifying"), QStringLiteral("Send an alarm report just before each answer to an identification poll.")},
        {QStringLiteral("verbose"), QStringLiteral("Log every frame decision on standard error.")},
    });
    p.process(app);
    // Without --verbose every debug category is silenced, so only warnings and the console lines
    // reach the terminal.
    if (!p.isSet(QStringLiteral("verbose")))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    bool ok = false;
    const int type = p.value(QStringLiteral("type")).toInt(&ok);
    if (!ok || type < 1 || type > 20)
        die(QStringLiteral("--type must be 1 to 20"));
    const QString siteText = p.value(QStringLiteral("site"));
    // Only a "0x" prefix, in either case, selects hex. "0x1F" gives 31, while "1F" fails the
    // decimal parse and ends the program.
    const qulonglong site = siteText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                ? siteText.mid(2).toULongLong(&ok, 16)
                                : siteText.toULongLong(&ok, 10);
    // The site travels as a 32-bit field, so larger values are refused here instead of being cut
    // short by the quint32 cast further down.
    if (!ok || site > 0xFFFFFFFFull)
        die(QStringLiteral("--site must be a 32-bit number"));
    QString id = p.value(QStringLiteral("id"));
    // The default ID is the prefix, then the type padded to two digits, then the site padded to
    // eight. Type 3 and site 42 give the prefix followed by "0300000042". Even the largest 32-bit
    // site, at ten digits, stays within 24 characters.
    if (id.isEmpty())
        id = QStringLiteral("ORV%1%2").arg(type, 2, 10, QLatin1Char('0')).arg(site, 8, 10, QLatin1Char('0'));
    // Each character must lie between '!' and '~'. Spaces, control characters, non-ASCII
    // characters and '*' are refused, and the default ID is checked the same way.
    for (QChar c : id)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E || c == QLatin1Char('*'))
            die(QStringLiteral("--id takes printable ASCII without blanks or '*'"));
    if (id.size() > 24)
        die(QStringLiteral("--id is at most 24 characters"));

    QString host;
    quint16 port = 0;
    if (p.isSet(QStringLiteral("connect"))) {
        const QString target = p.value(QStringLiteral("connect"));
        // The last colon splits host from port, so a host that contains colons keeps them all. A
        // colon at position 0 means an empty host and is refused, as is a port of 0 or above
        // 65535.
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        const uint n = colon > 0 ? target.mid(colon + 1).toUInt(&ok) : 0;
        if (colon <= 0 || !ok || n == 0 || n > 65535)
            die(QStringLiteral("--connect wants HOST:PORT"));
        host = target.left(colon);
        port = quint16(n);
    }

    UnitSimulator::Options options;
    options.heartbeatMs = secondsToMs(p, QStringLiteral("heartbeat"), options.heartbeatMs);
    // The repeat interval is held to at least 10 ms, even when "--alarm-repeat 0" is given.
    options.alarmRepeatMs = qMax(10, secondsToMs(p, QStringLiteral("alarm-repeat"), options.alarmRepeatMs));
    options.tickMs = secondsToMs(p, QStringLiteral("tick"), options.tickMs);
    options.rebootMs = secondsToMs(p, QStringLiteral("reboot-seconds"), options.rebootMs);
    options.reportWhileIdentifying = p.isSet(QStringLiteral("report-while-identifying"));

    const QString dbPath = p.isSet(QStringLiteral("db")) ? p.value(QStringLiteral("db")) : defaultDatabase();
    Catalogue catalogue;
    QString error;
    // A catalogue that cannot be loaded ends the program with the loader's own message.
    if (!loadCatalogueFile(dbPath, catalogue, &error))
        die(error);

    // The site was checked above to fit in 32 bits, so this cast keeps its value.
    auto *engine = new UnitEngine(type, id, quint32(site), catalogue);
    if (p.isSet(QStringLiteral("seed")))
        engine->setRandomSeed(p.value(QStringLiteral("seed")).toUInt());
    UnitSimulator sim(engine, options);

    say(QStringLiteral("unit: type %1 (%2), ID %3, site %4, %5 parameters")
            .arg(engine->equipmentTypeHex(), catalogue.EquipmentTypeToName(type), id)
            .arg(site)
            .arg(engine->parameterCodes().size()));

    if (p.isSet(QStringLiteral("pty"))) {
        // The link path is made absolute, so the printed line names the same place whatever the
        // working folder is.
        const QString link = QFileInfo(p.value(QStringLiteral("pty"))).absoluteFilePath();
        if (!sim.openSerial(link, &error))
            die(error);
        say(QStringLiteral("serial: %1 -> %2").arg(link, sim.serialLink()->deviceName()));
    }
    // Serial and TCP are independent: either, both or neither may be active. With neither, the
    // unit only answers console lines.
    if (!host.isEmpty()) {
        sim.connectToServer(host, port);
        say(QStringLiteral("server: %1:%2").arg(host).arg(port));
    }

    // What the unit does on its own, for the person at the console.
    QObject::connect(engine, &UnitEngine::reportAcknowledged, &app, [](quint16 serial) {
        // toUpper applies to the whole line, not just the number: serial 26 prints as "REPORT 001A
        // ACKNOWLEDGED".
        say(QStringLiteral("report %1 acknowledged").arg(serial, 4, 16, QLatin1Char('0')).toUpper());
    });
    QObject::connect(engine, &UnitEngine::serverAddressChanged, &app, [](const QString &h, quint16 port) {
        // An empty host means the server address was cleared.
        say(h.isEmpty() ? QStringLiteral("server: none") : QStringLiteral("server: %1:%2").arg(h).arg(port));
    });
    QObject::connect(engine, &UnitEngine::rebootRequested, &app, [] { say(QStringLiteral("rebooting")); });
    QObject::connect(engine, &UnitEngine::defaultsRestored, &app, [] { say(QStringLiteral("defaults restored")); });
    QObject::connect(&sim, &UnitSimulator::rebooted, &app, [] { say(QStringLiteral("back after reboot")); });

    TerminationSignals signalsToQuit;
    // A termination signal quits the event loop in the same way as the quit console line, so the
    // code after exec still runs.
    QObject::connect(&signalsToQuit, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);

    // The reader blocks in a read of standard input; it is never joined and ends with
    // the process.
    auto *console = new ConsoleReader;
    // Each console line goes to the simulator, which returns the text to print and sets quit for
    // the quit command. sim and app are captured by reference; both outlive the event loop.
    QObject::connect(console, &ConsoleReader::lineRead, &app, [&sim, &app](const QString &line) {
        bool quit = false;
        const QString answer = sim.execute(line, &quit);
        if (!answer.isEmpty())
            say(answer);
        if (quit)
            app.quit();
    });
    // The reader is started only after its signal is connected, so no line it reads can be missed.
    console->start();

    // "ready" is printed last, after the links are opened and the handlers connected, so a script
    // waiting for it can send commands at once.
    say(QStringLiteral("ready"));
    const int rc = app.exec();
    // The serial link is closed explicitly because _Exit below runs no destructors.
    if (sim.serialLink())
        sim.serialLink()->close();
    // _Exit skips the C library's stream flushing, so stdout is flushed by hand first.
    std::fflush(stdout);
    std::_Exit(rc); // do not wait for the console thread
}
