// The layer tree of a device frame: node texts, the CRC and serial-number checks, which
// nodes open, and how far a broken text gets.
#include "protocol/catalogue.h"
#include "protocol/crc16.h"
#include "protocol/frametree.h"

#include "../protocol/tst_catalogue_memorydb.h"

#include <QtTest>

namespace {

// The digits just before the closing 7E, "7922", are the CRC with its low byte first; the tree
// shows them as "Check unit: 2279", and the rows in crcCheck_data edit them.
const QString kQueryFrame = QStringLiteral("7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");

// The tree as indented lines; "+" marks an expanded node.
QString flatten(const QList<TFrameTreeNode> &nodes, int depth = 0)
{
    // Each level indents two spaces, and the sign before a node's text is "+" when it is expanded
    // and "-" when not; children follow their parent.
    QString out;
    for (const TFrameTreeNode &n : nodes) {
        out += QString(2 * depth, u' ') + (n.Expanded ? u'+' : u'-') + n.Text + u'\n';
        out += flatten(n.Children, depth + 1);
    }
    return out;
}

// An un-escaped frame with a correct CRC around body (bytes 1 .. n-4).
QString withCrc(const QString &body)
{
    // GetCRC16 gives four hex digits, high byte first, and the frame carries them low byte first,
    // so "2279" is written as "7922".
    const QString crc = GetCRC16(body);
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// Site 12345678, sub-device 1, the serial number, NP flag, command and response.
QString frameWith(int serial, const QString &np, const QString &command, const QString &response,
                  const QString &objects = QStringLiteral("0441010700"))
{
    // The serial number is written low byte first: 0x8005 gives "05" then "80". The base-16 arg
    // yields lower-case digits, which the toUpper below raises before the CRC is taken.
    const QString serialHex = QStringLiteral("%1%2").arg(serial & 0xFF, 2, 16, QLatin1Char('0')).arg(serial >> 8, 2, 16, QLatin1Char('0'));
    // Between the sub-device byte and the command come the serial number, the NP flag np and a
    // fixed "01" protocol byte, in the same order as in kQueryFrame.
    return withCrc((QStringLiteral("010178563412") + QStringLiteral("01") + serialHex + np + QStringLiteral("01") + command
                    + response + objects)
                       .toUpper());
}

// Depth first, with a node checked before its children: the first node whose text starts with
// prefix wins. The pointer is into nodes and lasts only as long as that list.
const TFrameTreeNode *find(const QList<TFrameTreeNode> &nodes, const QString &prefix)
{
    for (const TFrameTreeNode &n : nodes) {
        if (n.Text.startsWith(prefix))
            return &n;
        if (const TFrameTreeNode *c = find(n.Children, prefix))
            return c;
    }
    return nullptr;
}

QStringList childTexts(const TFrameTreeNode *n)
{
    QStringList out;
    // A null node gives an empty list, so a missing node fails a comparison instead of crashing.
    if (n)
        for (const TFrameTreeNode &c : n->Children)
            out << c.Text;
    return out;
}

} // namespace

class TestFrameTree : public QObject
{
    Q_OBJECT
    Catalogue m_catalogue;

private slots:
    void initTestCase()
    {
        MemoryDatabase db = emptyCatalogueDb();
        // The tree shows the part after "&": command 02 comes out as "Results: Query" and response
        // FF as "Results: Command".
        db.addRow(QStringLiteral("MapCommFlag"), {"01", "x&Report"});
        db.addRow(QStringLiteral("MapCommFlag"), {"02", "x&Query"});
        db.addRow(QStringLiteral("ResponseFlag"), {"00", "x&Success"});
        db.addRow(QStringLiteral("ResponseFlag"), {"FF", "x&Command"});
        m_catalogue.LoadLocalParameterList(db);
    }

    void wholeTreeOfTheLocalQueryFrame()
    {
        const TFrameAnalysis a = AnalyseFrameLayers(kQueryFrame, &m_catalogue);
        QVERIFY(a.complete());
        QVERIFY(a.crcOk && a.serialOk);
        // ObjStr is the objects that follow the command and response bytes, up to the CRC.
        QCOMPARE(a.record.ObjStr, QStringLiteral("07300100000000053101000007330100000000"));
        const QString expected = QStringLiteral(
            "+Access layer(AP)\n"
            "  -Start signs: 7E\n"
            "    -Lenght: 1\n"
            "  -Type of agreement: 01\n"
            "  -Bearing type agreement: 01\n"
            "  -Data unit: 78563412FF0100800102FF07300100000000053101000007330100000000\n"
            "    -Results: wait for deal...\n"
            "  -Check unit: 2279\n"
            "    -Value: 8825\n"
            "    -Length: 2\n"
            "    -Results: OK\n"
            "  -End signs: 7E\n"
            "+Network layer(NP)\n"
            "  -Site No.: 12345678\n"
            "    -Value: 305419896\n"
            "    -Length: 4\n"
            "  -Equipment No.: 255\n"
            "    -Value: 255\n"
            "    -Length: 1\n"
            "  - Package serial number:0001\n"
            "    -Value: 1\n"
            "    -Length: 2\n"
            "    -Results: OK\n"
            "  -NP signs of interaction: 80\n"
            "    -Results: Normal Command Request\n"
            "  -Application Protocol logo: 01\n"
            "  -Data Unit: 02FF07300100000000053101000007330100000000\n"
            "    -Results: Wait for Deal...\n"
            "+Application Layer(MAP)\n"
            "  -Command logo: 02\n"
            "    -Results: Query\n"
            "  -Responses signs: FF\n"
            "    -Results: Command\n"
            "  -Data Unit: 07300100000000053101000007330100000000\n"
            "    -Results: Wait for Deal...\n");
        QCOMPARE(flatten(a.layers), expected);
    }

    void crcCheck_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<bool>("expanded");
        QString lastByte = kQueryFrame;
        // Index size - 4 is the second CRC digit pair, "22", so the frame ends "79237E" and its
        // CRC reads 0x2379.
        lastByte.replace(lastByte.size() - 4, 2, QStringLiteral("23"));
        QString swapped = kQueryFrame;
        // The first four of the last six digits, "7922", become "2279": the right value in the
        // wrong byte order, read as 0x7922.
        swapped.replace(swapped.size() - 6, 4, QStringLiteral("2279"));
        // Value is the CRC read from the frame, in decimal: 0x2279 = 8825, 0x2379 = 9081, 0x7922 =
        // 31010. An error names the computed value.
        QTest::newRow("good") << kQueryFrame << "Check unit: 2279"
                              << QStringList{"Value: 8825", "Length: 2", "Results: OK"} << false;
        QTest::newRow("last CRC byte changed")
            << lastByte << "Check unit: 2379"
            << QStringList{"Value: 9081", "Length: 2", "Results: Error(Reference value 2279)"} << true;
        QTest::newRow("CRC bytes swapped")
            << swapped << "Check unit: 7922"
            << QStringList{"Value: 31010", "Length: 2", "Results: Error(Reference value 2279)"} << true;
    }
    void crcCheck()
    {
        QFETCH(QString, frame);
        const TFrameAnalysis a = AnalyseFrameLayers(frame, &m_catalogue);
        QVERIFY(a.complete());
        const TFrameTreeNode *check = find(a.layers, QStringLiteral("Check unit: "));
        QVERIFY(check);
        QFETCH(QString, node);
        QCOMPARE(check->Text, node);
        QFETCH(QStringList, children);
        QCOMPARE(childTexts(check), children);
        QFETCH(bool, expanded);
        QCOMPARE(check->Expanded, expanded);
        // The Check unit node is expanded exactly when the CRC did not match.
        QCOMPARE(a.crcOk, !check->Expanded);
    }

    void serialRange_data()
    {
        QTest::addColumn<int>("serial");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The accepted range depends on the command: command 01 takes 8000 to 8FFF, 03 takes 0000
        // to 7FFF, and 02 refuses 8005.
        QTest::newRow("report 8005") << 0x8005 << "01" << " Package serial number:8005" << true;
        QTest::newRow("query answer 8005") << 0x8005 << "02" << " Package serial number:8005" << false;
        QTest::newRow("report 8000") << 0x8000 << "01" << " Package serial number:8000" << true;
        QTest::newRow("report 8FFF") << 0x8FFF << "01" << " Package serial number:8FFF" << true;
        QTest::newRow("report 9000") << 0x9000 << "01" << " Package serial number:9000" << false;
        QTest::newRow("report 7FFF") << 0x7FFF << "01" << " Package serial number:7FFF" << false;
        QTest::newRow("set 0000") << 0 << "03" << " Package serial number:0000" << true;
        QTest::newRow("set 7FFF") << 0x7FFF << "03" << " Package serial number:7FFF" << true;
        QTest::newRow("set 8000") << 0x8000 << "03" << " Package serial number:8000" << false;
    }
    void serialRange()
    {
        QFETCH(int, serial);
        QFETCH(QString, command);
        QFETCH(bool, ok);
        // The NP flag and the response are both "00" here; only the serial number and the command
        // vary.
        const TFrameAnalysis a = AnalyseFrameLayers(frameWith(serial, "00", command, "00"), &m_catalogue);
        QVERIFY(a.complete() && a.crcOk);
        QFETCH(QString, text);
        const TFrameTreeNode *node = find(a.layers, QStringLiteral(" Package serial number:"));
        QVERIFY(node);
        QCOMPARE(node->Text, text);
        QCOMPARE(childTexts(node),
                 (QStringList{"Value: " + QString::number(serial), "Length: 2", ok ? "Results: OK" : "Results: Error"}));
        QCOMPARE(node->Expanded, !ok);
        // The node expands on failure, and serialOk follows the same check.
        QCOMPARE(a.serialOk, ok);
    }

    // An escaped frame is taken as it stands: the escape pairs stay in the data units
    // and the CRC, computed over the un-escaped bytes, no longer matches.
    void escapesAreNotUndone()
    {
        // With objects "0430015E" the helper's CRC matches, which this line confirms before the
        // edit.
        const QString frame = frameWith(1, "00", "02", "00", QStringLiteral("0430015E"));
        QVERIFY(AnalyseFrameLayers(frame, &m_catalogue).crcOk);
        QString escaped = frame;
        // Only the objects grow by "5D"; the CRC digits stay those computed for the shorter frame.
        escaped.replace(QStringLiteral("0430015E"), QStringLiteral("0430015E5D"));
        const TFrameAnalysis a = AnalyseFrameLayers(escaped, &m_catalogue);
        QVERIFY(a.complete());
        QCOMPARE(a.record.ObjStr, QStringLiteral("0430015E5D"));
        QVERIFY(!a.crcOk);
        QVERIFY(find(a.layers, QStringLiteral("Check unit: "))->Expanded);
    }

    void textsThatAreNotAWholeFrame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("tree");
        QString badObject = kQueryFrame;
        // Index 40 falls inside the objects, which start at index 28 after the flag, the two
        // agreement bytes, site, equipment, serial, NP flag, protocol, command and response
        // digits.
        badObject[40] = u'G';
        QTest::newRow("no start flag") << "010203" << int(TFrameAnalysis::Outcome::NoStartFlag) << "";
        // The start flag must be an upper-case "7E"; lower-case text is not taken as a frame.
        QTest::newRow("lower-case start") << kQueryFrame.toLower() << int(TFrameAnalysis::Outcome::NoStartFlag) << "";
        // Tree rows use "|" for line ends, which are turned into newlines before comparing.
        QTest::newRow("flag only") << "7E" << int(TFrameAnalysis::Outcome::Incomplete)
                                   << "+Access layer(AP)|  -Start signs: 7E|    -Lenght: 1|";
        // Fields read from the front stop at the text's end before the CRC's six digits.
        QTest::newRow("cut after the serial number")
            << "7E010178563412FF0100" + QStringLiteral("112233") << int(TFrameAnalysis::Outcome::Incomplete)
            << "+Access layer(AP)|  -Start signs: 7E|    -Lenght: 1|  -Type of agreement: 01|"
               "  -Bearing type agreement: 01|  -Data unit: 78563412FF0100|    -Results: wait for deal...|"
               "+Network layer(NP)|  -Site No.: 12345678|    -Value: 305419896|    -Length: 4|"
               "  -Equipment No.: 255|    -Value: 255|    -Length: 1|"
               "  - Package serial number:0001|    -Value: 1|    -Length: 2|    -Results: OK|";
        // A digit that is not hex inside the objects: the head is read, nothing measured
        // from the end is.
        QTest::newRow("not hex in the objects")
            << badObject << int(TFrameAnalysis::Outcome::Incomplete)
            << "+Access layer(AP)|  -Start signs: 7E|    -Lenght: 1|  -Type of agreement: 01|"
               "  -Bearing type agreement: 01|"
               "+Network layer(NP)|  -Site No.: 12345678|    -Value: 305419896|    -Length: 4|"
               "  -Equipment No.: 255|    -Value: 255|    -Length: 1|"
               "  - Package serial number:0001|    -Value: 1|    -Length: 2|    -Results: OK|"
               "  -NP signs of interaction: 80|    -Results: Normal Command Request|"
               "  -Application Protocol logo: 01|"
               "+Application Layer(MAP)|  -Command logo: 02|    -Results: Query|"
               "  -Responses signs: FF|    -Results: Command|";
        // An odd number of digits is Incomplete; its tree is not spelled out, only checked below
        // to hold no NP or MAP data unit.
        QTest::newRow("odd digit count") << kQueryFrame + "0" << int(TFrameAnalysis::Outcome::Incomplete)
                                         << QString();
    }
    void textsThatAreNotAWholeFrame()
    {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        const TFrameAnalysis a = AnalyseFrameLayers(text, &m_catalogue);
        QFETCH(int, outcome);
        QCOMPARE(int(a.outcome), outcome);
        // No row gets as far as reading a CRC.
        QVERIFY(!a.crcRead);
        // A text without a start flag yields no tree at all. For the other rows, an empty tree
        // column checks only that no "Data Unit: " node exists; the capital U matches the NP and
        // MAP nodes, since the AP node reads "Data unit: ".
        if (a.outcome == TFrameAnalysis::Outcome::NoStartFlag)
            QVERIFY(a.layers.isEmpty());
        else if (!tree.isEmpty())
            QCOMPARE(flatten(a.layers), tree.replace(u'|', u'\n'));
        else
            QVERIFY(!find(a.layers, QStringLiteral("Data Unit: ")));
    }

    void withoutCatalogueTheNamesAreDefaults()
    {
        // With no catalogue the command name comes out empty, and the response falls back to
        // "Other Error".
        const TFrameAnalysis a = AnalyseFrameLayers(kQueryFrame, nullptr);
        QCOMPARE(childTexts(find(a.layers, QStringLiteral("Command logo: "))), QStringList{"Results: "});
        QCOMPARE(childTexts(find(a.layers, QStringLiteral("Responses signs: "))), QStringList{"Results: Other Error"});
    }
};

QTEST_GUILESS_MAIN(TestFrameTree)
#include "tst_tools_frametree.moc"
