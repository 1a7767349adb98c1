/*
 * Tests run a ServerLink against a real QTcpServer on the loopback, and LinkedPair owns both ends.
 * Bytes the peer writes are only collected into the link's receive buffer. Star-delimited frames
 * are cut one at a time by cutOnce, or by the timRecPackage timer once it is enabled, and each
 * frame is routed by its two-digit hex code to a plain handler, to a sub-handler chosen by the
 * next two characters (code 15), to a predicate-guarded handler (code 18), or to the log callback
 * (codes 21 and 41). Each test opens the pair and registers its handlers before feeding, then
 * drains and checks what the handlers recorded.
 */
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

// A real server socket on the loopback and a ServerLink connected to it.
class LinkedPair
{
public:
    bool open()
    {
        // Port 0 lets the system pick a free port, which serverPort reports back for the connect.
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        link.connectToServer(QStringLiteral("127.0.0.1"), server.serverPort());
        // Both conditions must hold before the accepted socket can be taken: the server must have
        // the pending connection and the link must report itself connected. The wait gives up
        // after 5 s and open returns false.
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections() && link.isConnected(); }, 5000))
            return false;
        // nextPendingConnection returns null when nothing is pending, and that null makes open
        // fail.
        peer.reset(server.nextPendingConnection());
        return peer != nullptr;
    }

    // Writes from the server side and waits until the link has read it all.
    bool feed(const QByteArray &bytes)
    {
        // The byte count is taken before writing, so the wait requires growth by exactly the fed
        // size. With 10 bytes already pending and a 6-byte feed, it waits until at least 16 are
        // pending; TCP may deliver the bytes in several reads.
        const qsizetype before = link.receiveBuffer().pendingBytes();
        peer->write(bytes);
        return QTest::qWaitFor(
            [&] { return link.receiveBuffer().pendingBytes() >= before + bytes.size(); }, 10000);
    }

    // Cuts until nothing more can be cut; returns the number of cuts made.
    int drain()
    {
        int cuts = 0;
        // Every result other than Nothing counts as a cut, so frames with unknown codes are
        // counted too.
        while (link.cutOnce() != ServerCut::Nothing)
            ++cuts;
        return cuts;
    }

    // Members are destroyed in reverse order, so the peer socket goes first, then the link, then
    // the server that accepted it.
    QTcpServer server;
    ServerLink link;
    std::unique_ptr<QTcpSocket> peer;
};

class tst_ServerLink : public QObject
{
    Q_OBJECT

private slots:
    void framesInPiecesReachHandlersInOrder();
    void code15SubCodes();
    void code18RoutedByPredicate_data();
    void code18RoutedByPredicate();
    void codes21And41AreLogged();
    void unknownAndNonHexCodesConsumed();
    void throwingHandlerLosesOnlyItsFrame();
    void reentrantCutKeepsOrder();
    void cutterTimer();
    void sendWritesEncodedFrame();
    void sendOnClosedSocket();
    void signalsReEmitted();
    void binaryGarbageDoesNotCrash();
    void oversizedUnfinishedTextIsDiscarded_data();
    void oversizedUnfinishedTextIsDiscarded();
    void newConnectionDropsTheOldUnfinishedFrame_data();
    void newConnectionDropsTheOldUnfinishedFrame();
};

void tst_ServerLink::framesInPiecesReachHandlersInOrder()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    for (int code : {0x01, 0x09, 0x10, 0x12})
        pair.link.registerHandler(code, [&seen, code](const QString &payload) {
            seen << QString::number(code, 16) + u':' + payload;
        });

    const QByteArrayList pieces = {"abc*09", "01**10", "00xyz*\r\n*01A1@", "1.2.3.4&5^7E01#Shop*", " *12",
                                   "A1,1*"};
    for (const QByteArray &piece : pieces)
        QVERIFY(pair.feed(piece));
    // Reading only collects; nothing is handled until the cutter runs.
    QVERIFY(seen.isEmpty());

    // Four frames are cut and the buffer is left empty, so nothing from the stray text remains.
    QCOMPARE(pair.drain(), 4);
    QCOMPARE(seen, (QStringList{"9:01", "10:00xyz", "1:A1@1.2.3.4&5^7E01#Shop", "12:A1,1"}));
    QVERIFY(pair.link.receiveBuffer().isEmpty());
}

void tst_ServerLink::code15SubCodes()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    // Code 15 frames go to a sub-handler chosen by the two characters after the code.
    pair.link.registerSubHandler(0x15, "01", [&](const QString &p) { seen << "one:" + p; });
    pair.link.registerSubHandler(0x15, "02", [&](const QString &p) { seen << "two:" + p; });

    // Six frames: "1501xyz" and "1502" reach handlers, and "1502" has its surrounding blanks
    // trimmed to "a;@b". "1503" has no sub-handler, "15" and "150" have no whole sub-code, and
    // "1501" reaches "one" with an empty payload. All six are still cut.
    QVERIFY(pair.feed("*1501xyz**1503zzz**1502  a;@b  **15**150**1501*"));
    QCOMPARE(pair.drain(), 6);
    QCOMPARE(seen, (QStringList{"one:xyz", "two:a;@b", "one:"}));
}

void tst_ServerLink::code18RoutedByPredicate_data()
{
    QTest::addColumn<bool>("reportFirst");
    QTest::newRow("report registered first") << true;
    QTest::newRow("history registered first") << false;
}

// The data rows register in both orders, so the routing must not depend on registration order.
void tst_ServerLink::code18RoutedByPredicate()
{
    QFETCH(bool, reportFirst);
    LinkedPair pair;
    QVERIFY(pair.open());
    bool reportVisible = false;
    QStringList seen;
    auto registerReport = [&] {
        pair.link.registerHandler(
            0x18, [&](const QString &p) { seen << "report:" + p; }, [&] { return reportVisible; });
    };
    auto registerHistory = [&] {
        pair.link.registerHandler(0x18, [&](const QString &p) { seen << "history:" + p; });
    };
    if (reportFirst) {
        registerReport();
        registerHistory();
    } else {
        registerHistory();
        registerReport();
    }

    QVERIFY(pair.feed("*18a**18b**18c*"));
    // With the predicate false, the plain handler takes the frame. Flipping the predicate between
    // single cuts sends "b" to the report handler and "c" back to history.
    QCOMPARE(pair.link.cutOnce(), ServerCut::Frame);
    reportVisible = true;
    QCOMPARE(pair.link.cutOnce(), ServerCut::Frame);
    reportVisible = false;
    QCOMPARE(pair.link.cutOnce(), ServerCut::Frame);
    QCOMPARE(seen, (QStringList{"history:a", "report:b", "history:c"}));
}

void tst_ServerLink::codes21And41AreLogged()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QList<QPair<QString, quint32>> lines;
    // The callback receives the logged text and a colour value.
    pair.link.setLogCallback([&](const QString &text, quint32 colour) { lines.append({text, colour}); });

    // No handler is registered for codes 21 or 41, yet all three frames are logged with their
    // payloads trimmed of blanks and in colour 0xFFFFFF.
    QVERIFY(pair.feed("*21 Server will restart at 22:00 **41 7E123456787E **2100*"));
    QCOMPARE(pair.drain(), 3);
    const QList<QPair<QString, quint32>> expected = {{"Server will restart at 22:00", 0xFFFFFFu},
                                                     {"7E123456787E", 0xFFFFFFu},
                                                     {"00", 0xFFFFFFu}};
    QCOMPARE(lines, expected);
}

void tst_ServerLink::unknownAndNonHexCodesConsumed()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    pair.link.registerHandler(0x09, [&](const QString &p) { seen << p; });

    // Five frames: unregistered code 33, the non-hex codes "zz", "0g" and "9 ", and a valid 09.
    // Every one is cut as a Frame, but only the last reaches the handler.
    QVERIFY(pair.feed("*33abc**zz01**0g**9 01**0901*"));
    int frames = 0;
    // Only Frame results are counted here, while the loop still runs until Nothing.
    for (ServerCut::Kind kind; (kind = pair.link.cutOnce()) != ServerCut::Nothing;)
        frames += kind == ServerCut::Frame;
    QCOMPARE(frames, 5);
    QCOMPARE(seen, QStringList{"01"});
    QVERIFY(pair.link.receiveBuffer().isEmpty());
}

void tst_ServerLink::throwingHandlerLosesOnlyItsFrame()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    // One payload throws a std::exception and another throws a plain int, so both kinds of throw
    // are covered.
    pair.link.registerHandler(0x09, [&](const QString &p) {
        if (p == u"bad")
            throw std::runtime_error("malformed payload");
        if (p == u"worse")
            throw 42;
        seen << "9:" + p;
    });
    pair.link.registerHandler(0x10, [&](const QString &p) { seen << "10:" + p; });

    // Qt fails the test if an ignored message never appears, so both warnings are required. The
    // std exception adds its what() text after the code, and the int throw ends the line right
    // after "failed".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("handler for code 09 failed: malformed payload"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("handler for code 09 failed$"));
    QVERIFY(pair.feed("*09bad**0901**09worse**10x*"));
    // All four frames are cut, and only the two throwing ones are lost.
    QCOMPARE(pair.drain(), 4);
    QCOMPARE(seen, (QStringList{"9:01", "10:x"}));
}

// A handler that runs the event loop (a modal box) lets further ticks cut
// frames; the buffer is already past its own frame, so nothing repeats or skips.
void tst_ServerLink::reentrantCutKeepsOrder()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    pair.link.registerHandler(0x09, [&](const QString &p) {
        seen << "9:" + p + "+";
        // The nested cut inside the handler takes the next frame (1002) before the outer handler
        // returns, so "10:02" lands between the "+" and "-" entries.
        pair.link.cutOnce();
        seen << "9:" + p + "-";
    });
    pair.link.registerHandler(0x10, [&](const QString &p) { seen << "10:" + p; });

    QVERIFY(pair.feed("*0901**1002**1003*"));
    QCOMPARE(pair.link.cutOnce(), ServerCut::Frame);
    QCOMPARE(seen, (QStringList{"9:01+", "10:02", "9:01-"}));
    // Only the third frame is left after the nested cut consumed the second.
    QCOMPARE(pair.drain(), 1);
    QCOMPARE(seen.last(), QStringLiteral("10:03"));
}

void tst_ServerLink::cutterTimer()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QTimer *timer = pair.link.recPackageTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("timRecPackage"));
    // The cutter ticks every 300 ms, and it is off until setCutterEnabled(true).
    QCOMPARE(timer->interval(), 300);
    QVERIFY(!pair.link.cutterEnabled());

    QStringList seen;
    pair.link.registerHandler(0x09, [&](const QString &p) { seen << p; });
    QVERIFY(pair.feed("*0901**0902*"));
    QVERIFY(seen.isEmpty()); // disabled: nothing is cut

    pair.link.setCutterEnabled(true);
    QVERIFY(pair.link.cutterEnabled());
    // The timer's ticks must cut both frames within 5 s, without any explicit cutOnce.
    QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"01", "02"}), 5000);

    pair.link.setCutterEnabled(false);
    // Disabling the cutter also stops its timer.
    QVERIFY(!timer->isActive());
}

void tst_ServerLink::sendWritesEncodedFrame()
{
    LinkedPair pair;
    QVERIFY(pair.open());

    // The expected bytes show the default code page writing é as the single byte 0xE9, and the
    // login fields joined by ";@".
    QVERIFY(pair.link.send(ServerFrames::login(QStringLiteral("Jos\u00e9"), "pw")));
    QVERIFY(pair.link.send(ServerFrames::keepAlive()));
    const QByteArray expected = "*09Jos\xe9;@pw**417E123456787E*";
    QByteArray got;
    // Reads accumulate because TCP may deliver the bytes in several reads.
    QVERIFY(QTest::qWaitFor([&] {
        got += pair.peer->readAll();
        return got.size() >= expected.size();
    }, 5000));
    QCOMPARE(got, expected);

    // GBK is exercised only when isStarSafe accepts it on this platform.
    if (ServerCodePage::isStarSafe("GBK")) {
        pair.link.setCodePage("GBK");
        QCOMPARE(pair.link.codePageName(), QStringLiteral("GBK"));
        QVERIFY(pair.link.send(QStringLiteral("*21\u4e2d\u6587*")));
        const QByteArray gbk = "*21\xd6\xd0\xce\xc4*";
        got.clear();
        QVERIFY(QTest::qWaitFor([&] {
            got += pair.peer->readAll();
            return got.size() >= gbk.size();
        }, 5000));
        QCOMPARE(got, gbk);
    }

    // An unknown code page name falls back to windows-1252 with a warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("code page .*no-such.* using windows-1252"));
    pair.link.setCodePage("no-such-page");
    QCOMPARE(pair.link.codePageName(), QStringLiteral("windows-1252"));
}

void tst_ServerLink::sendOnClosedSocket()
{
    {
        ServerLink never;
        QVERIFY(!never.isConnected());
        // A link that never connected refuses to send and returns false.
        QVERIFY(!never.send(ServerFrames::keepAlive()));
    }

    LinkedPair pair;
    QVERIFY(pair.open());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("empty frame not sent"));
    // A login name containing the frame delimiter "*" is refused: the link warns that the frame is
    // empty and send returns false.
    QVERIFY(!pair.link.send(ServerFrames::login("a*b", "pw")));

    QSignalSpy lost(&pair.link, &ServerLink::disconnected);
    pair.peer->close();
    // The peer's close must reach the link as its disconnected signal before sends fail.
    QVERIFY(lost.wait(5000));
    QVERIFY(!pair.link.send(ServerFrames::keepAlive()));

    // close after a lost connection leaves send still returning false.
    pair.link.close();
    QVERIFY(!pair.link.send(ServerFrames::keepAlive()));
}

void tst_ServerLink::signalsReEmitted()
{
    LinkedPair pair;
    // The spy is made before open, so the connected signal emitted during open is counted.
    QSignalSpy connected(&pair.link, &ServerLink::connected);
    QVERIFY(pair.open());
    QTRY_COMPARE(connected.count(), 1);

    // A port nobody listens on: the refusal comes back as an error.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = probe.serverPort();
    // Closing the probe leaves a port that nothing listens on, so the connect is refused.
    probe.close();
    QSignalSpy errors(&pair.link, &ServerLink::errorOccurred);
    // The same link is reconnected elsewhere, and the refusal arrives through errorOccurred.
    pair.link.connectToServer(QStringLiteral("127.0.0.1"), deadPort);
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.first().first().value<QAbstractSocket::SocketError>(),
             QAbstractSocket::ConnectionRefusedError);
    QVERIFY(!pair.link.isConnected());
}

void tst_ServerLink::binaryGarbageDoesNotCrash()
{
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    // Every code gets a handler, so random frames reach dispatch, but only code 09 records its
    // payload.
    for (int code = 0; code < 256; ++code)
        pair.link.registerHandler(code, [&seen, code](const QString &p) {
            if (code == 0x09)
                seen << p;
        });
    pair.link.registerSubHandler(0x15, "01", [](const QString &) {});

    // The fixed seed makes the garbage the same on every run.
    QRandomGenerator rng(99);
    QByteArray garbage(256 * 1024, Qt::Uninitialized);
    for (char &c : garbage)
        c = char(rng.bounded(256));
    // A star every 97 bytes gives about 2,700 stars in 256 KiB, hence more than 1000 cuts.
    for (qsizetype i = 0; i < garbage.size(); i += 97)
        garbage[i] = '*';
    QVERIFY(pair.feed(garbage));
    QVERIFY(pair.drain() > 1000);

    // Whatever the garbage left, a star and a frame come through.
    seen.clear();
    QVERIFY(pair.feed("**0901*"));
    pair.drain();
    // value() returns an empty string on an empty list, so a missing frame fails the compare
    // instead of indexing out of range.
    QCOMPARE(seen.value(seen.size() - 1), QStringLiteral("01"));
}

void tst_ServerLink::oversizedUnfinishedTextIsDiscarded_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("expected");
    // 4 MB follow `before`; then `after`, then a whole frame.
    QTest::newRow("text without a star") << QByteArray() << QByteArray() << QStringList{"09:01"};
    QTest::newRow("a frame that never closes") << QByteArray("*10alice;@") << QByteArray()
                                                << QStringList{"09:01"};
    QTest::newRow("a frame that closes late") << QByteArray("*10alice;@") << QByteArray("tail*")
                                               << QStringList{"09:01"};
    QTest::newRow("whole frames before it stay") << QByteArray("*0900*  *10alice;@") << QByteArray()
                                                  << QStringList{"09:00", "09:01"};
}

void tst_ServerLink::oversizedUnfinishedTextIsDiscarded()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, expected);
    LinkedPair pair;
    QVERIFY(pair.open());
    const qsizetype cap = 1024 * 1024;
    // The 1 MiB cap is far below the 4 MiB of star-less 'a' written next.
    pair.link.setMaxUnfinishedBytes(cap);
    QStringList seen;
    for (int code : {0x09, 0x10})
        pair.link.registerHandler(code, [&seen, code](const QString &p) {
            seen << QStringLiteral("%1:").arg(code, 2, 16, QLatin1Char('0')) + p;
        });
    QStringList log;
    pair.link.setLogCallback([&](const QString &text, quint32) { log << text; });
    // The buffer as it stands after each read the link made.
    qsizetype largest = 0;
    // Sampling on every readyRead records the largest size the buffer reached.
    QObject::connect(pair.link.clientSocket(), &QTcpSocket::readyRead, &pair.link, [&] {
        largest = std::max(largest, pair.link.receiveBuffer().pendingBytes());
    });

    pair.peer->write(before + QByteArray(4 * 1024 * 1024, 'a') + after + "*0901*");
    // The wait ends when discarding is over and only text ending with the final frame is left; 20
    // s allows for the 4 MiB transfer.
    QTRY_VERIFY_WITH_TIMEOUT(!pair.link.discarding() && pair.link.receiveBuffer().remainingBytes().endsWith("*0901*"),
                             20000);
    pair.drain();
    QCOMPARE(seen, expected);
    // The buffer may hold the `before` text plus the cap, never the whole 4 MiB.
    QVERIFY2(largest <= cap + before.size(), qPrintable(QString::number(largest)));
    // The discard is reported once, not once per read.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().contains("without a complete frame"), qPrintable(log.first()));
    QVERIFY(pair.link.receiveBuffer().isEmpty());
}

void tst_ServerLink::newConnectionDropsTheOldUnfinishedFrame_data()
{
    QTest::addColumn<QByteArray>("oldTail");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("logLines");
    // The old connection sent a whole frame, then `oldTail`, then went away; the new
    // one begins with the re-login reply.
    QTest::newRow("half a list reply") << QByteArray("*10alice;@Folder;@ORV1;@Do") << QStringList{"09:01", "16:00"} << 1;
    QTest::newRow("only the opening star") << QByteArray("*") << QStringList{"09:01", "16:00"} << 1;
    QTest::newRow("text with no star") << QByteArray("1;@x") << QStringList{"09:01", "16:00"} << 1;
    QTest::newRow("nothing left over") << QByteArray("\r\n") << QStringList{"09:01", "16:00"} << 0;
}

void tst_ServerLink::newConnectionDropsTheOldUnfinishedFrame()
{
    QFETCH(QByteArray, oldTail);
    QFETCH(QStringList, expected);
    QFETCH(int, logLines);
    LinkedPair pair;
    QVERIFY(pair.open());
    QStringList seen;
    for (int code : {0x09, 0x10, 0x16})
        pair.link.registerHandler(code, [&seen, code](const QString &p) {
            seen << QStringLiteral("%1:").arg(code, 2, 16, QLatin1Char('0')) + p;
        });
    QStringList log;
    pair.link.setLogCallback([&](const QString &text, quint32) { log << text; });

    // The old connection: a whole frame not yet cut, then the cut-off rest; then it dies.
    QVERIFY(pair.feed("*0901*" + oldTail));
    // The spy is made before closing the peer, so the disconnected signal is not missed.
    QSignalSpy gone(&pair.link, &ServerLink::disconnected);
    pair.peer->close();
    QVERIFY(gone.wait(5000));

    // The same link reconnects to the same server. Resetting peer deletes the old accepted socket.
    pair.link.connectToServer(QStringLiteral("127.0.0.1"), pair.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(pair.server.hasPendingConnections() && pair.link.isConnected(), 5000);
    pair.peer.reset(pair.server.nextPendingConnection());
    QVERIFY(pair.feed("*1600*"));
    pair.drain();
    // The whole frame from the old connection is still delivered, ahead of the new connection's
    // 16:00.
    QCOMPARE(seen, expected);
    QCOMPARE(log.size(), logLines);
    if (logLines)
        QVERIFY2(log.first().startsWith("Unfinished frame of the previous connection dropped"), qPrintable(log.first()));
    QVERIFY(pair.link.receiveBuffer().isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives the sockets and timers
// an event loop.
QTEST_GUILESS_MAIN(tst_ServerLink)
#include "tst_serverlink.moc"
