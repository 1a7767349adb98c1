// orvane-decode as a program: on a log the client itself wrote in its message pane
// (relayed replies of a simulated unit, one with a broken CRC, a report), on garbage
// lines, on frames given as arguments; exit codes, text and JSON.
#include "../query/QueryFixture.h"
#include "DecodeFixture.h"
#include "UnitEngine.h"
#include "app/MessagePane.h"
#include "protocol/hex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The outcome of one run of the program. exitCode stays -1 when the program did not finish within
// the wait or did not exit normally.
struct Run
{
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// Runs the built program with the shipped catalogue, passing --db ahead of args. Standard input is
// the given file or the null device, so a run with frames as arguments never waits for input.
// Standard error is split into its non-empty lines.
Run decode(const QStringList &args, const QString &inputFile = QString())
{
    QProcess p;
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    else
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ORVANE_BIN_DIR "/orvane-decode"),
            QStringList{QStringLiteral("--db"), QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb")} + args);
    Run r;
    // After 30 s the run is abandoned: r keeps exit code -1 and empty output.
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.errLines = QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    return r;
}

// With --json the program writes one object per line. A line that is not a JSON object yields an
// empty QJsonObject, which fails the later checks instead of being dropped.
QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

// A query from the client to the unit at the other end (site 12345678, sub-device FF),
// as it travels.
QByteArray queryWire(const QString &objects, int serial)
{
    // The serial travels low byte first: 1 gives 01 00, and 0x0203 gives 03 02. arg writes
    // lowercase hex, hence the toUpper before the CRC.
    QString body = QStringLiteral("010178563412FF") + QStringLiteral("%1%2").arg(serial & 0xFF, 2, 16, QLatin1Char('0')).arg(serial >> 8, 2, 16, QLatin1Char('0'))
                   + QStringLiteral("800102FF") + objects;
    body = body.toUpper();
    const QString crc = GetCRC16(body);
    // GetCRC16 gives the CRC high byte first, but the frame carries it low byte first, so the two
    // halves are swapped before escaping.
    return EscapeFrame(*HexToBytes(QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E")));
}

} // namespace

class TestDecodeProgram : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the file's path, or an empty string if the file cannot be opened. With an empty
    // path, decode reads the null device.
    QString write(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text.toUtf8());
        return path;
    }

private slots:
    void initTestCase()
    {
        // Without the built program every test here would fail, so the whole class is skipped.
        if (!QFile::exists(QStringLiteral(ORVANE_BIN_DIR "/orvane-decode")))
            QSKIP("orvane-decode is not built");
    }

    // Feeds four replies of a simulated unit through the client's message pane, saves the pane's
    // text and decodes it. The replies are the levels (serial 1), a reply with a damaged CRC
    // (serial 2), a heartbeat report and the network reply (serial 3).
    void logTheClientWrote()
    {
        // netD is state shared with earlier tests; resetting it starts this test from a clean
        // state.
        netD().reset();
        QString why;
        QVERIFY2(loadShippedCatalogue(&why), qPrintable(why));
        QueryWindow w(m_dir.path());
        NetD &d = netD();
        d.DictateTest = true;
        d.OperateEquipmentCode = QStringLiteral("DOCK01");
        d.OperateEquipmentType = QStringLiteral("01");
        // A site with a flag byte and an escape byte: every reply travels escaped.
        UnitEngine unit(1, QStringLiteral("DOCK01"), 0x7E5E0102, d.catalogue);
        // Readings of our choosing, checked on the wire, so the decoder's texts can be
        // compared with literal values rather than with a conversion of its own kind.
        const QHash<QString, QPair<QString, QByteArray>> readings{
            {"0542", {"-70", "BA"}}, {"0562", {"-81", "AF"}}, {"0572", {"-95", "A1"}}, {"0582", {"-64", "C0"}}};
        // Each reading is checked as its wire byte: -70 is 256 - 70 = 186 = BA, and likewise -81
        // is AF, -95 is A1 and -64 is C0.
        for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
            QVERIFY(unit.setReading(it.key(), it.value().first));
            QCOMPARE(unit.value(it.key()).toHex().toUpper(), it.value().second);
        }
        const QHash<QString, QString> network{{"0130", "10.20.30.40"}, {"0131", "5212"}, {"0133", "192.168.7.23"}};
        for (auto it = network.cbegin(); it != network.cend(); ++it)
            QVERIFY(unit.setReading(it.key(), it.value()));
        QCOMPARE(unit.value("0130").toHex().toUpper(), QByteArray("0A141E28"));
        QCOMPARE(unit.value("0133").toHex().toUpper(), QByteArray("C0A80717"));
        // Each query object is a length byte, the code low byte first and a zero value; for
        // example, 04 42 05 00 asks for 0542.
        const QString levels = QStringLiteral("04420500046205000472050004820500");
        const QString networkQuery = QStringLiteral("07300100000000053101000007330100000000");
        auto relay = [&](const QByteArray &wire) {
            w.query->NetPackageShow(relayPayload(QStringLiteral("DOCK01"), BytesToHex(wire)));
        };
        relay(unit.handleFrame(queryWire(levels, 1)));
        QByteArray broken = unit.handleFrame(queryWire(networkQuery, 2));
        // Flips the low bit of the byte before the end flag, which lies in the CRC. The pane then
        // marks the line, and the decoder reports a CRC mismatch.
        broken[broken.size() - 2] = char(broken[broken.size() - 2] ^ 0x01);
        relay(broken);
        relay(unit.heartbeatReport());
        relay(unit.handleFrame(queryWire(networkQuery, 3)));

        const QString log = w.main->mmoCommInfo->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("(Truly ")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Check code error")), qPrintable(log));
        const QStringList lines = log.split(u'\n');
        QCOMPARE(lines.size(), 8); // a header line and a frame line per reply
        // The 1-based number of the damaged frame line, counted the way the decoder numbers lines.
        int brokenLine = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QStringLiteral("Check code error")))
                brokenLine = i + 1;
        const QString path = write(QStringLiteral("pane.txt"), log);

        // One failing line among four frames gives exit code 1 and a single stderr line naming it,
        // while the other three decode OK. Site 7E5E0102 in the text shows that the escapes were
        // undone.
        const Run text = decode({}, path);
        QCOMPARE(text.exitCode, 1);
        QCOMPARE(text.errLines.size(), 1);
        QVERIFY2(text.errLines[0].startsWith(QStringLiteral("orvane-decode: line %1: CRC mismatch").arg(brokenLine)),
                 qPrintable(text.errLines[0]));
        QCOMPARE(text.out.count(QStringLiteral("Frame (line ")), 4);
        QCOMPARE(text.out.count(QStringLiteral("  Result: OK\n")), 3);
        QCOMPARE(text.out.count(QStringLiteral("  Result: FAILED")), 1);
        QVERIFY(text.out.contains(QStringLiteral("    Site No.: 7E5E0102\n")));
        QVERIFY(text.out.contains(QStringLiteral("      Results: Error(Reference value ")));
        for (const QString &code : {QStringLiteral("0542"), QStringLiteral("0562"), QStringLiteral("0572"), QStringLiteral("0582")}) {
            const QString shown = QStringLiteral("    %1  %2 = %3 dBm  [").arg(code, unit.parameterName(code), readings.value(code).first);
            QVERIFY2(text.out.contains(shown), qPrintable(shown + "\n" + text.out));
        }

        const Run json = decode({QStringLiteral("--json")}, path);
        QCOMPARE(json.exitCode, 1);
        QCOMPARE(json.errLines, text.errLines);
        const QList<QJsonObject> frames = jsonLines(json.out);
        QCOMPARE(frames.size(), 4);
        QList<bool> ok;
        for (const QJsonObject &f : frames)
            ok << f.value("ok").toBool();
        // The order follows the relay order, in which the second reply is the damaged one.
        QCOMPARE(ok, (QList<bool>{true, false, true, true}));
        QCOMPARE(frames[1].value("line").toInt(), brokenLine);
        QCOMPARE(frames[1].value("crc").toObject().value("ok").toBool(), false);
        // frames[2] is the heartbeat report, whose serial passes its check.
        QCOMPARE(frames[2].value("command").toString(), QStringLiteral("01"));
        QCOMPARE(frames[2].value("serial").toObject().value("ok").toBool(), true);
        for (const QJsonObject &f : {frames[0], frames[3]}) {
            QCOMPARE(f.value("site").toString(), QStringLiteral("7E5E0102"));
            // The program's un-escaping matches the client's own ReceiveTransFormat. The two texts
            // differ because the site bytes 7E and 5E needed escapes.
            QCOMPARE(f.value("frame").toString(), ReceiveTransFormat(f.value("escaped").toString()));
            QVERIFY(f.value("frame").toString() != f.value("escaped").toString());
            const QJsonArray objects = f.value("objects").toArray();
            QCOMPARE(objects.size(), f == frames[0] ? 4 : 3);
            for (const QJsonValue &v : objects) {
                const QJsonObject o = v.toObject();
                const QString code = o.value("code").toString();
                QCOMPARE(o.value("value").toString(), f == frames[0] ? readings.value(code).first : network.value(code));
                QCOMPARE(o.value("name").toString(), unit.parameterName(code));
            }
        }

        // Without the broken line the whole log decodes.
        QStringList good = lines;
        // brokenLine is 1-based, hence the -1. The damaged reply's header line stays and decodes
        // as an event, so the run exits 0.
        good.removeAt(brokenLine - 1);
        QCOMPARE(decode({}, write(QStringLiteral("good.txt"), good.join(u'\n'))).exitCode, 0);
    }

    void garbageLinesDoNotStopTheRun()
    {
        const QString frame = makeFrame(QStringLiteral("046205BA"));
        const QString input = QStringLiteral("garbage\n") + frame + QStringLiteral("\n7E0101ZZ\n\n\x01\x02\xff\n")
                              + QStringLiteral("0102030405\n") + QString(3000, u'A') + u'\n' + frame + u'\n';
        const Run r = decode({}, write(QStringLiteral("garbage.txt"), input));
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errLines.size(), 5);
        QVERIFY(r.errLines[0].startsWith(QStringLiteral("orvane-decode: line 1: not a hex frame")));
        QVERIFY(r.errLines[1].startsWith(QStringLiteral("orvane-decode: line 3: not a hex frame")));
        QVERIFY(r.errLines[2].startsWith(QStringLiteral("orvane-decode: line 5: not a hex frame")));
        QVERIFY(r.errLines[3].startsWith(QStringLiteral("orvane-decode: line 6: the frame does not begin")));
        QVERIFY(r.errLines[4].startsWith(QStringLiteral("orvane-decode: line 7: the frame does not begin")));
        QCOMPARE(r.out.count(QStringLiteral("Frame (line ")), 4);
        QVERIFY(r.out.contains(QStringLiteral("Frame (line 8): ") + frame));
        QCOMPARE(r.out.count(QStringLiteral("  Result: OK\n")), 2);
    }

    void paneWordsThatLookLikeHexAreSkipped()
    {
        const QString frame = makeFrame(QStringLiteral("046205BA"));
        const QString input = QStringLiteral("08:15:02->ACE unit answered\n08:15:03->0A BEEF\n08:15:04->") + frame + u'\n';
        const Run r = decode({}, write(QStringLiteral("hexwords.txt"), input));
        QCOMPARE(r.errLines, QStringList());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.count(QStringLiteral("Frame (line ")), 1);
        QVERIFY(r.out.contains(QStringLiteral("Frame (line 3): ") + frame));
    }

    // Each argument is decoded as its own line, numbered from 1; lower case is accepted.
    void framesAsArguments()
    {
        const QString frame = makeFrame(QStringLiteral("046205BA"));
        const Run r = decode({QStringLiteral("--json"), frame, frame.toLower()});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.errLines.isEmpty());
        const QList<QJsonObject> frames = jsonLines(r.out);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[1].value("line").toInt(), 2);
        QCOMPARE(frames[0].value("objects").toArray()[0].toObject().value("value").toString(), QStringLiteral("-70"));
        QCOMPARE(frames[0].value("objects").toArray()[0].toObject().value("unit").toString(), QStringLiteral("dBm"));
    }

    // --help exits 0 and names the options. A database that cannot be opened exits 2 and names the
    // file. --type refuses 300 and a word with exit 2, accepts 09 even though the leading zero
    // would make it invalid octal, and reads 0x0A as hex.
    void usage()
    {
        const Run help = decode({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        for (const char *word : {"--json", "--db", "--type", "Exit status", "(Truly"})
            QVERIFY2(help.out.contains(QLatin1String(word)), word);

        // QProcess is used directly here because decode always passes the shipped database with
        // --db.
        QProcess p;
        p.start(QStringLiteral(ORVANE_BIN_DIR "/orvane-decode"),
                {QStringLiteral("--db"), m_dir.filePath(QStringLiteral("missing.mdb")), QStringLiteral("7E7E")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("missing.mdb")));

        QCOMPARE(decode({QStringLiteral("--type"), QStringLiteral("300"), QStringLiteral("7E7E")}).exitCode, 2);
        QCOMPARE(decode({QStringLiteral("--type"), QStringLiteral("Alder"), QStringLiteral("7E7E")}).exitCode, 2);
        // A model number with a leading zero is decimal.
        const QString frame = makeFrame(QStringLiteral("046205BA"));
        QCOMPARE(decode({QStringLiteral("--type"), QStringLiteral("09"), frame}).exitCode, 0);
        QCOMPARE(decode({QStringLiteral("--type"), QStringLiteral("0x0A"), frame}).exitCode, 0);
    }
};

QTEST_MAIN(TestDecodeProgram)
#include "tst_decode_program.moc"
