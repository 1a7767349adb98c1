// The one cutter of device frames out of a byte stream (local link, unit and server
// simulators), and the byte-level frame the simulators compose and read.
#include "protocol/deviceframe.h"
#include "protocol/framebytes.h"
#include "protocol/framereassembler.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

DeviceFrameBytes sample(quint16 serial, const QByteArray &objects)
{
    DeviceFrameBytes f;
    f.SiteNum = 0x12345678;
    f.EquipmentNum = 0xFF;
    f.SerialId = serial;
    f.NPEachFlag = 0x80;
    f.OperateFlag = 0x02;
    f.ResponseFlag = 0xFF;
    f.ObjStr = objects;
    return f;
}

// Two well-formed frames; the second carries bytes that need escaping on the wire.
const QByteArray kA = sample(1, hex("0730010000000005310100")).wire();
const QByteArray kB = sample(2, hex("047E5E00")).wire();

} // namespace

class TestFrameReassembler : public QObject
{
    Q_OBJECT

private slots:
    void stream_data();
    void stream();
    void everyByteApart();
    void oversizeRunIsDropped();
    void firstFrameOfAChunk();
    void frameBytes();
};

void TestFrameReassembler::stream_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<int>("shortRuns");

    const QByteArray noise = hex("0102FF0003");
    // A stray flag, then twenty bytes of noise: long enough to pass for a frame.
    const QByteArray longNoise = QByteArray(1, '\x7E') + QByteArray(20, '\x11');
    QVERIFY(kB.contains("\x5E\x7D") || kB.contains("\x5E\x5D"));

    QTest::newRow("one frame") << QList<QByteArray>{kA} << QList<QByteArray>{kA} << 0;
    QTest::newRow("split in three") << QList<QByteArray>{kA.left(5), kA.mid(5, 9), kA.mid(14)}
                                    << QList<QByteArray>{kA} << 0;
    QTest::newRow("two frames in one piece") << QList<QByteArray>{kA + kB} << QList<QByteArray>{kA, kB} << 0;
    QTest::newRow("noise before and between") << QList<QByteArray>{noise + kA + noise, noise + kB}
                                              << QList<QByteArray>{kA, kB} << 1;
    QTest::newRow("shared flag") << QList<QByteArray>{kA + kB.mid(1)} << QList<QByteArray>{kA, kB} << 0;
    QTest::newRow("back-to-back flags") << QList<QByteArray>{QByteArray("\x7E\x7E\x7E") + kA.mid(1)}
                                        << QList<QByteArray>{kA} << 0;
    QTest::newRow("short run between flags") << QList<QByteArray>{hex("7E0102037E") + kA.mid(1)}
                                             << QList<QByteArray>{kA} << 1;
    // The long run is handed out (the receiver's CRC check drops it) and the frame after
    // it is not lost: its opening flag closed the run and opened the frame.
    QTest::newRow("long noise run before a frame") << QList<QByteArray>{longNoise + kA}
                                                   << QList<QByteArray>{longNoise + '\x7E', kA} << 0;
    QTest::newRow("half a frame, then a new one") << QList<QByteArray>{kA.left(20), kB}
                                                  << QList<QByteArray>{kA.left(20) + '\x7E', kB} << 0;
    QTest::newRow("no closing flag yet") << QList<QByteArray>{kA.chopped(1)} << QList<QByteArray>{} << 0;
    QTest::newRow("empty") << QList<QByteArray>{QByteArray()} << QList<QByteArray>{} << 0;
}

void TestFrameReassembler::stream()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, shortRuns);
    DeviceFrameReassembler r;
    QList<QByteArray> got;
    for (const QByteArray &piece : pieces)
        got += r.feed(piece);
    QCOMPARE(got, frames);
    QCOMPARE(r.shortRuns(), shortRuns);
    QVERIFY(!r.next());
}

void TestFrameReassembler::everyByteApart()
{
    const QByteArray stream = hex("AA5E") + kA + hex("0102") + kB + kA;
    DeviceFrameReassembler r;
    QList<QByteArray> got;
    for (char c : stream) {
        r.append(QByteArray(1, c));
        while (auto f = r.next())
            got.append(*f);
    }
    QCOMPARE(got, (QList<QByteArray>{kA, kB, kA}));
    QCOMPARE(r.discarded(), 4); // AA 5E before the first flag, 01 02 between frames
    QCOMPARE(r.pending(), 0);
}

void TestFrameReassembler::oversizeRunIsDropped()
{
    DeviceFrameReassembler r(256);
    QVERIFY(r.feed(QByteArray(1, '\x7E') + QByteArray(100000, '\x11')).isEmpty());
    QVERIFY(r.pending() <= 2 * 256);
    QCOMPARE(r.feed(kA), QList<QByteArray>{kA}); // its opening flag ends the runaway run
    QCOMPARE(r.oversizeRuns(), 1);
}

void TestFrameReassembler::firstFrameOfAChunk()
{
    QCOMPARE(DeviceFrameReassembler::firstFrame(hex("0102") + kA + kB), kA);
    QCOMPARE(DeviceFrameReassembler::firstFrame(hex("7E01027E") + kB.mid(1)), kB);
    QVERIFY(DeviceFrameReassembler::firstFrame(kA.left(20)).isEmpty());
}

void TestFrameReassembler::frameBytes()
{
    const DeviceFrameBytes f = sample(0x0102, hex("0530010A0B"));
    const QByteArray frame = f.compose();
    // 7E, header, object, CRC low and high byte, 7E; the CRC over bytes 1 .. n-4.
    QCOMPARE(frame.toHex().toUpper().left(28), QByteArray("7E010178563412FF0201800102FF"));
    QCOMPARE(frame.size(), 17 + 5);
    QVERIFY(FrameCrcMatches(QString::fromLatin1(frame.toHex().toUpper())));
    QCOMPARE(UnescapeFrame(f.wire().mid(1, f.wire().size() - 2)), frame.mid(1, frame.size() - 2));

    bool crcOk = false;
    const auto back = DeviceFrameBytes::parse(frame, &crcOk);
    QVERIFY(back && crcOk);
    QCOMPARE(back->SiteNum, 0x12345678u);
    QCOMPARE(back->SerialId, quint16(0x0102));
    QCOMPARE(back->ObjStr, hex("0530010A0B"));
    QByteArray broken = frame;
    broken[frame.size() - 2] = char(broken[frame.size() - 2] ^ 1);
    QVERIFY(DeviceFrameBytes::parse(broken, &crcOk) && !crcOk);
    QVERIFY(!DeviceFrameBytes::parse(frame.left(16)));

    QList<DeviceObjectBytes> objects;
    QVERIFY(SplitDataObjects(hex("0530010A0B" "04310201"), objects));
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[1].code, quint16(0x0231));
    QCOMPARE(objects[0].encode(), hex("0530010A0B"));
    objects.clear();
    QVERIFY(!SplitDataObjects(hex("0530010A0B" "02"), objects));
    QCOMPARE(objects.size(), 1);
}

QTEST_APPLESS_MAIN(TestFrameReassembler)
#include "tst_framereassembler.moc"
