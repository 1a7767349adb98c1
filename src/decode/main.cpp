// orvane-decode: takes logged device frames apart on the command line.
#include "decode/LogLineDecoder.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

namespace {

// Shown by --help above the option list; it is the only place the exit statuses and the accepted
// line forms are described to the user.
const char *const kDescription = R"HELP(Takes Orvane device frames apart: the three layers with their CRC and
serial-number checks, and the data objects with names, values and units from the
parameter catalogue of a LocalData.mdb.

Frames are hex text, one per argument, or one per line of standard input when no
frame is given. Lines copied from the client's message pane are accepted as they
are: a leading "hh:mm:ss->" time stamp, blanks between bytes, the "(Truly ...)"
form and notes after the frame are ignored; the frame is taken as it travels and
its escapes (5E 5D, 5E 7D) are undone. Time-stamped pane lines without a frame
(such as "12:00:01->Receive (Equipment:...)") and blank lines are skipped.

A line fails when it holds no hex frame, when its frame does not un-escape
(no 7E flag at either end, a stray 7E or 5E inside), is too short to parse, has a
malformed data object or a value that cannot be converted, or when its CRC does
not match. Each failed line gets one line on standard error and the run goes on;
the layers of a failed frame are still printed as far as they go.

Exit status: 0 when every line decoded, 1 when any line failed, 2 when the
database cannot be read or the options are wrong.

Example:
  orvane-decode 7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E
  orvane-decode --json < pane-log.txt)HELP";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-decode"));
    // Standard error is for failed lines; the libraries' notes would crowd them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("The LocalData.mdb with the parameter catalogue (default: the one beside the program)."),
                                      QStringLiteral("path"));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Print one JSON object per frame, one per line, instead of text."));
    const QCommandLineOption typeOption(QStringLiteral("type"),
                                        QStringLiteral("The booster model (equipment type number, 1-255, decimal or 0x hex) whose parameter names to use; by default each parameter gets the name of the first model that shows it."),
                                        QStringLiteral("number"));
    parser.addOptions({dbOption, jsonOption, typeOption});
    parser.addPositionalArgument(QStringLiteral("frames"), QStringLiteral("Frames as hex text; standard input when none."),
                                 QStringLiteral("[frame...]"));
    // process() handles --help itself and ends the program there, so everything below runs only
    // with options it accepted.
    parser.process(app);

    QTextStream err(stderr);
    DecodeOptions options;
    // The number is stored as two upper-case hex digits, the form DecodeOptions expects. For
    // example "--type 0x1a" gives 26 and then "1A", and "--type 7" gives "07". A bare "0x" fails
    // toInt, and the 1 to 255 range keeps the text at exactly two digits.
    if (parser.isSet(typeOption)) {
        bool ok = false;
        const QString text = parser.value(typeOption).trimmed();
        const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const int type = hex ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
        if (!ok || type < 1 || type > 255) {
            err << "orvane-decode: --type needs a model number from 1 to 255\n";
            return 2;
        }
        options.EquipmentType = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
    }

    // Without --db the catalogue is looked for beside the executable, not in the current
    // directory.
    const QString dbPath = parser.isSet(dbOption) ? parser.value(dbOption)
                                                  : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("LocalData.mdb"));
    Catalogue catalogue;
    {
        // The database handle lives only in this block and is needed only to load the catalogue;
        // nothing after it reads the database.
        QString why;
        auto db = openLocalDatabase(dbPath, &why);
        if (!db) {
            err << "orvane-decode: " << why << '\n';
            return 2;
        }
        try {
            // A load that throws is reported with the path and ends the run with status 2, like an
            // unopenable file.
            catalogue.LoadLocalParameterList(*db);
        } catch (const std::exception &e) {
            err << "orvane-decode: the catalogue of " << QDir::toNativeSeparators(dbPath)
                << " cannot be read: " << QString::fromLocal8Bit(e.what()) << '\n';
            return 2;
        }
    }

    QTextStream out(stdout);
    const bool json = parser.isSet(jsonOption);
    bool anyFailed = false;
    // Used only for text output, to put one blank line between frames but none before the first.
    bool firstFrame = true;
    // Blank and Event lines produce nothing. NotHex lines produce nothing on standard output but
    // still fail through failed(). Frame lines are printed even when they failed, so a broken
    // frame's layers appear along with its standard-error line.
    auto handle = [&](const QString &line, int number) {
        const DecodedLine d = DecodeLogLine(line, number, catalogue, options);
        if (d.kind == DecodedLine::Kind::Blank || d.kind == DecodedLine::Kind::Event)
            return;
        if (d.kind == DecodedLine::Kind::Frame) {
            if (json) {
                out << QJsonDocument(DecodedLineJson(d)).toJson(QJsonDocument::Compact) << '\n';
            } else {
                if (!firstFrame)
                    out << '\n';
                out << DecodedLineText(d);
            }
            firstFrame = false;
            // Each result is flushed at once so that standard output and the standard-error lines
            // stay in step when both go to the same place.
            out.flush();
        }
        if (d.failed()) {
            anyFailed = true;
            err << "orvane-decode: " << DecodedLineError(d) << '\n';
            err.flush();
        }
    };

    // Arguments are numbered from 1 in the order given. Standard-input lines are counted from 1
    // including the skipped ones, so an error's line number matches the line in the input file.
    const QStringList frames = parser.positionalArguments();
    if (!frames.isEmpty()) {
        for (int i = 0; i < frames.size(); ++i)
            handle(frames[i], i + 1);
    } else {
        QFile in;
        // QFile wraps the already open stdin stream rather than opening a file by name.
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err << "orvane-decode: cannot read standard input\n";
            return 2;
        }
        int number = 0;
        while (!in.atEnd())
            handle(QString::fromUtf8(in.readLine()), ++number);
    }
    // Status 1 if any line failed, even when later lines decoded.
    return anyFailed ? 1 : 0;
}
