/*
 * Tests a cutter that decodes received bytes in a chosen code page and cuts star-delimited frames
 * from them, one cut per call. Each frame's content is split into a two-character code and a
 * payload trimmed at both ends of characters up to U+0020. Content shorter than two characters is
 * dropped, and its closing star is kept to open the next frame. Table rows append chunks and drain
 * after each one. A plain string model is compared against random input. Further tests cover long
 * backlogs, code-page fallback and the Windows-1252 round trip.
 */
#include "protocol/servercutter.h"

#include <QRandomGenerator>
#include <QtTest>

// Events of one row: per appended chunk, the cuts made until nothing more could
// be cut, chunks separated by "|". A frame reads "code:payload" ("?code:payload"
// when the code is not hexadecimal), a dropped short content "-".
static QString describe(const ServerCut &cut)
{
    // A dropped cut has no code or payload, so it prints as a bare dash.
    if (cut.kind == ServerCut::Dropped)
        return QStringLiteral("-");
    // A negative codeValue() means the two code characters are not both hexadecimal, as
    // codeValue_data shows. Example: code "zz" with payload "01" gives "?zz:01".
    return (cut.codeValue() < 0 ? QStringLiteral("?") : QString()) + cut.code + u':' + cut.payload;
}

// Cuts until the cutter reports Nothing and joins the events with spaces. An empty string means
// that append produced no cut. The guard only stops a loop that never ends.
static QString drain(ServerCutter &cutter)
{
    QStringList events;
    for (int guard = 0; guard < 10000; ++guard) {
        const ServerCut cut = cutter.cutOne();
        if (cut.kind == ServerCut::Nothing)
            break;
        events << describe(cut);
    }
    return events.join(u' ');
}

// The cutting rule written plainly over a string, as a model to compare against.
class ModelCutter
{
public:
    void append(const QString &text) { m_buf += text; }
    QString remaining() const { return m_buf; }

    // Returns nullopt and leaves the buffer as it was when no closing star has arrived yet.
    std::optional<QString> cutOne()
    {
        // Text before the first star is thrown away once a cut happens. Until then it stays in the
        // buffer. With no star at all, r is the whole buffer, and the second search then fails as
        // well.
        const qsizetype p = m_buf.indexOf(u'*');
        const QString r = leftTrimmed(p < 0 ? m_buf : m_buf.mid(p + 1));
        const qsizetype q = r.indexOf(u'*');
        // Example: the buffer "abc *0901 " has only one star, so it stays as it was and no cut
        // happens.
        if (q < 0)
            return std::nullopt;
        const QString f = r.left(q);
        // Length counts decoded characters, not bytes. That is why a single two-byte GBK character
        // is still dropped as short.
        if (f.size() < 2) {
            // r still begins with the closing star, which becomes the opening star of the next
            // frame. Example: "*x*0901*" gives "-" and leaves "*0901*".
            m_buf = r;
            return QStringLiteral("-");
        }
        // Blanks after the closing star are removed, but text without a star is kept. Example:
        // "*0901*1000*" leaves "1000*".
        m_buf = leftTrimmed(r.mid(q + 1));
        ServerCut cut;
        cut.kind = ServerCut::Frame;
        cut.code = f.left(2);
        // The payload uses the cutter's own trimming, so this model checks only where cuts fall
        // and what is kept.
        cut.payload = ServerCutter::trimmed(QStringView(f).mid(2));
        return describe(cut);
    }

private:
    static QString leftTrimmed(const QString &s)
    {
        qsizetype i = 0;
        // Matches every character up to U+0020, NUL and line ends included. 0x7F and U+00A0 are
        // kept.
        while (i < s.size() && s[i].unicode() <= 0x20)
            ++i;
        return s.mid(i);
    }

    QString m_buf;
};

class tst_ServerCutter : public QObject
{
    Q_OBJECT

private slots:
    void cutting_data();
    void cutting();
    void codeValue_data();
    void codeValue();
    void atMostOneFramePerCut();
    void matchesModelOnRandomInput();
    void manyFramesAcrossCompaction();
    void starlessTextGrowsAndWaits();
    void randomBytesInEveryCodePage_data();
    void randomBytesInEveryCodePage();
    void codePageNames_data();
    void codePageNames();
    void encodeWindows1252();
};

void tst_ServerCutter::cutting_data()
{
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("remaining");

    const QByteArray cp = "windows-1252";
    QTest::newRow("one whole frame") << cp << QByteArrayList{"*0901*"} << "09:01" << "";
    QTest::newRow("two frames back to back")
        << cp << QByteArrayList{"*0901**1000xyz*"} << "09:01 10:00xyz" << "";
    QTest::newRow("text before the opening star")
        << cp << QByteArrayList{"abc*0901*"} << "09:01" << "";
    // The first chunk gives no cut, so its event is empty and the joined events begin with "|".
    QTest::newRow("read ends after star and code")
        << cp << QByteArrayList{"*09", "01*"} << "|09:01" << "";
    QTest::newRow("incomplete frame left as it was")
        << cp << QByteArrayList{"abc *0901 "} << "" << "abc *0901 ";
    QTest::newRow("empty content dropped, star kept")
        << cp << QByteArrayList{"**0901*"} << "- 09:01" << "";
    QTest::newRow("one character dropped, star kept")
        << cp << QByteArrayList{"*x*0901*"} << "- 09:01" << "";
    QTest::newRow("blank and one character dropped")
        << cp << QByteArrayList{"*  x*0901*"} << "- 09:01" << "";
    // Here the left-over "1000" is discarded: the second chunk's star closes an empty content,
    // which is dropped. That star then opens "1000abc".
    QTest::newRow("left-over text without opening star")
        << cp << QByteArrayList{"*0901*1000*", "*1000abc*"} << "09:01|- 10:00abc" << "";
    // No opening star comes before "1000", so the trailing star alone cannot close a frame; the
    // text waits.
    QTest::newRow("left-over text waits")
        << cp << QByteArrayList{"*0901*1000*"} << "09:01" << "1000*";
    QTest::newRow("non-hex code consumed")
        << cp << QByteArrayList{"*zz01**0901*"} << "?zz:01 09:01" << "";
    QTest::newRow("half-hex code consumed")
        << cp << QByteArrayList{"*0g01*"} << "?0g:01" << "";
    QTest::newRow("blank inside the code")
        << cp << QByteArrayList{"*9 01*"} << "?9 :01" << "";
    // The content is "x " (two characters): a frame with a bad code, which takes
    // the star that would have opened the next frame with it.
    QTest::newRow("character and blank make a bad code")
        << cp << QByteArrayList{"* x *0901*"} << "?x :" << "0901*";
    QTest::newRow("blanks around code and payload")
        << cp << QByteArrayList{"*  09  01  *"} << "09:01" << "";
    QTest::newRow("control characters trimmed")
        << cp << QByteArrayList{"*\t\r\n09\x01 01\x1f\r\n*"} << "09:01" << "";
    QTest::newRow("blanks inside the payload kept")
        << cp << QByteArrayList{"*21a b\tc*"} << "21:a b\tc" << "";
    QTest::newRow("line ends between frames vanish")
        << cp << QByteArrayList{"*0901*\r\n  *1000*\r\n"} << "09:01 10:00" << "";
    QTest::newRow("code only, empty payload")
        << cp << QByteArrayList{"*09*"} << "09:" << "";
    QTest::newRow("lower-case code")
        << cp << QByteArrayList{"*0a01*"} << "0a:01" << "";
    QTest::newRow("code 15 with sub-code")
        << cp << QByteArrayList{"*1501xyz*"} << "15:01xyz" << "";
    QTest::newRow("no star at all waits")
        << cp << QByteArrayList{"hello world"} << "" << "hello world";
    QTest::newRow("frame in three pieces")
        << cp << QByteArrayList{"xx*", "10ab", "cd*"} << "||10:abcd" << "";
    // A cut while the next frame has arrived up to a blank must not lose the blank.
    QTest::newRow("blank at the end of a partial frame kept")
        << cp << QByteArrayList{"*0901**10ab ", "cd*"} << "09:01|10:ab cd" << "";
    QTest::newRow("byte 0x7F and 0xA0 are not trimmed")
        << cp << QByteArrayList{"*21\x7f" "a\xa0*"} << QStringLiteral("21:\x7f" "a\u00a0") << "";
    // Bytes before the first star are discarded. The content is þ, ý and NUL. The NUL is trimmed
    // from the payload, so the payload is empty, and the code is not hexadecimal.
    QTest::newRow("binary bytes")
        << cp << QByteArrayList{QByteArray("\x00\x01\xff*\xfe\xfd\x00*", 8)}
        << QStringLiteral("?\u00fe\u00fd:") << "";
    QTest::newRow("Windows-1252 e acute") << cp << QByteArrayList{"*21caf\xe9*"} << "21:caf\u00e9" << "";
    QTest::newRow("Windows-1252 euro and unassigned byte")
        << cp << QByteArrayList{"*21\x80\x81*"} << QStringLiteral("21:\u20ac\u0081") << "";
    QTest::newRow("remaining text is decoded")
        << cp << QByteArrayList{"*0901*caf\xe9"} << "09:01" << "caf\u00e9";

    // These rows are added only when the runtime accepts the code page as star safe. On other
    // builds the table simply has fewer rows.
    if (ServerCodePage::isStarSafe("GBK")) {
        // "中文" is D6D0 CEC4 in GBK.
        QTest::newRow("GBK character split over two reads")
            << QByteArray("GBK") << QByteArrayList{"*21\xd6", "\xd0\xce\xc4*"} << "|21:中文" << "";
        // The content is one decoded character made of two bytes, so it is below the two-character
        // minimum.
        QTest::newRow("GBK content of one character is short")
            << QByteArray("GBK") << QByteArrayList{"*\xd6\xd0*0901*"} << "- 09:01" << "";
        QTest::newRow("GBK remaining text")
            << QByteArray("GBK") << QByteArrayList{"*0901*\xd6\xd0"} << "09:01" << "中";
    }
    if (ServerCodePage::isStarSafe("Shift_JIS")) {
        // "表" is 95 5C in Shift-JIS: a trail byte that is an ASCII backslash.
        QTest::newRow("Shift-JIS character split over two reads")
            << QByteArray("Shift_JIS") << QByteArrayList{"*21\x95", "\x5c*"} << "|21:表" << "";
    }
}

void tst_ServerCutter::cutting()
{
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArrayList, chunks);
    QFETCH(QString, events);
    QFETCH(QString, remaining);

    ServerCutter cutter(codePage);
    // Every row's code page must actually be used. A fallback to windows-1252 would decode the
    // bytes differently.
    QVERIFY(cutter.codePage().usesRequested());
    QStringList perChunk;
    for (const QByteArray &chunk : chunks) {
        cutter.append(chunk);
        perChunk << drain(cutter);
    }
    QCOMPARE(perChunk.join(u'|'), events);
    QCOMPARE(cutter.remaining(), remaining);
    // isEmpty() must agree with the decoded remaining text.
    QCOMPARE(cutter.isEmpty(), remaining.isEmpty());
}

void tst_ServerCutter::codeValue_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("value");
    QTest::newRow("09") << "09" << 0x09;
    QTest::newRow("0A") << "0A" << 0x0A;
    QTest::newRow("0a") << "0a" << 0x0A;
    QTest::newRow("fF") << "fF" << 0xFF;
    QTest::newRow("one char") << "1" << -1;
    QTest::newRow("three chars") << "150" << -1;
    QTest::newRow("sign") << "-1" << -1;
    QTest::newRow("x") << "0x" << -1;
    QTest::newRow("blank") << " 9" << -1;
    QTest::newRow("full-width digit") << QStringLiteral("0\uff11") << -1;
}

void tst_ServerCutter::codeValue()
{
    QFETCH(QString, code);
    QFETCH(int, value);
    ServerCut cut;
    cut.kind = ServerCut::Frame;
    cut.code = code;
    QCOMPARE(cut.codeValue(), value);
}

void tst_ServerCutter::atMostOneFramePerCut()
{
    // Default construction uses windows-1252, as encodeWindows1252 shows.
    ServerCutter cutter;
    cutter.append("*0901**1000xyz**4100*");
    QCOMPARE(cutter.cutOne().code, QStringLiteral("09"));
    // The blank-free text after the closing star stays, its opening star included.
    QCOMPARE(cutter.remaining(), QStringLiteral("*1000xyz**4100*"));
    const ServerCut second = cutter.cutOne();
    QCOMPARE(second.code, QStringLiteral("10"));
    QCOMPARE(second.payload, QStringLiteral("00xyz"));
    QCOMPARE(cutter.remaining(), QStringLiteral("*4100*"));
    QCOMPARE(cutter.cutOne().code, QStringLiteral("41"));
    QCOMPARE(cutter.cutOne().kind, ServerCut::Nothing);
    QVERIFY(cutter.isEmpty());
}

// Random text from a small alphabet rich in stars and blanks, fed in random
// pieces with cuts in between, must give what the plain model gives.
void tst_ServerCutter::matchesModelOnRandomInput()
{
    // The terminating NUL is excluded from the draw by the minus one below. Bytes 0xE9 and 0x01
    // decode alike in Latin-1 and windows-1252, so the model can use fromLatin1.
    static const char alphabet[] = "**** \t\r\n0919aAfFzx\xe9\x01";
    // A fixed seed makes every failing round reproducible. The hex text in the message identifies
    // it.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        ServerCutter cutter;
        ModelCutter model;
        const int length = rng.bounded(60);
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text.append(alphabet[rng.bounded(int(sizeof alphabet) - 1)]);

        qsizetype at = 0;
        while (at < text.size()) {
            // Pieces may be empty when bounded(8) returns zero; appending nothing must not change
            // any cut.
            const qsizetype piece = std::min<qsizetype>(rng.bounded(8), text.size() - at);
            const QByteArray chunk = text.mid(at, piece);
            cutter.append(chunk);
            model.append(QString::fromLatin1(chunk));
            at += piece;
            const int cuts = rng.bounded(4);
            for (int c = 0; c < cuts; ++c) {
                const ServerCut got = cutter.cutOne();
                const std::optional<QString> want = model.cutOne();
                // Both sides must agree on whether a cut is possible before their results are
                // compared.
                QVERIFY2((got.kind == ServerCut::Nothing) == !want.has_value(), text.toHex().constData());
                if (want)
                    QCOMPARE(describe(got), *want);
                QCOMPARE(cutter.remaining(), model.remaining());
            }
        }
        // Whatever is left cuts the same way to the end.
        for (;;) {
            const ServerCut got = cutter.cutOne();
            const std::optional<QString> want = model.cutOne();
            QCOMPARE(got.kind == ServerCut::Nothing, !want.has_value());
            if (!want)
                break;
            QCOMPARE(describe(got), *want);
        }
        QCOMPARE(cutter.remaining(), model.remaining());
    }
}

// Frames split at random byte positions, with cuts between reads, come out
// complete and in order while the buffer is compacted many times.
void tst_ServerCutter::manyFramesAcrossCompaction()
{
    // Odd frames are about 67 bytes, and even frames are about 20 to 25 bytes.
    QByteArray stream;
    const int frames = 30000;
    for (int i = 0; i < frames; ++i) {
        // Every other frame follows a dropped short content whose closing star
        // opens it, so compaction also happens while a star is remembered.
        stream += (i % 2) ? "*" + QByteArray(40, ' ') + 'x' : QByteArray("\r\n");
        stream += "*21 ";
        stream += QByteArray::number(i);
        stream += " payload \xe9*";
    }

    ServerCutter cutter;
    QRandomGenerator rng(7);
    int next = 0;
    QString mismatch;
    // Stops at the first mismatch so that one failure is reported rather than thousands.
    auto cutSome = [&](int max) {
        for (int c = 0; c < max && mismatch.isEmpty(); ++c) {
            const ServerCut cut = cutter.cutOne();
            if (cut.kind == ServerCut::Nothing)
                return;
            if (cut.kind == ServerCut::Dropped)
                continue;
            const QString want = QString::number(next) + QStringLiteral(" payload \u00e9");
            if (cut.code != u"21" || cut.payload != want)
                mismatch = cut.code + u'|' + cut.payload + QStringLiteral(" instead of ") + want;
            ++next;
        }
    };
    qsizetype at = 0;
    while (at < stream.size() && mismatch.isEmpty()) {
        // Pieces average about 200 bytes, which is several frames, while at most three cuts follow
        // each one.
        const qsizetype piece = std::min<qsizetype>(1 + rng.bounded(400), stream.size() - at);
        cutter.append(QByteArrayView(stream).sliced(at, piece));
        at += piece;
        cutSome(rng.bounded(4)); // slower than the arrivals: a backlog builds up
    }
    // Twice the frame count is enough: there are 30000 frames plus 15000 dropped contents.
    cutSome(2 * frames);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(next, frames);
    QVERIFY(cutter.isEmpty());
}

void tst_ServerCutter::starlessTextGrowsAndWaits()
{
    ServerCutter cutter;
    // Each block is 64 KiB, so 64 of them make the 4 MiB in the loop below.
    const QByteArray block(64 * 1024, 'a');
    cutter.append("noise*21");
    for (int i = 0; i < 64; ++i) { // 4 MB without a closing star
        cutter.append(block);
        QCOMPARE(cutter.cutOne().kind, ServerCut::Nothing);
    }
    // The eight bytes of "noise*21" are still counted: text before the star stays pending while no
    // cut succeeds.
    QCOMPARE(cutter.pendingBytes(), qsizetype(8 + 64 * block.size()));
    // The first star closes the long frame. The rest forms a frame of its own, so exactly two cuts
    // follow.
    cutter.append("**0901*");
    const ServerCut cut = cutter.cutOne();
    QCOMPARE(cut.code, QStringLiteral("21"));
    QCOMPARE(cut.payload.size(), 64 * block.size());
    QCOMPARE(cutter.cutOne().code, QStringLiteral("09"));
    QVERIFY(cutter.isEmpty());
}

void tst_ServerCutter::randomBytesInEveryCodePage_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : {"windows-1252", "UTF-8", "GBK", "Shift_JIS", "Big5"})
        if (ServerCodePage::isStarSafe(name))
            QTest::newRow(name) << QByteArray(name);
}

// Invalid sequences, lone lead bytes before a star and NULs neither crash nor
// stop a later frame from coming through.
void tst_ServerCutter::randomBytesInEveryCodePage()
{
    QFETCH(QByteArray, name);
    ServerCutter cutter(name);
    QRandomGenerator rng(5);
    // Uninitialized is fine because every byte is overwritten in the loop that follows.
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(rng.bounded(256));
    // Stars come every 1 to 40 bytes, so lead bytes often fall just before a star.
    for (qsizetype i = 0; i < bytes.size(); i += 1 + rng.bounded(40))
        bytes[i] = '*';
    for (qsizetype at = 0; at < bytes.size(); at += 1000) {
        cutter.append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1000, bytes.size() - at)));
        drain(cutter);
    }
    // The first star closes whatever was pending, as a frame or a dropped short content, so
    // "*0901*" is then cut on its own.
    cutter.append("**0901*");
    const QStringList events = drain(cutter).split(u' ');
    // Earlier events depend on the random bytes; only the last one is fixed.
    QCOMPARE(events.last(), QStringLiteral("09:01"));
    QVERIFY(cutter.isEmpty());
}

void tst_ServerCutter::codePageNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("used");
    QTest::newRow("default") << QByteArray(ServerCodePage::DefaultName) << true;
    QTest::newRow("cp1252 alias") << QByteArray("CP1252") << true;
    // An unknown, empty or UTF-16 name is not used. The page falls back to windows-1252 and
    // reports usesRequested() as false.
    QTest::newRow("unknown") << QByteArray("no-such-code-page") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("UTF-16 is not byte-star safe") << QByteArray("UTF-16LE") << false;
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << true;
    QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << true;
}

void tst_ServerCutter::codePageNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, used);
    const ServerCodePage page(name);
    QCOMPARE(page.usesRequested(), used);
    if (!used)
        QCOMPARE(page.name(), QStringLiteral("windows-1252"));
    // Whatever is in use keeps ASCII frames byte for byte.
    QCOMPARE(page.encode(u"*0901*"), QByteArray("*0901*"));
    // Holds for fallback pages too, since they also keep ASCII byte for byte.
    QCOMPARE(page.decode("*0901*"), QStringLiteral("*0901*"));
}

void tst_ServerCutter::encodeWindows1252()
{
    // A default page is windows-1252: the euro sign encodes to 0x80.
    const ServerCodePage page;
    QCOMPARE(page.encode(u"caf\u00e9 \u20ac\u0178"), QByteArray("caf\xe9 \x80\x9f"));
    // Characters the code page lacks become '?', one per character.
    QCOMPARE(page.encode(u"a\u4e2d\U0001F600b"), QByteArray("a??b"));
    // Every byte value, including the unassigned ones that decode to C1 controls such as U+0081,
    // must decode and encode back to itself.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        QCOMPARE(page.encode(page.decode(byte)), byte);
    }
}

QTEST_APPLESS_MAIN(tst_ServerCutter)
#include "tst_server_cutter.moc"
