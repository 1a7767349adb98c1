// Frames of a byte stream that arrives in pieces, with noise between them.

#include "simunit_client.h"

#include "FrameReassembler.h"
#include "UnitWireFrame.h"

#include <QtTest>

namespace {

// Two fixed frames in wire form, used as known good input throughout.
const QByteArray kA = bytesOfHex(fixed::kNetworkQuery);
const QByteArray kB = bytesOfHex(fixed::kIdentify);

// A frame whose CRC and objects need escaping on the wire (0x7E and 0x5E inside).
QByteArray escapedFrame()
{
    // Tries serials from 1 until the two bytes before the closing flag hold 0x7E or 0x5E; site and
    // objects hold them already.
    for (quint16 serial = 1;; ++serial) {
        UnitWireFrame f;
        f.siteNum = 0x7E5E7E5E;
        f.serialId = serial;
        f.npEachFlag = 0x80;
        f.operateFlag = 0x02;
        f.responseFlag = 0xFF;
        f.objects = QByteArray::fromHex("047E5E00");
        const QByteArray frame = f.compose();
        const QByteArray crc = frame.mid(frame.size() - 3, 2);
        if (crc.contains('\x7E') || crc.contains('\x5E'))
            return f.toWire();
    }
}

QByteArray unescaped(const QByteArray &wire)
{
    // Strips the flags, unescapes the inside and puts the flags back: the shape the reassembler
    // returns.
    return QByteArray(1, '\x7E') + UnescapeFrame(wire.mid(1, wire.size() - 2)) + QByteArray(1, '\x7E');
}

} // namespace

class tst_simunit_reassembler : public QObject
{
    Q_OBJECT

private slots:
    void stream_data();
    void stream();
    void splitAtEveryByte();
    void oversizeNoiseIsDropped();
};

void tst_simunit_reassembler::stream_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<int>("rejected");

    const QByteArray e = escapedFrame();
    // Confirms escaping happened: the wire form holds 5E 7D or 5E 5D.
    QVERIFY(e.contains("\x5E\x7D") || e.contains("\x5E\x5D"));
    QByteArray badCrc = kA;
    // Flipping bit 4 of the second-to-last byte breaks the CRC, so the frame is rejected.
    badCrc[badCrc.size() - 2] = char(badCrc[badCrc.size() - 2] ^ 0x10);
    const QByteArray noise = QByteArray::fromHex("0102FF0003");

    QTest::newRow("one frame") << QList<QByteArray>{kA} << QList<QByteArray>{kA} << 0;
    QTest::newRow("split in three") << QList<QByteArray>{kA.left(5), kA.mid(5, 20), kA.mid(25)}
                                    << QList<QByteArray>{kA} << 0;
    QTest::newRow("split right after the opening flag") << QList<QByteArray>{kA.left(1), kA.mid(1)}
                                                        << QList<QByteArray>{kA} << 0;
    QTest::newRow("two frames in one piece") << QList<QByteArray>{kA + kB} << QList<QByteArray>{kA, kB} << 0;
    QTest::newRow("noise before the first flag") << QList<QByteArray>{noise + kA} << QList<QByteArray>{kA} << 0;
    // Noise split over two pieces between frames counts as one rejection.
    QTest::newRow("noise between frames") << QList<QByteArray>{kA + noise, noise + kB}
                                          << QList<QByteArray>{kA, kB} << 1;
    QTest::newRow("bad CRC between good frames") << QList<QByteArray>{kA + badCrc + kB}
                                                 << QList<QByteArray>{kA, kB} << 1;
    // Empty spans between repeated flags are skipped without counting as rejected.
    QTest::newRow("back-to-back flags") << QList<QByteArray>{QByteArray("\x7E\x7E\x7E") + kA.mid(1)}
                                        << QList<QByteArray>{kA} << 0;
    // kA's closing flag also opens kB.
    QTest::newRow("shared flag between frames") << QList<QByteArray>{kA + kB.mid(1)}
                                                << QList<QByteArray>{kA, kB} << 0;
    QTest::newRow("escaped bytes, split inside an escape")
        << QList<QByteArray>{e.left(e.indexOf('\x5E') + 1), e.mid(e.indexOf('\x5E') + 1)}
        << QList<QByteArray>{unescaped(e)} << 0;
    // Three bytes between flags are too short: one rejection, then kA comes out.
    QTest::newRow("too short between flags") << QList<QByteArray>{QByteArray::fromHex("7E0102037E") + kA}
                                             << QList<QByteArray>{kA} << 1;
    // kB's opening flag ends the unfinished first 20 bytes, counted as one rejection, and still
    // opens kB.
    QTest::newRow("half a frame, then a new one") << QList<QByteArray>{kA.left(20), kB}
                                                  << QList<QByteArray>{kB} << 1;
}

void tst_simunit_reassembler::stream()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, rejected);

    FrameReassembler r;
    QList<QByteArray> got;
    for (const QByteArray &piece : pieces)
        got += r.feed(piece);
    QCOMPARE(got, frames);
    QCOMPARE(r.rejected(), rejected);
    for (const QByteArray &f : got)
        QVERIFY(UnitWireFrame::parse(f).has_value());
}

void tst_simunit_reassembler::splitAtEveryByte()
{
    // A lone AA 5E between frames must not take the next flag with it.
    const QByteArray stream = kA + QByteArray::fromHex("AA5E") + escapedFrame() + kB;
    FrameReassembler r;
    QList<QByteArray> got;
    for (char c : stream)
        got += r.feed(QByteArray(1, c));
    // escapedFrame builds the same frame every time, so calling it again gives the expected
    // result.
    QCOMPARE(got, (QList<QByteArray>{kA, unescaped(escapedFrame()), kB}));
}

void tst_simunit_reassembler::oversizeNoiseIsDropped()
{
    FrameReassembler r(256);
    // 100000 bytes after one flag with a 256-byte limit give no frame.
    QList<QByteArray> got = r.feed(QByteArray(1, '\x7E') + QByteArray(100000, '\x11'));
    QVERIFY(got.isEmpty());
    got = r.feed(kA); // its opening flag ends the noise
    QCOMPARE(got, QList<QByteArray>{kA});
    // The whole run of noise counts as a single rejection.
    QCOMPARE(r.rejected(), 1);
}

QTEST_GUILESS_MAIN(tst_simunit_reassembler)
#include "tst_simunit_reassembler.moc"
