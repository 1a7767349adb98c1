// The pure rules of querying and setting: pieces that fit one frame, the relayed
// payload of command 01, the reply cache and the test box's objects.
#include "core/NetD.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/querysplit.h"

#include <QtTest>

using namespace querysplit;

namespace {

// count objects of L bytes (L - 3 value bytes), codes counting up from code.
QString objects(int count, int L, int code = 0x0400)
{
    QString s;
    for (int i = 0; i < count; ++i) {
        const int c = code + i;
        s += QStringLiteral("%1%2%3").arg(L, 2, 16, QLatin1Char('0')).arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                 .arg(c >> 8, 2, 16, QLatin1Char('0')).toUpper();
        s += QString(2 * (L - 3), QLatin1Char('A'));
    }
    return s;
}

// Cuts a piece into its objects; false when one is cut short.
bool wholeObjects(const QString &piece, int *count)
{
    int n = 0;
    qsizetype pos = 0;
    while (pos < piece.size()) {
        bool ok = false;
        const int L = QStringView(piece).mid(pos, 2).toInt(&ok, 16);
        if (!ok || L < 3 || pos + 2 * L > piece.size())
            return false;
        pos += 2 * L;
        ++n;
    }
    *count = n;
    return true;
}

} // namespace

class TestQuerySplit : public QObject
{
    Q_OBJECT

private slots:
    void splitsAtTheFrameLimit_data()
    {
        QTest::addColumn<QString>("dictate");
        QTest::addColumn<int>("maxPackageLen");
        QTest::addColumn<QList<int>>("objectsPerPiece");

        // 300 bytes of objects over the serial link (250-byte frames): at most 466
        // digits of objects per piece, 19 twelve-byte objects.
        QTest::newRow("local 300 bytes") << objects(25, 12) << 250 << QList<int>{19, 6};
        QTest::newRow("server 300 bytes") << objects(25, 12) << 500 << QList<int>{25};
        // Exactly a full frame: one piece, as it is.
        QTest::newRow("local exactly full") << objects(1, 233) << 250 << QList<int>{1};
        QTest::newRow("server exactly full") << objects(7, 69) << 500 << QList<int>{7};
        // One byte more than fits: cut, and a piece takes objects while they fit.
        QTest::newRow("local one byte over") << objects(39, 4) + objects(1, 78, 0x0500) << 250
                                             << QList<int>{39, 1};
        QTest::newRow("server 700 bytes") << objects(175, 4) << 500 << QList<int>{120, 55};
        QTest::newRow("server mixed lengths") << objects(30, 27) + objects(10, 4, 0x0600) << 500
                                              << QList<int>{17, 23};
        // An object bigger than any frame travels alone.
        QTest::newRow("oversize object") << objects(2, 4) + objects(1, 255, 0x0700) + objects(2, 4, 0x0800)
                                         << 250 << QList<int>{2, 1, 2};
    }
    void splitsAtTheFrameLimit()
    {
        QFETCH(QString, dictate);
        QFETCH(int, maxPackageLen);
        QFETCH(QList<int>, objectsPerPiece);

        const QStringList pieces = splitDictate(dictate, maxPackageLen);
        QCOMPARE(pieces.size(), objectsPerPiece.size());
        QCOMPARE(pieces.join(QString()), dictate);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            int count = 0;
            QVERIFY2(wholeObjects(pieces.at(i), &count), qPrintable(pieces.at(i).left(40)));
            QCOMPARE(count, objectsPerPiece.at(i));
            if (count > 1)
                QVERIFY(pieces.at(i).size() + kFrameOverheadDigits <= 2 * maxPackageLen);
        }
    }

    void blanksAndLeftoversAreDropped()
    {
        const QString a = objects(60, 4), b = objects(60, 4, 0x0500);
        // Blanks between objects go; five or fewer digits at the end go.
        const QStringList pieces = splitDictate(a + QStringLiteral("  ") + b + QStringLiteral(" 04310"), 250);
        QCOMPARE(pieces.join(QString()), a + b);
        // Text that fits one frame travels exactly as given.
        QCOMPARE(splitDictate(QStringLiteral(" 04100400 "), 500), QStringList{QStringLiteral(" 04100400 ")});
        QCOMPARE(splitDictate(QString(), 500), QStringList{QString()});
    }

    void malformedLengthsEndTheCut()
    {
        // A zero length byte can never be walked past; it must not hang the sender.
        const QString good = objects(120, 4);
        QStringList pieces = splitDictate(good + QStringLiteral("00") + objects(5, 4), 250);
        QCOMPARE(pieces.join(QString()), good);
        pieces = splitDictate(good + QStringLiteral("ZZ1004") + objects(5, 4), 250);
        QCOMPARE(pieces.join(QString()), good);
        // Tiny or absurd frame limits still cut object by object.
        QCOMPARE(splitDictate(objects(3, 4), 0).size(), 3);
        QCOMPARE(splitDictate(objects(3, 4), -5).size(), 3);
    }

    void relayedPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("reply") << "ORV1000001@10.0.0.7&6001^7E0102037E#Dock Booster " << true
                               << QStringList{"ORV1000001", "10.0.0.7", "6001", "7E0102037E", "Dock Booster"};
        QTest::newRow("name holds separators") << "C1@ip&1^7E#A#B@C" << true
                                               << QStringList{"C1", "ip", "1", "7E", "A#B@C"};
        QTest::newRow("empty fields") << "@&^#" << true << QStringList{"", "", "", "", ""};
        QTest::newRow("no name part") << "C1@ip&1^7E01" << false << QStringList{};
        QTest::newRow("separators out of order") << "C1#x^y&z@w" << false << QStringList{};
        QTest::newRow("empty") << "" << false << QStringList{};
    }
    void relayedPayload()
    {
        QFETCH(QString, payload);
        QFETCH(bool, ok);
        QFETCH(QStringList, fields);
        const auto r = parseDeviceRelay(payload);
        QCOMPARE(bool(r), ok);
        if (!r)
            return;
        QCOMPARE((QStringList{r->EquipmentCode, r->EquipmentIp, r->EquipmentPort, r->SourcePackage, r->EquipmentName}),
                 fields);
    }

    void filedReplies()
    {
        const QString text = filedReplyText("02", "ORV1", "04100401 ");
        QCOMPARE(text, QString("02^ORV1#04100401 "));
        const auto r = parseFiledReply(text);
        QVERIFY(r);
        QCOMPARE(r->OperateFlag, QString("02"));
        QCOMPARE(r->EquipmentCode, QString("ORV1"));
        QCOMPARE(r->Data, QString("04100401"));
        QVERIFY(!parseFiledReply("02ORV1#x"));
        QVERIFY(!parseFiledReply("02^ORV1"));
    }

    void replyCache()
    {
        QStringList cache;
        QCOMPARE(cacheKey("ORV1", -1), QString("ORV1#"));
        QCOMPARE(cacheKey("ORV1", 2), QString("ORV1#2"));
        fileQueryReply(cache, cacheKey("ORV1", -1), "0410040104");
        fileQueryReply(cache, cacheKey("ORV2", 0), "AA");
        fileQueryReply(cache, cacheKey("ORV1", -1), "0470040A");
        fileQueryReply(cache, cacheKey("ORV2", 1), "BB");
        QCOMPARE(cache, (QStringList{"ORV1#:04100401040470040A", "ORV2#0:AA", "ORV2#1:BB"}));

        QCOMPARE(cachedReadings(cache, "ORV1", 1, QString()), QString("04100401040470040A"));
        QCOMPARE(cachedReadings(cache, "ORV2", 19, QString()), QString("AABB"));
        QCOMPARE(cachedReadings(cache, "ORV", 1, QString()), QString());
        // Type 20: the tabbed panel (band mode 00) and the broadband one (01) keep apart.
        cache.append("ORV2#:CC");
        QCOMPARE(cachedReadings(cache, "ORV2", 20, "00"), QString("AABB"));
        QCOMPARE(cachedReadings(cache, "ORV2", 20, "01"), QString("CC"));
        QCOMPARE(cachedReadings(cache, "ORV2", 20, QString()), QString("AABBCC"));

        // A new query of a booster and tab drops only that entry.
        QVERIFY(dropCacheEntry(cache, cacheKey("ORV2", 0)));
        QVERIFY(!dropCacheEntry(cache, cacheKey("ORV2", 0)));
        QCOMPARE(cache, (QStringList{"ORV1#:04100401040470040A", "ORV2#1:BB", "ORV2#:CC"}));
    }

    void testBoxObjects()
    {
        Catalogue catalogue;
        QString why;
        auto db = openLocalDatabase(QStringLiteral(ORVANE_BIN_DIR "/LocalData.mdb"), &why);
        QVERIFY2(db, qPrintable(why));
        catalogue.LoadLocalParameterList(*db);

        const TParameterRecord *port = catalogue.findParam("0131");
        QVERIFY(port);
        QCOMPARE(port->Len, QString("05"));
        QCOMPARE(queryObject(*port, "0131"), QString("0531010000"));
        QCOMPARE(setObject(*port, "0131", "5198", catalogue), QString("053101" "4E14"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, setObject(*port, "0131", "port", catalogue));

        // Long values ask with at most 55 zero bytes.
        TParameterRecord longRec = *port;
        longRec.Len = "FF";
        QCOMPARE(queryObject(longRec, "0140").size(), 6 + 110);
        longRec.Len = "x";
        QCOMPARE(queryObject(longRec, "0140"), QString());

        // A value whose encoding does not fill the object is refused, not sent short.
        TParameterRecord noEncoding = *port;
        noEncoding.ParamType = "00";
        QVERIFY_THROWS_EXCEPTION(ConversionError, setObject(noEncoding, "0131", "1", catalogue));

        const TParameterRecord *rfType = catalogue.findParam("031F");
        QVERIFY(rfType);
        QCOMPARE(setChoices(*rfType, "031F", catalogue), (QStringList{"ClassA", "ClassB"}));
        TParameterRecord status = *port;
        status.ParamType = "09";
        QCOMPARE(setChoices(status, "0131", catalogue), (QStringList{"Active", "Sleep", "OFF"}));
        QVERIFY(setChoices(*port, "0131", catalogue).isEmpty());
    }
};

QTEST_MAIN(TestQuerySplit)
#include "tst_query_split.moc"
