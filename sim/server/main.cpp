// orvane-server-sim: the simulated monitoring server (see README.md beside this file).

#include "HistoryBackfill.h"
#include "ServerSim.h"
#include "ServerStore.h"
#include "UnitBackend.h"
#include "UnitHub.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The application object must exist before the parser runs, because process() reads the
    // arguments from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-server-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Orvane monitoring server."));
    parser.addHelpOption();
    // Every option that takes a value has a default here except --listen, --seed, --catalogue and
    // --unit.
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (default 5212)."),
                                     QStringLiteral("port"), QStringLiteral("5212"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("Address to listen on (default: all)."),
                                       QStringLiteral("address"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite store, created on first start."),
                                   QStringLiteral("file"), QStringLiteral("orvane-server.db"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Fill the store: \"demo\"."),
                                     QStringLiteral("what"));
    const QCommandLineOption catalogueOpt(QStringLiteral("catalogue"),
                                          QStringLiteral("LocalData.mdb (SQLite) naming each model's parameters;"
                                                         " default: LocalData.mdb beside the program or here."),
                                          QStringLiteral("file"));
    const QCommandLineOption pollOpt(QStringLiteral("poll"), QStringLiteral("Seconds between readings (0: off)."),
                                     QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption lineOpt(QStringLiteral("line-state"),
                                     QStringLiteral("Seconds between line-state reports (0: only on changes)."),
                                     QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption limitOpt(QStringLiteral("packet-limit"),
                                      QStringLiteral("Largest device frame the clients may send (bytes)."),
                                      QStringLiteral("bytes"), QStringLiteral("500"));
    const QCommandLineOption codePageOpt(QStringLiteral("codepage"), QStringLiteral("Code page of the frame text."),
                                         QStringLiteral("name"), QStringLiteral("windows-1252"));
    const QCommandLineOption unitOpt(QStringLiteral("unit"),
                                     QStringLiteral("Host an in-process unit too (repeatable)."),
                                     QStringLiteral("code:type"));
    const QCommandLineOption noUnitsOpt(QStringLiteral("no-units"),
                                        QStringLiteral("Host none of the stored in-process units."));
    const QCommandLineOption backfillOpt(QStringLiteral("backfill"),
                                         QStringLiteral("Hours of readings, one a minute, to fill in for each hosted unit that has none (720: a month)."),
                                         QStringLiteral("hours"), QStringLiteral("0"));
    for (const auto *o : {&portOpt, &listenOpt, &dbOpt, &seedOpt, &catalogueOpt, &pollOpt, &lineOpt, &limitOpt,
                          &codePageOpt, &unitOpt, &noUnitsOpt, &backfillOpt})
        parser.addOption(*o);
    // process() handles --help itself and ends the program on an unknown option or a missing
    // option value.
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // toUInt fails on text that is not a number. The range test rejects numbers too large for a
    // 16-bit port before the later quint16 cast.
    if (!ok || port > 65535) {
        err << "orvane-server-sim: bad --port\n";
        return 2;
    }
    // --seed may be left out, but when it is given it must be exactly "demo".
    if (parser.isSet(seedOpt) && parser.value(seedOpt) != QLatin1String("demo")) {
        err << "orvane-server-sim: --seed knows only \"demo\"\n";
        return 2;
    }

    ServerSimOptions options;
    options.databasePath = parser.value(dbOpt);
    options.codePage = parser.value(codePageOpt).toLatin1();
    // A value that is not a number reads as 0 and so turns polling off. The line-state interval
    // below behaves the same way.
    options.pollIntervalMs = parser.value(pollOpt).toInt() * 1000;
    options.lineStateIntervalMs = parser.value(lineOpt).toInt() * 1000;
    options.packetLimit = parser.value(limitOpt).toInt();
    // Without --catalogue, the program directory is searched first and then the working directory.
    // When neither holds LocalData.mdb, cataloguePath stays empty.
    if (parser.isSet(catalogueOpt)) {
        options.cataloguePath = parser.value(catalogueOpt);
    } else {
        for (const QString &dir : {QCoreApplication::applicationDirPath(), QDir::currentPath()}) {
            const QString candidate = QDir(dir).filePath(QStringLiteral("LocalData.mdb"));
            if (QFileInfo(candidate).isFile()) {
                options.cataloguePath = candidate;
                break;
            }
        }
    }

    ServerSim server(options);
    // A store or catalogue that cannot be opened ends the program with status 1. Bad arguments end
    // it with status 2.
    if (!server.open()) {
        err << "orvane-server-sim: " << server.errorString() << '\n';
        return 1;
    }
    // Seeding runs only after open() succeeds, so the store exists when it is filled.
    if (parser.isSet(seedOpt))
        server.seedDemo();
    // hosted lists only the units this process hosts. The backfill handler uses it to ignore units
    // that connect over the network.
    QStringList hosted;
    if (!parser.isSet(noUnitsOpt)) {
        server.hostStoredUnits();
        for (const auto &u : server.store().hostedUnits())
            hosted.append(u.first);
    }
    for (const QString &unitArg : parser.values(unitOpt)) {
        const QStringList parts = unitArg.split(QLatin1Char(':'));
        bool typeOk = false;
        // A missing type part reads as an empty string, and toUInt then fails. Either way the
        // argument is rejected just below.
        const uint type = parts.value(1).toUInt(&typeOk, 16);
        if (parts.size() != 2 || parts.at(0).isEmpty() || !typeOk || type > 0x7F) {
            err << "orvane-server-sim: bad --unit " << unitArg << " (want CODE:TYPE, type in hex)\n";
            return 2;
        }
        // The type is passed on as two upper-case hex digits: "5" becomes "05" and "1f" becomes
        // "1F".
        server.hostUnit(server.makeUnit(parts.at(0), QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper()));
        hosted.append(parts.at(0));
    }
    const int backfill = parser.value(backfillOpt).toInt();
    // The handler captures hosted by value and server by reference. server stays alive until
    // app.exec() returns. A --backfill value that is not a number reads as 0 and turns backfill
    // off.
    if (backfill > 0) {
        // Once the units are on line, fill in readings for those that have none yet.
        QObject::connect(&server.units(), &UnitHub::unitOnline, &server,
                         [&server, backfill, hosted](const QString &code, const QString &type) {
                             // Because the count must be zero, a restart over a store that already
                             // holds readings fills nothing in. With a catalogue, --backfill 720
                             // means 43200 readings ending a minute before the unit came on line.
                             if (!hosted.contains(code) || server.store().readingCount(code) != 0)
                                 return;
                             // One reading a minute up to now; hourly polls without a catalogue.
                             if (server.catalogue())
                                 HistoryBackfill::fill(server.store(), *server.catalogue(), code, type,
                                                       QDateTime::currentDateTime().addSecs(-60), backfill * 60);
                             else
                                 server.units().backfill(code, backfill);
                         });
    }

    // Without --listen, the server accepts connections on every interface.
    const QHostAddress address =
        parser.isSet(listenOpt) ? QHostAddress(parser.value(listenOpt)) : QHostAddress(QHostAddress::Any);
    if (!server.start(quint16(port), address)) {
        err << "orvane-server-sim: " << server.errorString() << '\n';
        return 1;
    }
    // The line is flushed at once because stdout is block-buffered when it goes to a pipe.
    std::printf("orvane-server-sim: listening on port %u, store %s, catalogue %s\n", unsigned(server.port()),
                qPrintable(QFileInfo(options.databasePath).absoluteFilePath()),
                server.hasCatalogue() ? qPrintable(options.cataloguePath) : "none (no readings kept)");
    std::fflush(stdout);
    return app.exec();
}
