// The port layer under the local link: cutting one frame out of a chunk, and the
// serial port that gathers a frame arriving in pieces into one chunk.

#include "locallink/ChunkFrameCutter.h"
#include "locallink/ChunkGatherer.h"
#include "locallink/SerialChunkPort.h"

#include "../support/PtyPair.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The fixed query of the network test: 36 bytes, escaping leaves it unchanged.
const QByteArray kFrame = QByteArray::fromHex(
    "7E010178563412FF0100800102FF0730010000000005310100000733010000000079227E");

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestLocalLinkPort : public QObject
{
    Q_OBJECT

private slots:
    void cutOneFrame_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("frame");

        const QString whole = QString::fromLatin1(kFrame.toHex().toUpper());
        QTest::newRow("one frame") << kFrame << whole;
        QTest::newRow("two frames yield the first") << kFrame + hex("7E0101") + kFrame << whole;
        QTest::newRow("noise 01 02 before the flag") << hex("0102") + kFrame << whole;
        QTest::newRow("noise after the frame") << kFrame + hex("AABBCC") << whole;
        QTest::newRow("first half only") << kFrame.left(20) << QString();
        QTest::newRow("second half only") << kFrame.mid(20) << QString();
        QTest::newRow("no flag") << hex("0102030405") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("16 bytes is too short")
            << hex("7E0101785634120101008001027E") + hex("00") << QString();
        // A 17-byte run (34 digits) is long enough to be handled.
        QTest::newRow("17 bytes") << hex("7E01017856341201010080010200AABB7E")
                                  << QStringLiteral("7E01017856341201010080010200AABB7E");
        // The hex digits "17E5" hold "7E" across a byte border; it is no flag.
        QTest::newRow("7E across a byte border") << hex("17E5") + kFrame << whole;
        // The end flag of a lost frame right before the next frame's start flag.
        QTest::newRow("back-to-back flags") << hex("AA7E") + kFrame << whole;
        // A short run of noise between flags is skipped; the frame after it is taken.
        QTest::newRow("short noise between flags") << hex("7E01027E") + kFrame.mid(1) << whole;
        QTest::newRow("escaped bytes stay escaped")
            << hex("7E0101785634125E7D01008001020000AABB7E")
            << QStringLiteral("7E0101785634125E7D01008001020000AABB7E");
    }

    void cutOneFrame()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, frame);
        QCOMPARE(ChunkFrameCutter::cutOneFrame(chunk), frame);
    }

    void gathererHandsOverAfterSilence()
    {
        ChunkGatherer g;
        g.setSilenceMs(30);
        QSignalSpy spy(&g, &ChunkGatherer::chunkReady);
        g.append("ab");
        g.append("cd");
        QVERIFY(spy.isEmpty());
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("abcd"));
        QVERIFY(!g.hasPending());
    }

    void gathererNeverGrowsBeyondItsLimit()
    {
        ChunkGatherer g;
        g.setSilenceMs(10000);
        g.setMaxChunk(8);
        QSignalSpy spy(&g, &ChunkGatherer::chunkReady);
        g.append("1234");
        QVERIFY(spy.isEmpty());
        g.append("56789");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("123456789"));
    }

    void gathererClearDropsPending()
    {
        ChunkGatherer g;
        g.setSilenceMs(20);
        QSignalSpy spy(&g, &ChunkGatherer::chunkReady);
        g.append("xy");
        g.clear();
        QVERIFY(!g.hasPending());
        // The next chunk holds only what came after the clearing.
        g.append("zz");
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("zz"));
    }

    // Pieces read one by one, with pauses shorter than the silence, make one chunk. The
    // silence is long here, so that a busy machine cannot split them; each piece is
    // written once the port has read the one before.
    void frameInPiecesIsOneChunk()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialChunkPort port;
        port.gatherer().setSilenceMs(2000);
        QVERIFY2(port.open(pty.slavePath()), qPrintable(port.errorString()));
        QSignalSpy spy(&port, &SerialChunkPort::chunkReceived);

        for (const QByteArray &piece : {kFrame.left(10), kFrame.mid(10, 10), kFrame.mid(20)}) {
            const qsizetype before = port.gatherer().pendingSize();
            QVERIFY(pty.write(piece));
            QTRY_COMPARE_WITH_TIMEOUT(port.gatherer().pendingSize(), before + piece.size(), 3000);
        }
        QVERIFY(spy.wait(8000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), kFrame);
        QCOMPARE(ChunkFrameCutter::cutOneFrame(spy.at(0).at(0).toByteArray()),
                 QString::fromLatin1(kFrame.toHex().toUpper()));
    }

    // A pause longer than the silence ends the chunk: the frame is cut in two. The
    // second half is written once the first has been handed over.
    void longPauseSplitsTheChunk()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialChunkPort port;
        port.gatherer().setSilenceMs(30);
        QVERIFY(port.open(pty.slavePath()));
        QSignalSpy spy(&port, &SerialChunkPort::chunkReceived);

        pty.write(kFrame.left(20));
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.count(), 1);
        pty.write(kFrame.mid(20));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
        QCOMPARE(spy.at(0).at(0).toByteArray() + spy.at(1).at(0).toByteArray(), kFrame);
    }

    void writesReachTheOtherEnd()
    {
        PtyPair pty;
        SerialChunkPort port;
        QVERIFY(port.open(pty.slavePath()));
        QCOMPARE(port.write(kFrame), qint64(kFrame.size()));
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), kFrame, 3000);
        // Every byte value passes unchanged (no newline or XON/XOFF translation).
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        pty.clearReceived();
        QCOMPARE(port.write(all), qint64(256));
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), all, 3000);
    }

    void hangupWhenTheOtherEndVanishes()
    {
        PtyPair pty;
        SerialChunkPort port;
        QVERIFY(port.open(pty.slavePath()));
        QSignalSpy hang(&port, &SerialChunkPort::hangup);
        QSignalSpy chunks(&port, &SerialChunkPort::chunkReceived);
        pty.closeMaster();
        QVERIFY(hang.wait(3000));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.write("x"), qint64(-1));
        // Once, not once per failed read.
        QVERIFY(!hang.wait(200));
        QCOMPARE(hang.count(), 1);
        QVERIFY(chunks.isEmpty());
    }

    void openFailures()
    {
        SerialChunkPort port;
        QSignalSpy hang(&port, &SerialChunkPort::hangup);
        QVERIFY(!port.open(QStringLiteral("/dev/does-not-exist-orvane")));
        QVERIFY(!port.isOpen());
        QVERIFY(!port.errorString().isEmpty());
        QCOMPARE(port.write("x"), qint64(-1));

        // A port another program holds is refused.
        PtyPair pty;
        SerialChunkPort first;
        QVERIFY(first.open(pty.slavePath()));
        QVERIFY(!port.open(pty.slavePath()));
        QVERIFY(hang.isEmpty());
    }

    // Reopening closes first and starts clean.
    void reopenDropsHalfGatheredBytes()
    {
        PtyPair pty;
        SerialChunkPort port;
        // Long enough that the half frame is still pending when the port is reopened.
        port.gatherer().setSilenceMs(10000);
        QVERIFY(port.open(pty.slavePath()));
        QSignalSpy spy(&port, &SerialChunkPort::chunkReceived);
        pty.write(hex("7E0102"));
        QTRY_VERIFY_WITH_TIMEOUT(port.gatherer().hasPending(), 3000);
        QVERIFY(port.open(pty.slavePath()));
        QVERIFY(!port.gatherer().hasPending());
        port.gatherer().setSilenceMs(30);
        pty.write(kFrame);
        QVERIFY(spy.wait(3000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toByteArray(), kFrame);
    }
};

QTEST_GUILESS_MAIN(TestLocalLinkPort)
#include "tst_locallink_port.moc"
