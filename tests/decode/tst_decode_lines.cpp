// orvane-decode's line decoder: finding the frame on a line (bare, or as the message pane
// writes it), un-escaping, the checks that make a line fail, the objects with names,
// values and units, and the text and JSON it writes.
#include "DecodeFixture.h"
#include "decode/LogLineDecoder.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"

#include "../protocol/tst_catalogue_memorydb.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// A complete query frame as it travels, parsed by the tests below. It holds the start flag 7E,
// bytes 01 01, the site 78 56 34 12 (shown as 12345678, low byte first), FF, the serial 01 00,
// bytes 80 01 02 FF, three data objects (0130, 0131 and 0133, all with zero values), the CRC bytes
// 79 22 (shown as 2279) and the end flag. The header from 7E through FF is 14 bytes, so the
// objects start at byte 14.
const QString kQueryFrame = QStringLiteral("7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");

} // namespace

class TestDecodeLines : public QObject
{
    Q_OBJECT
    Catalogue m_shipped;
    // A small catalogue built in memory, so that the tests can rely on exact names, units and
    // error texts; m_shipped is the real database.
    Catalogue m_small;

private slots:
    // Loads both catalogues once for all the tests. A shipped database that cannot be opened stops
    // the run with the reason openLocalDatabase gives.
    void initTestCase()
    {
        QString why;
        auto db = openLocalDatabase(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), &why);
        QVERIFY2(db, qPrintable(why));
        m_shipped.LoadLocalParameterList(*db);

        MemoryDatabase small = emptyCatalogueDb();
        // The last column gives one name per equipment type, 01 and 02. objects() shows that the
        // name for 02 comes back with its surrounding blanks trimmed.
        small.addRow(QStringLiteral("ParamProperty"), {"0562", "1", "11", "02", "00", "04", "01*x:Cellular Outside Signal;&02*y: Cellular Downlink Level ;&"});
        small.addRow(QStringLiteral("ParamProperty"), {"0131", "1", "16", "00", "01", "05", "01*x:Server Port;&"});
        // Scale code 70 has no divisor: its values cannot be shown.
        small.addRow(QStringLiteral("ParamProperty"), {"0701", "1", "16", "70", "00", "05", "01*x:Temperature;&"});
        small.addRow(QStringLiteral("UnitName"), {"02", "x&dBm"});
        // Error 1 supplies the hint that objects() expects for 0131 when it is sent with 11 in
        // place of 01.
        small.addRow(QStringLiteral("CommError"), {"1", "x&Object identifier unknown"});
        small.addRow(QStringLiteral("MapCommFlag"), {"02", "x&Query"});
        m_small.LoadLocalParameterList(small);
    }

    // Each row gives a line, the kind the decoder should assign, the frame text it should keep
    // (upper case, no blanks, still escaped) and the note left after the frame. The rows with a
    // time stamp show the pane rule. After the stamp, the rest counts as a frame only when it
    // begins with 7E. Hex-looking words, even when a frame follows them, make an event, while 7E
    // followed by non-hex is NotHex.
    void frameOnTheLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("note");
        const int frame = int(DecodedLine::Kind::Frame);
        // A value of 5E 7E forces both escapes, so the wire form differs from the reply.
        const QString reply = makeFrame(QStringLiteral("0531015E7E"));
        const QString escapedReply = escapeWire(reply);
        QTest::newRow("bare") << kQueryFrame << frame << kQueryFrame << "";
        // Lower case and the surrounding blanks and CR LF are accepted; the kept frame comes back
        // in upper case.
        QTest::newRow("lower case, blanks around") << "  " + kQueryFrame.toLower() + "\r\n" << frame << kQueryFrame << "";
        QTest::newRow("blanks between bytes") << "7E 01 01 78 56 34 12 FF 01 00 80 01 02 FF 07 30 01 00 00 00 00 05 31 01 00 00 07 33 01 00 00 00 00 79 22 7E"
                                              << frame << kQueryFrame << "";
        QTest::newRow("pane time stamp") << "08:15:02->" + kQueryFrame << frame << kQueryFrame << "";
        QTest::newRow("pane note after the frame") << kQueryFrame + "  Check code error" << frame << kQueryFrame
                                                   << "Check code error";
        // The pane writes the wire form followed by the un-escaped frame in brackets. The wire
        // form is kept as escaped, and the bracketed part becomes the note.
        QTest::newRow("pane un-escaped form")
            << escapedReply + "(Truly " + reply + ")" << frame << escapedReply << "(Truly " + reply + ")";
        QTest::newRow("pane event line") << "08:15:02->Receive (Equipment:Dock  EquipmentIP:10.0.0.7  EquipmentPort:6001)"
                                         << int(DecodedLine::Kind::Event) << "" << "";
        QTest::newRow("pane event line of the local link")
            << "08:15:02->Client->Equipment (StationNo.:0x12345678  EquipmentNo.:255  SerialId:1)"
            << int(DecodedLine::Kind::Event) << "" << "";
        QTest::newRow("pane line whose first word looks like hex") << "08:15:02->ACE unit answered"
                                                                   << int(DecodedLine::Kind::Event) << "" << "";
        QTest::newRow("pane line of hex-looking words") << "08:15:02->0A BEEF 12" << int(DecodedLine::Kind::Event) << "" << "";
        QTest::newRow("pane line with a frame after a hex-looking word")
            << "08:15:02->0A " + kQueryFrame << int(DecodedLine::Kind::Event) << "" << "";
        // A blank line is a kind of its own and does not count as a failure.
        QTest::newRow("blank") << "   \t" << int(DecodedLine::Kind::Blank) << "" << "";
        QTest::newRow("words") << "Receive (Equipment:Dock)" << int(DecodedLine::Kind::NotHex) << "" << "";
        // Without a time stamp, non-hex digits inside a frame give NotHex rather than a frame
        // error.
        QTest::newRow("not hex inside the frame") << "7E0101ZZ0102" << int(DecodedLine::Kind::NotHex) << "" << "";
        QTest::newRow("time stamp and a broken frame") << "08:15:02->7E0101ZZ" << int(DecodedLine::Kind::NotHex) << "" << "";
    }
    // Line number 7 is passed in to check that it reaches the result unchanged. Only NotHex lines
    // count as failed, so events and blanks do not fail.
    void frameOnTheLine()
    {
        QFETCH(QString, line);
        const DecodedLine d = DecodeLogLine(line, 7, m_shipped);
        QFETCH(int, kind);
        QCOMPARE(int(d.kind), kind);
        QFETCH(QString, escaped);
        QCOMPARE(d.escaped, escaped);
        QFETCH(QString, note);
        QCOMPARE(d.note, note);
        QCOMPARE(d.lineNumber, 7);
        const bool shouldFail = d.kind == DecodedLine::Kind::NotHex;
        QCOMPARE(d.failed(), shouldFail);
    }

    // The layers column counts the protocol layers the analysis kept before a check stopped it. It
    // is 0 when no 7E starts the text and 1 when the frame is too short to read past the access
    // layer. It is 3 when the frame parsed and a later check failed.
    void failures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("layers");
        QString badCrc = kQueryFrame;
        // The frame ends 79 22 7E. size() - 4 points at 22, so the CRC bytes become 79 23, shown
        // as 2379 against the computed 2279.
        badCrc.replace(badCrc.size() - 4, 2, QStringLiteral("23"));
        const QString good = makeFrame(QStringLiteral("053101E803"));
        QTest::newRow("no start flag") << "0102" + kQueryFrame << "the frame does not begin with the flag 7E" << 0;
        QTest::newRow("odd number of digits") << kQueryFrame + "0" << "odd number of hex digits" << 3;
        QTest::newRow("no end flag") << kQueryFrame.chopped(2) + "7F" << "the frame does not end with the flag 7E" << 3;
        // left(10) keeps bytes 0 to 4, so the inserted 7E takes the place of byte 5.
        QTest::newRow("flag inside") << good.left(10) + "7E" + good.mid(12) << "flag 7E inside the frame at byte 5" << 3;
        QTest::newRow("escape before another byte") << good.left(10) + "5E41" + good.mid(12)
                                                    << "escape 5E at byte 5 is not followed by 5D or 7D" << 3;
        // The escape sits just before the end flag; only the start of the message is checked.
        QTest::newRow("escape at the end") << good.chopped(2) + "5E7E" << "escape 5E at byte" << 3;
        // The minimum of 17 is the 14 header bytes from the start flag through FF, plus two CRC
        // bytes and the end flag; this text has only 8.
        QTest::newRow("too short") << "7E0101785634127E" << "the frame is too short to parse (8 bytes, at least 17)" << 1;
        QTest::newRow("CRC") << badCrc << "CRC mismatch: the frame carries 2379, its bytes give 2279" << 3;
        // The first object, 05 31 01 E8 03, fills bytes 14 to 18, so the trailing 02 is read as a
        // length byte at byte 19.
        QTest::newRow("object length below 3") << makeFrame(QStringLiteral("053101E80302")) << "data object at byte 19 has the length 2 (at least 3)"
                                               << 3;
        // A length of 5 at byte 14 needs bytes 14 to 18, but only 05 31 01 E8 come before the CRC.
        QTest::newRow("object past the data unit") << makeFrame(QStringLiteral("053101E8")) << "data object at byte 14 (length 5) runs past the data unit"
                                                   << 3;
        // 0701 has scale code 70 in m_small, which has no divisor, so its value E8 03 cannot be
        // shown. Only the start of the message is compared.
        QTest::newRow("value the type cannot read") << makeFrame(QStringLiteral("050107E803")) << "data object 0701 at byte 14:" << 3;
    }
    // Uses m_small so that the 0701 row exists. The joined errors need only contain the expected
    // text, and DecodedLineError must give a single line that starts with the line number.
    void failures()
    {
        QFETCH(QString, error);
        QFETCH(QString, line);
        const DecodedLine d = DecodeLogLine(line, 3, m_small);
        QVERIFY(d.failed());
        QVERIFY2(d.errors.join(u'|').contains(error), qPrintable(d.errors.join(u'|')));
        QFETCH(int, layers);
        QCOMPARE(d.analysis.layers.size(), layers);
        QVERIFY(DecodedLineError(d).startsWith(QStringLiteral("line 3: ")));
        QVERIFY(!DecodedLineError(d).contains(u'\n'));
    }

    // The value bytes 5E 7E travel as 5E 5D 5E 7D. The decoder keeps the wire text in escaped and
    // the un-escaped text in frame, and reads the value low byte first as 0x7E5E.
    void escapesAreUndone()
    {
        // A value with both flag bytes: the wire form carries both escapes.
        const QString truly = makeFrame(QStringLiteral("0531015E7E"));
        const QString wire = escapeWire(truly);
        QVERIFY(wire.contains(QStringLiteral("5E5D5E7D")));
        const DecodedLine d = DecodeLogLine(wire, 1, m_small);
        QVERIFY2(!d.failed(), qPrintable(d.errors.join(u'|')));
        QCOMPARE(d.escaped, wire);
        QCOMPARE(d.frame, truly);
        QCOMPARE(d.objects.size(), 1);
        QCOMPARE(d.objects[0].Value, QString::number(0x7E5E));
    }

    // 0562's BA is read as a signed byte: 0xBA is 186, and 186 - 256 = -70. 0131 sent as 31 11
    // carries error 1, so its value gains a '!' and its ErrorHint comes from CommError. 0999 is
    // not in m_small, so it stays unknown and its value is the raw hex.
    void objects()
    {
        // 0562 = -70 dBm, 0131 with the device's error 1, an unknown code 0999.
        const QString frame = makeFrame(QStringLiteral("046205BA") + QStringLiteral("0531110000") + QStringLiteral("0599090102"));
        const DecodedLine d = DecodeLogLine(frame, 1, m_small);
        QVERIFY2(!d.failed(), qPrintable(d.errors.join(u'|')));
        QCOMPARE(d.objects.size(), 3);
        const DecodedObject &level = d.objects[0];
        QCOMPARE(level.ParamCode, QStringLiteral("0562"));
        QCOMPARE(level.Name, QStringLiteral("Cellular Outside Signal"));
        QCOMPARE(level.Value, QStringLiteral("-70"));
        QCOMPARE(level.Unit, QStringLiteral("dBm"));
        QCOMPARE(level.Raw, QStringLiteral("046205BA"));
        // Length counts the length byte, the two code bytes and the value: 4 bytes for 04 62 05
        // BA.
        QCOMPARE(level.Length, 4);
        const DecodedObject &port = d.objects[1];
        QCOMPARE(port.ParamCode, QStringLiteral("0131"));
        QCOMPARE(port.Value, QStringLiteral("0!"));
        QCOMPARE(port.ErrorHint, QStringLiteral("Object identifier unknown"));
        const DecodedObject &unknown = d.objects[2];
        QVERIFY(!unknown.Known);
        QCOMPARE(unknown.ParamCode, QStringLiteral("0999"));
        QCOMPARE(unknown.Value, QStringLiteral("0102"));

        // The model chooses the name; a model without one falls back to the first.
        DecodeOptions model2;
        model2.EquipmentType = QStringLiteral("02");
        // Model 02 picks the second name in the 0562 row.
        QCOMPARE(DecodeLogLine(frame, 1, m_small, model2).objects[0].Name, QStringLiteral("Cellular Downlink Level"));
        DecodeOptions model3;
        model3.EquipmentType = QStringLiteral("03");
        // Model 03 has no name in the row, so the first one is used.
        QCOMPARE(DecodeLogLine(frame, 1, m_small, model3).objects[0].Name, QStringLiteral("Cellular Outside Signal"));
    }

    // The text opens with a header that names the line and lists each layer with indented fields.
    // Each object then follows as code, name, value and raw bytes, and the text ends with a Result
    // line and a newline. That final newline is why the Result line sits at size() - 2 after
    // splitting.
    void textOutput()
    {
        const DecodedLine d = DecodeLogLine("08:15:02->" + kQueryFrame, 4, m_shipped);
        const QString text = DecodedLineText(d);
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.first(), "Frame (line 4): " + kQueryFrame);
        QVERIFY(lines.contains(QStringLiteral("  Access layer(AP)")));
        QVERIFY(lines.contains(QStringLiteral("    Check unit: 2279")));
        QVERIFY(lines.contains(QStringLiteral("      Results: OK")));
        QVERIFY(lines.contains(QStringLiteral("    Site No.: 12345678")));
        QVERIFY(lines.contains(QStringLiteral("  Data objects: 3")));
        // The name comes from the shipped catalogue, so the check follows the database rather than
        // a fixed text.
        const QString port = m_shipped.ParamNameForType(m_shipped.findParam("0131")->ParamName, QStringLiteral("01"));
        QVERIFY(!port.isEmpty());
        QVERIFY2(text.contains(QStringLiteral("    0131  ") + port + QStringLiteral(" = 0  [0531010000]")), qPrintable(text));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("  Result: OK"));

        // The same CRC damage as in failures. The check unit shows Error with the computed
        // reference value, and Result gives the reason.
        QString bad = kQueryFrame;
        bad.replace(bad.size() - 4, 2, QStringLiteral("23"));
        const QString failed = DecodedLineText(DecodeLogLine(bad, 5, m_shipped));
        QVERIFY(failed.contains(QStringLiteral("Results: Error(Reference value 2279)")));
        QVERIFY(failed.contains(QStringLiteral("  Result: FAILED (CRC mismatch: the frame carries 2379, its bytes give 2279)")));
    }

    void jsonOutput()
    {
        // Built with serial 0x8005 and the header bytes 80, 01 and FF. The JSON gives the site as
        // text, the equipment as a number, command and response as hex text, and serial and crc
        // each with their own ok.
        const QJsonObject o = DecodedLineJson(DecodeLogLine(makeFrame(QStringLiteral("046205BA0531110000"), 0x8005, "80", "01", "FF"), 9, m_small));
        QCOMPARE(o.value("line").toInt(), 9);
        QCOMPARE(o.value("ok").toBool(), true);
        QCOMPARE(o.value("errors").toArray().size(), 0);
        QCOMPARE(o.value("site").toString(), QStringLiteral("12345678"));
        QCOMPARE(o.value("equipment").toInt(), 1);
        QCOMPARE(o.value("command").toString(), QStringLiteral("01"));
        QCOMPARE(o.value("response").toString(), QStringLiteral("FF"));
        QCOMPARE(o.value("serial").toObject().value("value").toInt(), 0x8005);
        QCOMPARE(o.value("serial").toObject().value("ok").toBool(), true);
        QCOMPARE(o.value("crc").toObject().value("ok").toBool(), true);
        const QJsonArray layers = o.value("layers").toArray();
        QCOMPARE(layers.size(), 3);
        // layers[1] is the second of the three layers, the network layer.
        QCOMPARE(layers[1].toObject().value("text").toString(), QStringLiteral("Network layer(NP)"));
        const QJsonArray objects = o.value("objects").toArray();
        QCOMPARE(objects.size(), 2);
        const QJsonObject level = objects[0].toObject();
        QCOMPARE(level.value("code").toString(), QStringLiteral("0562"));
        QCOMPARE(level.value("name").toString(), QStringLiteral("Cellular Outside Signal"));
        QCOMPARE(level.value("value").toString(), QStringLiteral("-70"));
        QCOMPARE(level.value("unit").toString(), QStringLiteral("dBm"));
        QCOMPARE(level.value("length").toInt(), 4);
        QCOMPARE(objects[1].toObject().value("deviceError").toString(), QStringLiteral("Object identifier unknown"));

        // A query answer with a report's serial number: shown, not a failure of the line.
        const QJsonObject late = DecodedLineJson(DecodeLogLine(makeFrame(QStringLiteral("046205BA"), 0x8005), 1, m_small));
        QCOMPARE(late.value("ok").toBool(), true);
        // Only serial.ok drops; the line's own ok stays true.
        QCOMPARE(late.value("serial").toObject().value("ok").toBool(), false);

        // A failed frame still carries its layers and says why.
        const QJsonObject cut = DecodedLineJson(DecodeLogLine(QStringLiteral("7E0101785634127E"), 2, m_small));
        QCOMPARE(cut.value("ok").toBool(), false);
        QCOMPARE(cut.value("errors").toArray().size(), 1);
        QVERIFY(!cut.value("layers").toArray().isEmpty());
        // A failed frame has no objects key at all, not an empty array.
        QVERIFY(!cut.contains("objects"));
    }
};

QTEST_GUILESS_MAIN(TestDecodeLines)
#include "tst_decode_lines.moc"
