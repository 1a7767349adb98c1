// The local link over a real pseudo-terminal: the test plays the unit on the master side.

#include "platform/Waits.h"

#include "LocalLinkFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace fixture;

namespace {

// A linear search by ParamCode. It returns a pointer into items, valid while that list is
// unchanged, or nullptr when no item has the code.
const TCommPackInfo *findItem(const TCommPackList &items, const QString &code)
{
    for (const TCommPackInfo &i : items) {
        if (i.ParamCode == code)
            return &i;
    }
    return nullptr;
}

} // namespace

class TestLocalLinkCom : public QObject
{
    Q_OBJECT

private slots:
    // The link reads and writes the shared netD state, so each test starts from a reset state with
    // the fixture catalogue loaded; the wait scale of 0.05 is applied to every test.
    void init()
    {
        netD().reset();
        loadCatalogue(netD().catalogue);
        Waits::setScale(0.05);
    }

    void constructionResetsTheIdentity()
    {
        // Values set before construction must be overwritten, showing that the constructor resets
        // the shared identity to "00".
        netD().OperateEquipmentType = QStringLiteral("07");
        netD().OperateEquipmentCode = QStringLiteral("X");
        Calls c;
        auto link = makeLink(c);
        QCOMPARE(netD().OperateEquipmentType, QStringLiteral("00"));
        QCOMPARE(netD().OperateEquipmentCode, QStringLiteral("00"));
        // The defaults are mode 1, the check port passed by makeLink (5221) and an all-zero site.
        // There is no identification polling and the port stays closed until OpenCom.
        QCOMPARE(link->OperateMode, quint8(1));
        QCOMPARE(link->CheckServerPort, quint32(5221));
        QCOMPARE(link->OperateSiteNumber, QStringLiteral("00000000"));
        QVERIFY(!link->timGetProperty->isActive());
        QVERIFY(!link->FComm->isOpen());
    }

    // Only the low seven bits of the model byte name the type: 0x85 gives 05 and 0x93 gives 13.
    void opensAndIdentifies_data()
    {
        QTest::addColumn<QString>("typeByte");
        QTest::addColumn<QString>("type");
        QTest::newRow("05") << "05" << "05";
        QTest::newRow("top bit ignored 85") << "85" << "05";
        QTest::newRow("top bit ignored 93") << "93" << "13";
    }

    void opensAndIdentifies()
    {
        QFETCH(QString, typeByte);
        QFETCH(QString, type);
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        answerIdentification(unit, identityObjects(typeByte));

        // On success, OpenCom reports 0 to the channel callback before returning and sets
        // MaxPackageLen to 250; identification then comes in through the poll timer.
        link->OpenCom(unit.pty.slavePath());
        // Reported before OpenCom returns.
        QCOMPARE(c.channel, QList<quint8>{0});
        QCOMPARE(netD().MaxPackageLen, 250);
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 1, 5000);

        QCOMPARE(c.equipment.first(), qMakePair(type, kIdCode));
        QCOMPARE(netD().OperateEquipmentType, type);
        QCOMPARE(netD().OperateEquipmentCode, kIdCode);
        QCOMPARE(link->OperateSiteNumber, QStringLiteral("11223344"));
        QCOMPARE(link->OperateEquipmentNumber, QStringLiteral("01"));
        QCOMPARE(link->OperateServerIp, QStringLiteral("192.168.1.2"));
        QCOMPARE(link->OperateServerPort, 5212);
        // Once the unit is identified, the property state returns to 0 and polling stops.
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QVERIFY(!link->timGetProperty->isActive());
        // The poll went out byte for byte as fixed.
        QVERIFY(!unit.frames.isEmpty());
        // The first frame the unit received is the fixed poll; the second comparison pins the
        // constant itself, so any edit to it fails here.
        QCOMPARE(unit.frames.first().raw, QByteArray::fromHex(TLocalCom::PropertyQueryFrame));
        QCOMPARE(QString::fromLatin1(TLocalCom::PropertyQueryFrame),
                 QStringLiteral("7E030178563412FF0100800102FF040300001B22000000000000000000000000000000000000000000000000000701010000000004020100073001000000000531010000899A7E"));
        // Identification sends no second channel report.
        QCOMPARE(c.channel.size(), 1);
    }

    // Answers that carry a device error, or that name nothing, identify nothing: the link
    // keeps polling until a clean answer comes.
    void identificationWaitsForACleanAnswer_data()
    {
        // Each row is the first identification answer. Every later poll gets a clean identity, so
        // the test checks that the first answer was refused rather than taken.
        QTest::addColumn<QString>("firstObjects");
        QTest::addColumn<QString>("firstResponse");
        // 0x1022: object identifier unknown on the ID code.
        QTest::newRow("device error") << obj("0003", "85") + obj("1022", textValue(kIdCode, 24)) << "00";
        QTest::newRow("no objects") << QString() << "00";
        QTest::newRow("only unknown codes") << obj("0999", "01") << "00";
        // Another model in the refused answer, so taking it would show.
        QTest::newRow("response flag reports an error") << identityObjects("86") << "01";
        QTest::newRow("response flag FF") << identityObjects("86") << "FF";
        // Forty-eight zeros make an ID code of 24 zero bytes, which names nothing.
        QTest::newRow("empty ID code") << obj("0003", "85") + obj("0022", QString(48, u'0')) + obj("0101", "11223344")
                                              + obj("0102", "01") + obj("0130", "C0A80102") + obj("0131", "5C14")
                                       << "00";
    }

    void identificationWaitsForACleanAnswer()
    {
        QFETCH(QString, firstObjects);
        QFETCH(QString, firstResponse);
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        int polls = 0;
        // Only identification polls (agreement type 03) are answered: the first with the row's
        // objects and response flag, the rest cleanly.
        unit.onFrame = [&](const Received &r) {
            if (r.record.AgreementType != QLatin1String("03"))
                return;
            ++polls;
            Header h;
            h.response = polls == 1 ? firstResponse : QStringLiteral("00");
            unit.reply(r, polls == 1 ? firstObjects : identityObjects(), h);
        };
        link->OpenCom(unit.pty.slavePath());
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 1, 5000);
        // At least two polls prove the first answer was not accepted.
        QVERIFY(polls >= 2);
        QCOMPARE(c.equipment.first(), qMakePair(QStringLiteral("05"), kIdCode));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
    }

    void queryAndSetRoundTrip()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        c.log.clear();

        // This is the unit's stored attenuation. A set (operate flag 03) overwrites it with the
        // first value byte of the request's objects, hex characters 6 and 7. Every request is
        // answered with the current value.
        quint8 attenuation = 0x0F;
        unit.onFrame = [&](const Received &r) {
            if (r.record.OperateFlag == QLatin1String("03"))
                attenuation = quint8(r.record.ObjStr.mid(6, 2).toUInt(nullptr, 16));
            unit.reply(r, obj("0410", ByteToHex(attenuation)) + obj("0420", "01"));
        };

        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00") + obj("0420", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        const Received q = unit.frames.last();
        // The query header must have agreement and child type 01, the site as the unit gave it,
        // and sub-device 1. It must also carry serial 1 as the first numbered command, NP flag 80,
        // apply flag 01, response flag FF and a matching CRC.
        QCOMPARE(q.record.AgreementType, QStringLiteral("01"));
        QCOMPARE(q.record.ChildType, QStringLiteral("01"));
        QCOMPARE(q.truly.mid(6, 8), QStringLiteral("11223344")); // site as the unit gave it
        QCOMPARE(q.record.EquipmentNum, quint8(1));
        QCOMPARE(q.record.SerialId, 1);
        QCOMPARE(q.record.NPEachFlag, QStringLiteral("80"));
        QCOMPARE(q.record.ApplyFlag, QStringLiteral("01"));
        QCOMPARE(q.record.ResponseFlag, QStringLiteral("FF"));
        QCOMPARE(q.record.ObjStr, obj("0410", "00") + obj("0420", "00"));
        QVERIFY(FrameCrcMatches(q.truly));

        // Readings are delivered under the ID code. With the fixture catalogue, 0x0F decodes to
        // "15", and status 01 of item 0420 decodes to "Sleep" at alert level 2.
        QCOMPARE(c.packs.first().first, kIdCode);
        const TCommPackList &items = c.packs.first().second;
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).ParamCode, QStringLiteral("0410"));
        QCOMPARE(items.at(0).DestContent, QStringLiteral("15"));
        QCOMPARE(items.at(0).Name, QStringLiteral("LTE_A Uplink Attenuation"));
        QCOMPARE(items.at(1).DestContent, QStringLiteral("Sleep"));
        QCOMPARE(items.at(1).AlertLevel, quint8(2));

        const QString sentHex = BytesToHex(q.raw);
        // The sent line carries the raw hex. The received line shows the station bytes reversed
        // and, with no header fault, ends in the closing flag and a space; both lines are white.
        QCOMPARE(c.log.at(0), QStringLiteral("Client->Equipment (StationNo.:0x11223344  EquipmentNo.:1  SerialId:1)\r")
                                  + sentHex);
        QTRY_COMPARE(c.log.size(), 2);
        QVERIFY2(c.log.at(1).startsWith(QStringLiteral("Equipment->Client (StationNo.:0x44332211  EquipmentNo.:1  SerialId:1)\r7E")),
                 qPrintable(c.log.at(1)));
        QVERIFY(c.log.at(1).endsWith(QStringLiteral("7E "))); // no header fault
        QCOMPARE(c.colours, (QList<quint32>{0xFFFFFF, 0xFFFFFF}));

        // A set goes out with the next serial number and its answer comes back the same way.
        link->SendToEquipment(QStringLiteral("03"), obj("0410", "14"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 2, 5000);
        QCOMPARE(unit.frames.last().record.OperateFlag, QStringLiteral("03"));
        // The set takes serial 2; its request stored 0x14, so the reply decodes to "20".
        QCOMPARE(unit.frames.last().record.SerialId, 2);
        const TCommPackInfo *set = findItem(c.packs.last().second, QStringLiteral("0410"));
        QVERIFY(set);
        QCOMPARE(set->DestContent, QStringLiteral("20"));
    }

    // A value byte 0x7E is escaped on the wire; the log shows both forms.
    void escapedFrameIsLoggedWithItsTrueForm()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        c.log.clear();
        unit.onFrame = [&](const Received &r) { unit.reply(r, obj("0410", "7E")); };

        link->SendToEquipment(QStringLiteral("03"), obj("0410", "7E"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        const Received sent = unit.frames.last();
        // The raw bytes hold the escaped pair while the decoded objects show 7E. The log line
        // gives the raw hex first and then the unescaped frame in "(Truly …)", and 0x7E decodes to
        // 126.
        QVERIFY(sent.raw.contains(QByteArray::fromHex("5E7D")));
        QCOMPARE(sent.record.ObjStr, obj("0410", "7E"));
        QVERIFY(c.log.at(0).endsWith(QStringLiteral("(Truly ") + sent.truly + QLatin1Char(')')));
        QVERIFY(c.log.at(0).contains(QLatin1Char('\r') + BytesToHex(sent.raw) + QStringLiteral("(Truly ")));
        QCOMPARE(c.packs.first().second.first().DestContent, QStringLiteral("126"));
        QTRY_COMPARE(c.log.size(), 2);
        QVERIFY(c.log.at(1).contains(QStringLiteral("(Truly ")));
    }

    // Alarm reports (first value 01) are acknowledged with the report's serial bytes; other
    // reports are not; neither reaches the panels or the log.
    void reportsAndAcknowledgement_data()
    {
        QTest::addColumn<QString>("reportType");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("alarm") << "01" << true;
        QTest::newRow("heartbeat") << "07" << false;
    }

    void reportsAndAcknowledgement()
    {
        QFETCH(QString, reportType);
        QFETCH(bool, acknowledged);
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        c.log.clear();
        unit.frames.clear();
        // Only queries (operate flag 02) are answered, so an acknowledgement draws no reply.
        unit.onFrame = [&](const Received &r) {
            if (r.record.OperateFlag == QLatin1String("02"))
                unit.reply(r, obj("0410", "0A"));
        };
        // This is the serial counter before the report; the acknowledgement must not advance it.
        const int counter = netD().HandPackFlagNumber;

        Header h;
        h.serial = QStringLiteral("0580"); // 0x8005
        h.np = QStringLiteral("80");
        h.command = QStringLiteral("01");
        h.response = QStringLiteral("FF");
        // Counts the chunks the port hands to the link, so the test knows when the report has been
        // read.
        QSignalSpy chunks(link->FComm, &SerialChunkPort::chunkReceived);
        unit.send(frame(h, obj("0141", reportType) + obj("0410", "1F")));
        // The link deals with a chunk as it is handed over; a query sent after that has
        // its answer come in after the report's outcome is settled.
        QVERIFY(chunks.wait(5000));
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        // Item 0410 also occurs in the report; the pack's first item being the query's shows the
        // report did not reach the panels.
        QCOMPARE(c.packs.first().second.first().ParamCode, QStringLiteral("0410")); // the query's, not the report's

        QList<Received> acks;
        // Acknowledgements are the frames the link sent with operate flag 01.
        for (const auto &r : unit.frames) {
            if (r.record.OperateFlag == QLatin1String("01"))
                acks << r;
        }
        if (!acknowledged) {
            QVERIFY(acks.isEmpty());
            // With no acknowledgement, the log holds only the query and its answer, since reports
            // are not logged.
            QCOMPARE(c.log.size(), 2); // the query and its answer only
            return;
        }
        QCOMPARE(acks.size(), 1);
        // 01 01 site sub-device, the report's serial 05 80, 00 01 01 00, CRC.
        Header ack;
        ack.serial = QStringLiteral("0580");
        ack.np = QStringLiteral("00");
        ack.command = QStringLiteral("01");
        ack.response = QStringLiteral("00");
        // The acknowledgement echoes the report's serial with NP 00, command 01, response 00 and
        // no objects.
        QCOMPARE(acks.first().truly, frame(ack, QString()));
        QVERIFY(acks.first().truly.contains(QStringLiteral("01011122334401058000010100")));
        // The acknowledgement takes no serial number of its own; its log line shows the
        // counter as it stands.
        QCOMPARE(unit.frames.last().record.SerialId, counter + 1);
        QCOMPARE(c.log.size(), 3);
        QCOMPARE(c.log.at(0), QStringLiteral("Client->Equipment (StationNo.:0x11223344  EquipmentNo.:1  SerialId:%1)\r")
                                  .arg(counter)
                              + BytesToHex(acks.first().raw));
    }

    // Noise before a frame in the same chunk, and chunks of noise alone, are skipped.
    void garbageIsSkipped()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        // Each reply reuses the request's serial, characters 16 to 19 of the unescaped frame, and
        // is preceded by junk bytes in the same write.
        unit.onFrame = [&](const Received &r) {
            Header h;
            h.serial = r.truly.mid(16, 4);
            // Noise, a flag pair of a lost frame, a byte pair holding "7E" across bytes.
            unit.send(QByteArray::fromHex("0102AA7E3F7E17E5") + wire(frame(h, obj("0410", "05"))));
        };
        QSignalSpy chunks(link->FComm, &SerialChunkPort::chunkReceived);
        // The noise is flags plus 300 further 0x7E bytes, written in two pieces. handedOver joins
        // every chunk the port has handed over, and the test waits until the whole noise is among
        // them.
        const QByteArray noise = QByteArray::fromHex("7E7E7E0001020304") + QByteArray(300, '\x7E');
        const auto handedOver = [&] {
            QByteArray all;
            for (const QList<QVariant> &args : std::as_const(chunks))
                all += args.at(0).toByteArray();
            return all;
        };
        unit.send(noise.left(8));
        unit.send(noise.mid(8));
        // The query goes out once the link has had all the noise (answers to late
        // identification polls may come in chunks of their own).
        QTRY_VERIFY_WITH_TIMEOUT(handedOver().contains(noise), 5000);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        // The reply's value 05 decodes to "5", so the frame after the junk was still found.
        QCOMPARE(c.packs.first().second.first().DestContent, QStringLiteral("5"));
    }

    // A frame written in three pieces, each once the link has read the one before, is
    // one chunk while the pauses stay shorter than the silence (long here, so that a
    // busy machine cannot split it).
    void splitFrameArrivesWhole()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        QList<Received> requests;
        unit.onFrame = [&](const Received &r) { requests << r; };
        // A 2000 ms silence makes the pauses between pieces far shorter than the gap that ends a
        // chunk.
        link->FComm->gatherer().setSilenceMs(2000);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00") + obj("0420", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 5000);

        Header h;
        h.serial = requests.first().truly.mid(16, 4);
        h.command = requests.first().record.OperateFlag;
        const QByteArray bytes = wire(frame(h, obj("0410", "0C") + obj("0420", "02")));
        const ChunkGatherer &gatherer = link->FComm->gatherer();
        // The pieces are 7 bytes, 9 bytes and the rest. After each, the gatherer's pending size
        // must grow by exactly that piece before the next is sent, proving each was read
        // separately.
        for (const QByteArray &piece : {bytes.left(7), bytes.mid(7, 9), bytes.mid(16)}) {
            const qsizetype before = gatherer.pendingSize();
            unit.send(piece);
            QTRY_COMPARE_WITH_TIMEOUT(gatherer.pendingSize(), before + piece.size(), 5000);
        }
        // Nothing is delivered while the chunk is still open; it closes only after the silence,
        // hence the longer timeout.
        QVERIFY(c.packs.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 8000);
        const TCommPackList &items = c.packs.first().second;
        QCOMPARE(items.size(), 2);
        // 0x0C decodes to "12" and item 0420's value 02 to "OFF".
        QCOMPARE(items.at(0).DestContent, QStringLiteral("12"));
        QCOMPARE(items.at(1).DestContent, QStringLiteral("OFF"));
    }

    // Pulling the cable: identity reset, the main window told, polling restarts; the
    // link keeps trying to start the vanished port without crashing.
    void vanishedPortTakesTheHangupPath()
    {
        // The player is on the heap so its pseudo-terminal can be destroyed in mid-test.
        auto unit = std::make_unique<UnitPlayer>();
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, *unit, c));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));

        unit->onFrame = nullptr;
        // Closing the master makes the slave port hang up, as a pulled cable would.
        unit->pty.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 2, 5000);
        // The hangup is reported as type "00" with an empty code. The shared identity is cleared,
        // property state 1 and its poll timer restart, and the port is closed.
        QCOMPARE(c.equipment.last(), qMakePair(QStringLiteral("00"), QString()));
        QCOMPARE(netD().OperateEquipmentType, QStringLiteral("00"));
        QCOMPARE(netD().OperateEquipmentCode, QString());
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(1));
        QVERIFY(link->timGetProperty->isActive());
        QVERIFY(!link->FComm->isOpen());
        unit.reset();
        // A few polls against the vanished device, then a query: refused quietly.
        QSignalSpy polls(link->timGetProperty, &QTimer::timeout);
        // At least three poll timeouts pass with the device gone. The query after them calls no
        // callback, and no channel report appears beyond the first open's 0.
        QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= 3, 5000);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QCOMPARE(c.equipment.size(), 2);
        QCOMPARE(c.channel, QList<quint8>{0});
    }

    // Unplugged and plugged back in: the port comes back under the same name, the unit
    // is identified again and answers a query as before.
    void unitPluggedBackInIsIdentifiedAgain()
    {
        QTemporaryDir dir;
        // A symbolic link in a temporary folder stands for the port name, so the name can outlive
        // one pseudo-terminal and later point at another.
        const QString portPath = dir.filePath(QStringLiteral("ttyUnit"));
        auto unit = std::make_unique<UnitPlayer>();
        QVERIFY(QFile::link(unit->pty.slavePath(), portPath));
        Calls c;
        auto link = makeLink(c);
        answerIdentification(*unit);
        link->OpenCom(portPath);
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 1, 5000);

        unit->onFrame = nullptr;
        unit->pty.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 2, 5000);
        QCOMPARE(c.equipment.last(), qMakePair(QStringLiteral("00"), QString()));
        unit.reset();
        // Removing the link leaves the name pointing nowhere while polls continue.
        QVERIFY(QFile::remove(portPath));
        // Polls meanwhile find no port.
        QSignalSpy polls(link->timGetProperty, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= 2, 5000);

        UnitPlayer back;
        answerIdentification(back);
        // The link name now leads to a new pseudo-terminal; polling reopens it and identifies the
        // unit without a further OpenCom call.
        QVERIFY(QFile::link(back.pty.slavePath(), portPath));
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 3, 8000);
        QCOMPARE(c.equipment.last(), qMakePair(QStringLiteral("05"), kIdCode));
        QCOMPARE(netD().OperateEquipmentType, QStringLiteral("05"));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));
        QVERIFY(!link->timGetProperty->isActive());
        // Reopening through polls leaves the channel list at its single 0: only OpenCom reports
        // there.
        QVERIFY(link->FComm->isOpen());

        back.onFrame = [&back](const Received &r) {
            if (r.record.OperateFlag == QLatin1String("02"))
                back.reply(r, obj("0410", "0A"));
        };
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        QCOMPARE(c.packs.last().first, kIdCode);
        QCOMPARE(c.packs.last().second.first().DestContent, QStringLiteral("10"));
        QCOMPARE(c.channel, QList<quint8>{0});
    }

    void openFailureReportsOne()
    {
        Calls c;
        auto link = makeLink(c);
        // A failed open reports 1, starts no polling, sets MaxPackageLen to 500 and leaves the
        // property state at 0.
        link->OpenCom(QStringLiteral("/dev/orvane-no-such-port"));
        QCOMPARE(c.channel, QList<quint8>{1});
        QVERIFY(!link->timGetProperty->isActive());
        QCOMPARE(netD().MaxPackageLen, 500);
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(0));

        // A port someone else holds cannot be opened either.
        PtyPair pty;
        Calls other;
        auto holder = makeLink(other);
        // The other link opens the slave first and reports 0; opening it again from the first link
        // must fail and report a second 1.
        holder->OpenCom(pty.slavePath());
        QCOMPARE(other.channel, QList<quint8>{0});
        link->OpenCom(pty.slavePath());
        QCOMPARE(c.channel, (QList<quint8>{1, 1}));
    }

    // Opening again closes and reopens; closing stops the polls.
    void reopenAndClose()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        // Silent while the port settles, so the identification cannot end before the
        // reopening returns; then the unit answers the next poll.
        unit.onFrame = nullptr;
        // Opening an open port closes and reopens it, reporting 0 again and returning the property
        // state to 1.
        link->OpenCom(unit.pty.slavePath());
        QCOMPARE(c.channel, (QList<quint8>{0, 0}));
        QCOMPARE(link->CheckGetEquipmentProperty, quint8(1));
        answerIdentification(unit);
        QTRY_COMPARE_WITH_TIMEOUT(c.equipment.size(), 2, 5000);
        // CloseCom closes the port and stops the poll timer.
        link->CloseCom();
        QVERIFY(!link->FComm->isOpen());
        QVERIFY(!link->timGetProperty->isActive());
    }

    // Header faults end the log line and do not stop the items.
    void headerChecks_data()
    {
        QTest::addColumn<QString>("np");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("suffix");

        // Each row builds an answer header. suffix is the text the log line must end with after
        // the frame, and it is " " when no fault is found.
        QTest::newRow("clean") << "00" << "02" << "00" << "0100" << " ";
        QTest::newRow("response FF to a query") << "00" << "02" << "FF" << "0100" << "  Answer symbol error:Command";
        QTest::newRow("response 01") << "00" << "03" << "01" << "0100" << "  Answer symbol error:Conditionally Executed";
        QTest::newRow("unknown response") << "00" << "02" << "7A" << "0100" << "  Answer symbol error:Other Error";
        QTest::newRow("NP flag 01") << "01" << "02" << "00" << "0100" << "  NP interact flag error(error code:0x01)";
        QTest::newRow("NP 80 in an answer") << "80" << "02" << "00" << "0100" << "  NP interact flag error(error code:0x80)";
        // NP flag 01 and response 02 are both faulty; only the response fault's text ends the
        // line.
        QTest::newRow("the later fault wins") << "01" << "02" << "02" << "0100" << "  Answer symbol error:Command Number Error";
        // Serial 0190 is still taken as clean.
        QTest::newRow("answer serial outside the report range") << "00" << "02" << "00" << "0190" << " ";
    }

    void headerChecks()
    {
        QFETCH(QString, np);
        QFETCH(QString, command);
        QFETCH(QString, response);
        QFETCH(QString, serial);
        QFETCH(QString, suffix);
        Calls c;
        auto link = makeLink(c);
        // ComPackageShow is called directly with no port, so the identity is set by hand in netD.
        netD().OperateEquipmentType = QStringLiteral("05");
        netD().OperateEquipmentCode = kIdCode;
        Header h;
        h.np = np;
        h.command = command;
        h.response = response;
        h.serial = serial;
        const QString f = frame(h, obj("0410", "03"));
        link->ComPackageShow(f);
        // The frame's items reach the panels whatever the header fault: one pack whose value 03
        // decodes to "3", and one log line.
        QCOMPARE(c.packs.size(), 1);
        QCOMPARE(c.log.size(), 1);
        QVERIFY2(c.log.first().endsWith(QLatin1Char('\r') + f + suffix), qPrintable(c.log.first()));
        QCOMPARE(c.packs.first().first, kIdCode);
        QCOMPARE(c.packs.first().second.size(), 1);
        QCOMPARE(c.packs.first().second.first().DestContent, QStringLiteral("3"));
    }

    // A frame damaged on the cable is dropped in every receive mode: logged in red,
    // counted, never shown as readings and never taken for the unit's identity.
    void badCrcIsDropped_data()
    {
        // The receive mode is written to CheckGetEquipmentProperty: 0 for replies, 1 for identity
        // answers and 2 for network settings, as the row names say.
        QTest::addColumn<quint8>("mode");
        QTest::addColumn<QString>("objects");
        QTest::newRow("reply") << quint8(0) << obj("0410", "03");
        QTest::newRow("identity answer") << quint8(1) << identityObjects();
        QTest::newRow("network settings") << quint8(2) << obj("0130", "7F000001") + obj("0131", "6514") + obj("0133", "7F000001");
    }

    void badCrcIsDropped()
    {
        QFETCH(quint8, mode);
        QFETCH(QString, objects);
        Calls c;
        auto link = makeLink(c);
        netD().OperateEquipmentType = QStringLiteral("05");
        netD().OperateEquipmentCode = kIdCode;
        link->CheckGetEquipmentProperty = mode;
        const QString good = frame(Header(), objects);
        // One bit of the value flipped, the CRC left as it was.
        QString bad = good;
        // The digit eight characters from the end is changed while the CRC stays as computed for
        // the original frame.
        const int at = bad.size() - 8;
        bad[at] = bad[at] == u'0' ? u'1' : u'0';
        link->ComPackageShow(bad);
        QVERIFY(c.packs.isEmpty());
        QVERIFY(c.equipment.isEmpty());
        // One CRC error is counted and one log line is written in colour 0x0000FF. Nothing is
        // delivered, the server address is untouched and the mode is unchanged.
        QCOMPARE(link->crcErrors(), 1);
        QCOMPARE(link->OperateServerIp, QString());
        QCOMPARE(c.log.size(), 1);
        QVERIFY2(c.log.first().contains(QStringLiteral("Check code error")), qPrintable(c.log.first()));
        QCOMPARE(c.colours.first(), quint32(0x0000FF));
        QCOMPARE(link->CheckGetEquipmentProperty, mode);

        // The same frame undamaged is taken.
        link->ComPackageShow(good);
        // The good frame adds no CRC error and is handled by its mode: a pack, an identity call,
        // or server address 7F000001 read as 127.0.0.1.
        QCOMPARE(link->crcErrors(), 1);
        if (mode == 0)
            QCOMPARE(c.packs.size(), 1);
        else if (mode == 1)
            QCOMPARE(c.equipment.size(), 1);
        else
            QCOMPARE(link->OperateServerIp, QStringLiteral("127.0.0.1"));
    }

    // On the cable: a damaged answer shows nothing, the next query's answer shows.
    void badCrcOnTheCable()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        int queries = 0;
        unit.onFrame = [&](const Received &r) {
            if (r.record.OperateFlag != QLatin1String("02"))
                return;
            ++queries;
            // The first reply is corrupted by flipping the lowest bit of the fourth byte from the
            // end of the wire bytes; the second, with value 09, arrives intact.
            QByteArray bytes = wire(replyFrame(r, obj("0410", queries == 1 ? "07" : "09")));
            if (queries == 1)
                bytes[bytes.size() - 4] = char(bytes.at(bytes.size() - 4) ^ 0x01);
            unit.send(bytes);
        };
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        // The first query ends in a counted CRC error and no pack; only the second query's reply,
        // "9", is delivered.
        QTRY_COMPARE_WITH_TIMEOUT(link->crcErrors(), 1, 5000);
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(c.packs.size(), 1, 5000);
        QCOMPARE(c.packs.first().second.first().DestContent, QStringLiteral("9"));
        QCOMPARE(link->crcErrors(), 1);
    }

    // Malformed frames handed over directly never crash and reach nobody.
    void malformedFramesAreDropped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no start flag") << "010203";
        QTest::newRow("flags only") << "7E7E";
        QTest::newRow("not hex") << "7EZZ01017856341201010080010200AABB7E";
        QTest::newRow("short header") << "7E0101785634127E";
        QTest::newRow("odd digits") << "7E010178563412010100000102000410030A0B7";
        QTest::newRow("object length 02") << frame(Header(), "0210" "04100400");
        QTest::newRow("truncated object") << frame(Header(), "0910040A");
        QTest::newRow("trailing escape") << "7E0101785634120101000001020004100400AABB5E";
    }

    void malformedFramesAreDropped()
    {
        QFETCH(QString, text);
        // Each text is tried in all three receive modes, each with a fresh link; no identity may
        // be reported, and any pack delivered must hold no items.
        for (quint8 mode : {quint8(0), quint8(1), quint8(2)}) {
            Calls c;
            auto link = makeLink(c);
            netD().OperateEquipmentType = QStringLiteral("05");
            link->CheckGetEquipmentProperty = mode;
            link->ComPackageShow(text);
            QVERIFY(c.equipment.isEmpty());
            for (const auto &p : std::as_const(c.packs))
                QVERIFY(p.second.isEmpty());
        }
    }

    // Serial numbers run 1 .. 0x5FFF and start again at 1; malformed commands are refused
    // without using one.
    void serialNumbers()
    {
        UnitPlayer unit;
        Calls c;
        auto link = makeLink(c);
        QVERIFY(identify(*link, unit, c));
        // No replies are sent; only the requests the unit receives are counted.
        unit.onFrame = nullptr;
        unit.frames.clear();
        // With the counter at 0x5FFE, the next command takes 0x5FFF and the one after wraps to 1.
        netD().HandPackFlagNumber = 0x5FFE;
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
        // Odd hex digits and a one-character command are refused with a "not sent" warning and
        // take no serial. The last valid command therefore gets 2, and the counter ends at 2.
        link->SendToEquipment(QStringLiteral("02"), QStringLiteral("0410040")); // odd digits
        link->SendToEquipment(QStringLiteral("2"), obj("0410", "00"));
        link->SendToEquipment(QStringLiteral("02"), obj("0410", "00"));
        QTRY_COMPARE_WITH_TIMEOUT(unit.frames.size(), 3, 5000);
        QCOMPARE(unit.frames.at(0).record.SerialId, 0x5FFF);
        QCOMPARE(unit.frames.at(1).record.SerialId, 1);
        QCOMPARE(unit.frames.at(2).record.SerialId, 2);
        QCOMPARE(netD().HandPackFlagNumber, 2);
    }

    // On Windows, COM names above 9 get the "//./" prefix; elsewhere the name passes unchanged.
    void portDeviceName_data()
    {
        QTest::addColumn<QString>("com");
        QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
        QTest::newRow("COM3") << "COM3" << "COM3";
        QTest::newRow("COM12") << "COM12" << "//./COM12";
#else
        QTest::newRow("COM3") << "COM3" << "COM3";
        QTest::newRow("ttyUSB0") << "ttyUSB0" << "ttyUSB0";
        QTest::newRow("pts path") << "/dev/pts/3" << "/dev/pts/3";
#endif
    }

    void portDeviceName()
    {
        QFETCH(QString, com);
        QFETCH(QString, device);
        QCOMPARE(TLocalCom::portDeviceName(com), device);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestLocalLinkCom)
#include "tst_locallink_com.moc"
