// Pure parts of the history and report windows: reply splitting, band and state and
// keyword filters, the text sort and its direction rule, request times, the report's
// label unit, series parsing with alarm colours and statistics, number formats and the
// min/max reduction of long series.
#include "HistoryTestSupport.h"
#include "localdb/LocalDatabaseFactory.h"
#include "protocol/historyreply.h"
#include "protocol/reportseries.h"
#include "protocol/textsort.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

using namespace historytest;
using historyreply::Row;

// Checks the pure functions without windows; m_small, the small catalogue from historytest,
// resolves items in the reply parsers.
class TestHistoryParsers : public QObject
{
    Q_OBJECT
    Catalogue m_small = smallCatalogue();

    // Collects the value column in row order, so row lists compare as plain string lists.
    static QStringList values(const QList<Row> &rows)
    {
        QStringList out;
        for (const Row &r : rows)
            out.append(r.value);
        return out;
    }

private slots:
    // Records are joined by ";@" and built by record(body, booster, time), so each record here
    // carries booster "B".
    void split_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("times");
        const QString a = record("0401", "B", "t1");
        const QString b = record("0402", "B", "t2");
        QTest::newRow("two records") << a + ";@" + b << QStringList{"t1", "t2"};
        QTest::newRow("trailing separator as without") << a + ";@" + b + ";@" << QStringList{"t1", "t2"};
        // "a;@;@b" gives only t1: the empty piece ends the split and the rest is dropped.
        QTest::newRow("empty piece stops") << a + ";@;@" + b << QStringList{"t1"};
        // A record with only three "#@" fields is passed over and splitting goes on with the next.
        QTest::newRow("three fields skipped") << "0401#@01#@B;@" + b << QStringList{"t2"};
        QTest::newRow("fifth field not part of the time") << a + "#@extra;@" + b << QStringList{"t1", "t2"};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void split()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, times);
        QStringList got;
        for (const historyreply::Record &r : historyreply::split(payload)) {
            QCOMPARE(r.booster.toString(), QString("B"));
            got.append(r.time.toString());
        }
        QCOMPARE(got, times);
    }

    // Each flag keeps a group of states: alert keeps "Alert", normal keeps "Normal", silence keeps
    // "Sleep" and "ON"; the rows keep the body's item order.
    void alertStates_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<bool>("silence");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("silence only") << false << false << true << QStringList{"Sleep", "ON"};
        QTest::newRow("alert and normal") << true << true << false << QStringList{"Alert", "Normal"};
        QTest::newRow("alert only") << true << false << false << QStringList{"Alert"};
        QTest::newRow("all") << true << true << true << QStringList{"Alert", "Normal", "Sleep", "ON"};
    }
    void alertStates()
    {
        QFETCH(bool, alert);
        QFETCH(bool, normal);
        QFETCH(bool, silence);
        QFETCH(QStringList, values);
        // Five items but at most four rows: even with every flag set one item gives no alert row.
        const QString body = obj("0354", "01") + obj("0308", "00") + obj("054A", "01") + obj("0410", "01") + obj("0470", "0C");
        historyreply::StateFilter states{alert, normal, silence};
        QList<Row> rows;
        historyreply::alertRows(record(body, "Dock", "03/01/2024 10:00:00"), m_small, states, rows);
        QCOMPARE(TestHistoryParsers::values(rows), values);
        for (const Row &r : rows) {
            QCOMPARE(r.booster, QString("Dock"));
            QCOMPARE(r.time, QString("03/01/2024 10:00:00"));
            // A name without a blank has no band and is the whole name.
            if (r.value == "Normal") {
                QCOMPARE(r.band, QString());
                QCOMPARE(r.name, QString("Alarm"));
            }
        }
    }

    // Keywords are comma separated, case sensitive and all required: "Gain,Up" drops "Uplink
    // Attenuation", which has "Up" but not "Gain".
    void queryKeywords_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QStringList>("names");
        // Four rows from six items: the non-band name and the name without a band give no query
        // rows.
        const QStringList all{"Uplink Attenuation", "Uplink Gain", "Uplink Output Power", "Uplink Gain"};
        QTest::newRow("no filter") << false << "Gain,Up" << all;
        QTest::newRow("filter, empty keywords") << true << "" << all;
        QTest::newRow("two words, exact case") << true << "Gain,Up" << QStringList{"Uplink Gain", "Uplink Gain"};
        QTest::newRow("lower case matches nothing") << true << "gain" << QStringList{};
        QTest::newRow("empty piece keeps nothing") << true << "Gain," << QStringList{};
        // Keywords are matched against the value text too, so "-10" keeps only the output power
        // row.
        QTest::newRow("value text") << true << "-10" << QStringList{"Uplink Output Power"};
        // Band and name are matched together, so "PS700 Up" keeps the PS700 gain only.
        QTest::newRow("band text") << true << "PS700 Up" << QStringList{"Uplink Gain"};
    }
    void queryKeywords()
    {
        QFETCH(bool, filter);
        QFETCH(QString, keywords);
        QFETCH(QStringList, names);
        // LTE_A attenuation, gain, output power; a PS700 gain; a non-band name; a name
        // without a band.
        const QString body = obj("0470", "0C") + obj("0544", "3C") + obj("0541", "F6") + obj("0210", "32")
            + obj("0170", "1E") + obj("0308", "00");
        QList<Row> rows;
        historyreply::queryRows(record(body, "Dock", "t") + ";@", m_small, historyreply::bandsOf(m_small),
                                historyreply::KeywordFilter(filter, keywords), rows);
        QStringList got;
        for (const Row &r : rows)
            got.append(r.name);
        QCOMPARE(got, names);
    }

    // Bands come from the real catalogue in ORVANE_BIN_DIR, not from a fixed list, and first words
    // such as "Booster" are not taken as bands.
    void bandsFromTheCatalogue()
    {
        // The program's own catalogue names bands beyond the classic twelve.
        QString why;
        auto db = openLocalDatabase(ORVANE_BIN_DIR "/LocalData.mdb", &why);
        QVERIFY2(db, qPrintable(why));
        Catalogue c;
        c.LoadLocalParameterList(*db);
        const QSet<QString> bands = historyreply::bandsOf(c);
        for (const char *b : {"PS700", "PS800", "SMR900", "LTE2600", "LTE_A", "Cellular", "ESMR", "WCS"})
            QVERIFY2(bands.contains(b), b);
        for (const char *notBand : {"Booster", "Orvane", "Server", "Equipment", "DIF", "Channel"})
            QVERIFY2(!bands.contains(notBand), notBand);
    }

    // The text is always month, day, four-digit year, then time, whatever the order in the format;
    // only the separators come from it.
    void requestTime_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("text");
        QTest::newRow("slash and colon") << "M/d/yy" << "h:mm:ss AP" << "03/05/2024 09:07:02";
        QTest::newRow("dots") << "dd.MM.yy" << "HH.mm.ss" << "03.05.2024 09.07.02";
        // Quoted text is skipped when looking for the separator, so "-" is found, not the quoted
        // character.
        QTest::newRow("quoted text skipped") << "yyyy'年'M-d" << "HH:mm:ss" << "03-05-2024 09:07:02";
        // Formats without a separator fall back to "/" and ":".
        QTest::newRow("no separator") << "yyyyMMdd" << "HHmmss" << "03/05/2024 09:07:02";
    }
    void requestTime()
    {
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        QFETCH(QString, text);
        QCOMPARE(historyreply::requestTime(QDate(2024, 3, 5), QTime(9, 7, 2), historyreply::dateSeparatorOf(dateFormat),
                                           historyreply::timeSeparatorOf(timeFormat)),
                 text);
    }

    // Text order by character codes with a-z compared as capitals: "-5" precedes "10" since '-' is
    // below '1', and "a" as 'A' (65) precedes '_' (95).
    void compareText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("-5 before 10") << "-5" << "10" << -1;
        QTest::newRow("10 before 9") << "10" << "9" << -1;
        QTest::newRow("case of a-z ignored") << "abc" << "ABD" << -1;
        QTest::newRow("equal but for case") << "Alert" << "ALERT" << 0;
        QTest::newRow("letters as capitals before underscore") << "a" << "_" << -1;
        QTest::newRow("prefix first") << "LTE" << "LTE_A" << -1;
        // Times sort as text, so December 2023 comes after February 2024.
        QTest::newRow("time as text") << "12/01/2023 10:00:00" << "02/15/2024 10:00:00" << 1;
    }
    void compareText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = textsort::compareText(a, b);
        // Both directions are checked, so the comparison must be antisymmetric, and 0 both ways
        // for equal texts.
        QCOMPARE((c > 0) - (c < 0), sign);
        const int r = textsort::compareText(b, a);
        QCOMPARE((r > 0) - (r < 0), -sign);
    }

    // The direction starts at 0, the first click gives 1 and each later one flips between 1 and
    // -1.
    void sortOrderAndDirection()
    {
        // First click ascending, each further click flips, on any column.
        int way = 0;
        way = textsort::nextSortWay(way);
        QCOMPARE(way, 1);
        way = textsort::nextSortWay(way);
        QCOMPARE(way, -1);
        QCOMPARE(textsort::nextSortWay(way), 1);

        const QStringList v{"9", "-5", "10", "b", "B", "a"};
        const auto key = [&](qsizetype i) -> const QString & { return v.at(i); };
        const auto apply = [&](const std::vector<qsizetype> &o) {
            QStringList out;
            for (const qsizetype i : o)
                out.append(v.at(i));
            return out;
        };
        // Ascending: "-5" < "10" < "9" < "a" and then "b", "B" as equals in input order (indexes 3
        // and 4).
        QCOMPARE(apply(textsort::order(v.size(), key, 1)), QStringList({"-5", "10", "9", "a", "b", "B"}));
        // Equal texts keep their order in either direction.
        QCOMPARE(apply(textsort::order(v.size(), key, -1)), QStringList({"b", "B", "a", "9", "10", "-5"}));
    }

    // A fixed seed keeps the random texts the same on every run, so a failure can be repeated.
    void sortMatchesPlainStableSort()
    {
        QRandomGenerator rng(7);
        QStringList v;
        // Numbers from -150 to 149 with an "a" or "A", giving many texts equal but for case.
        for (int i = 0; i < 5000; ++i)
            v.append(QString::number(int(rng.bounded(300)) - 150) + (rng.bounded(2) ? "a" : "A"));
        // Texts the packed keys cannot tell apart alone: long ones with a shared start,
        // code units above 255 or equal to 255, a code unit 0, empty and cased texts.
        const QStringList odd{QString::fromUtf8("Uplink Output Power Level A"), QString::fromUtf8("uplink output power level b"),
                              QString::fromUtf8("Uplink Output Power Level"), QString::fromUtf8("Uplink Output Power Leve"),
                              QString::fromUtf8("12/13/2026 10:00:0\u0141"), QString::fromUtf8("12/13/2026 10:00:0\u00ff"),
                              QString::fromUtf8("12/13/2026 10:00:0\u00ffx"), QString::fromUtf8("\u5f20\u4f1f"),
                              QString::fromUtf8("\u00ff\u00ff"), QString(QChar(0)) + "A", QString("A") + QChar(0),
                              QString(), QString::fromUtf8("12/13/2026 10:00:00"), QString::fromUtf8("12/13/2026 10:00:00 extra text"),
                              QString::fromUtf8("12/13/2026 10:00:00 EXTRA TEXT")};
        for (int i = 0; i < 3000; ++i)
            v.append(odd.at(int(rng.bounded(odd.size()))));
        // Random moves scatter the repeated odd texts among the others.
        for (int i = 0; i < 3000; ++i) {
            const qsizetype from = rng.bounded(v.size());
            v.move(from, rng.bounded(v.size()));
        }
        // The expected order is a stable sort by compareText times way, so ties keep index order
        // in both directions.
        for (const int way : {1, -1}) {
            std::vector<qsizetype> expected(size_t(v.size()));
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
                return textsort::compareText(v.at(a), v.at(b)) * way < 0;
            });
            QCOMPARE(textsort::order(v.size(), [&](qsizetype i) -> const QString & { return v.at(i); }, way), expected);
        }
        // A list already in some order (a sort by another column): ties keep that order.
        std::vector<qsizetype> shown(size_t(v.size()));
        std::iota(shown.begin(), shown.end(), 0);
        std::shuffle(shown.begin(), shown.end(), std::mt19937(3));
        std::vector<qsizetype> expected = shown;
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            return textsort::compareText(v.at(a), v.at(b)) < 0;
        });
        // The fourth argument is the order to start from; ties must keep their places in it rather
        // than index order.
        QCOMPARE(textsort::order(v.size(), [&](qsizetype i) -> const QString & { return v.at(i); }, 1, shown), expected);
    }

    // The span from start to end picks the unit; the label is that part of a reading's time.
    void labelUnit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("caption");
        // The label of a reading taken at 03/04/2024 10:20:30 (dots in the last row).
        QTest::addColumn<QString>("label");
        // Four days gives Day, and 03/04/2024 10:20:30 is labelled with its day, "04".
        QTest::newRow("days") << "03/01/2024 10:00:00" << "03/05/2024 09:00:00" << 4 << "Day" << "04";
        // A year gives Year and the year's last two digits, "24".
        QTest::newRow("years") << "12/31/2023 10:00:00" << "12/31/2024 10:00:00" << 9 << "Year" << "24";
        QTest::newRow("months") << "03/01/2024 10:00:00" << "04/01/2024 10:00:00" << 1 << "Month" << "03";
        QTest::newRow("hours") << "03/01/2024 10:00:00" << "03/01/2024 12:00:00" << 12 << "Hour" << "10";
        QTest::newRow("minutes") << "03/01/2024 10:00:00" << "03/01/2024 10:30:00" << 15 << "Minute" << "20";
        // A span under a minute gives Second, labelled with the seconds, "30".
        QTest::newRow("within a minute") << "03/01/2024 10:00:05" << "03/01/2024 10:00:55" << 18 << "Second" << "30";
        QTest::newRow("other separators") << "03.01.2024 10.00.00" << "03.05.2024 10.00.00" << 4 << "Day" << "04";
    }
    void labelUnit()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, flag);
        QFETCH(QString, caption);
        const report::LabelUnit u = report::chooseLabelUnit(start, end);
        QCOMPARE(u.xTypeFlag, flag);
        QCOMPARE(u.caption, caption);
        QFETCH(QString, label);
        // The reading's time uses the same separators as the range.
        const QString time = start.contains(u'.') ? QStringLiteral("03.04.2024 10.20.30") : QStringLiteral("03/04/2024 10:20:30");
        QCOMPARE(report::pointLabel(time, u.xTypeFlag), label);
        // The same label on the point a reading of that time adds.
        report::Data d;
        // startQuery comes before any parseLine; xTypeFlag is set by hand, as the window would
        // from the chosen unit.
        d.startQuery();
        d.xTypeFlag = u.xTypeFlag;
        QVERIFY(d.parseLine(u"0470", "12", time));
        // seriesOf gives the indexes of the series a code feeds; the first is the 0470 series.
        QCOMPARE(d.series[size_t(d.seriesOf(u"0470").first())].label(0), label);
    }

    void seriesTable()
    {
        const QList<report::SeriesDef> &t = report::seriesTable();
        // Seventy definitions; those on page 1 are the LTE-V series, where a "b" suffix marks a
        // second series for a code shared with another page.
        QCOMPARE(t.size(), 70);
        QStringList lteV;
        for (const auto &s : t)
            if (s.page == 1)
                lteV.append(s.code);
        QCOMPARE(lteV, QStringList({"0472", "055B", "055D", "0554", "0551", "0364", "0368", "0471b", "054Cb", "054Eb",
                                    "0545b", "0542b", "0350b", "035Ab"}));
        QCOMPARE(t.first().code, QString("0470"));
        QCOMPARE(t.last().code, QString("039A"));
    }

    void parseSharedAndAlarms()
    {
        report::Data d;
        d.startQuery();
        d.xTypeFlag = 4;
        // A reading of 0471 feeds the LTE-A and the LTE-V downlink attenuation.
        QVERIFY(d.parseLine(u"0471", "12", "03/02/2024 10:00:00"));
        // 0471 feeds two series, 0471 and 0471b, each getting the same point.
        const QList<int> shared = d.seriesOf(u"0471");
        QCOMPARE(shared.size(), 2);
        QCOMPARE(d.series[size_t(shared[0])].ParameterCode, QString("0471"));
        QCOMPARE(d.series[size_t(shared[1])].ParameterCode, QString("0471b"));
        for (const int i : shared) {
            QCOMPARE(d.series[size_t(i)].pointCount(), 1);
            // xTypeFlag 4 is Day, so 03/02/2024 is labelled "02".
            QCOMPARE(d.series[size_t(i)].label(0), QString("02"));
        }
        // Normal, Alert, Normal, Normal: 0 1 0 0 in green, red, red, green; red indicator.
        for (const char *v : {"Normal", "Alert", "Normal", "Normal"})
            QVERIFY(d.parseLine(u"0354", v, "03/03/2024 10:00:00"));
        const report::Series &alarm = d.series[size_t(d.seriesOf(u"0354").first())];
        // Alert charts as 1 and Normal as 0.
        QCOMPARE(alarm.y, std::vector<float>({0, 1, 0, 0}));
        using C = report::Colour;
        // A point is red when it or the reading before it is an alarm: the Normal after the Alert
        // is red, the next one green again.
        QCOMPARE(alarm.colours, std::vector<C>({C::Green, C::Red, C::Red, C::Green}));
        // One Alert leaves the indicator red, even after later Normals.
        QCOMPARE(alarm.ShowColor, C::Red);
        // Alarm points leave the statistics alone.
        QCOMPARE(alarm.MaxValue, -1000.f);
        QCOMPARE(alarm.MinValue, 1000.f);
        // A series without points.
        const report::Series &empty = d.series[size_t(d.seriesOf(u"0545").first())];
        // A series without points keeps its starting values: LastValue 0, MaxValue -1000, MinValue
        // 1000.
        QCOMPARE(empty.LastValue, 0.f);
        QCOMPARE(report::generalNumber(empty.MaxValue), QString("-1000"));
        QCOMPARE(report::generalNumber(empty.MinValue), QString("1000"));
        QCOMPARE(empty.ShowColor, C::Green);
        // clear empties every series and sets ShowColor back to green and SeriesColor to black.
        d.clear();
        QCOMPARE(d.series[size_t(shared[0])].pointCount(), 0);
        QCOMPARE(d.series[size_t(d.seriesOf(u"0354").first())].ShowColor, C::Green);
        QCOMPARE(d.series[size_t(d.seriesOf(u"0354").first())].SeriesColor, C::Black);
    }

    // 5, 9, 9, 3: maximum 9 at t2, minimum 3 at t4, sum 26 over xValue 4 points, last 3.
    void parseStatistics()
    {
        report::Data d;
        d.startQuery();
        const QStringList times{"t1", "t2", "t3", "t4"};
        const QStringList vals{"5", "9", "9", "3"};
        for (int i = 0; i < 4; ++i)
            QVERIFY(d.parseLine(u"0470", vals[i], times[i]));
        const report::Series &s = d.series[size_t(d.seriesOf(u"0470").first())];
        QCOMPARE(s.MaxValue, 9.f);
        QCOMPARE(s.MaxDate, QString("t2")); // ties keep the earlier record
        QCOMPARE(s.MinValue, 3.f);
        QCOMPARE(s.MinDate, QString("t4"));
        QCOMPARE(s.AllValue, 26.f);
        QCOMPARE(s.xValue, 4.f);
        QCOMPARE(s.LastValue, 3.f);
        // A value with an error mark, or one that is no number, adds no point, changes
        // nothing and is counted.
        QVERIFY(!d.parseLine(u"0470", "12!", "t5"));
        QVERIFY(!d.parseLine(u"0470", "ON", "t5"));
        QCOMPARE(s.pointCount(), 4);
        QCOMPARE(s.xValue, 4.f);
        QCOMPARE(s.LastValue, 3.f);
        QCOMPARE(s.MaxValue, 9.f);
        QCOMPARE(d.skipped, qsizetype(2));
        QCOMPARE(d.errorMarked, qsizetype(1));
        // Codes no series charts are passed over without counting.
        QVERIFY(d.parseLine(u"0999", "junk", "t5"));
        QCOMPARE(d.skipped, qsizetype(2));
        d.clear();
        QCOMPARE(d.skipped, qsizetype(0));
        QCOMPARE(d.errorMarked, qsizetype(0));
    }

    // An alert, a value the device marked as an error, then more readings: the readings
    // after the bad one are charted, the indicator stays red and the statistics cover
    // every good reading.
    void parseReplyPassesOverBadValue()
    {
        report::Data d;
        d.startQuery();
        d.xTypeFlag = 4;
        // Four records, the second holding the error-marked item next to a good 0470.
        const QString payload = record(obj("0471", "0C") + obj("0354", "01"), "Dock", "03/01/2024 10:00:00") + ";@"
            + record(obj("1471", "0A") + obj("0470", "05"), "Dock", "03/02/2024 10:00:00") + ";@"
            + record(obj("0471", "02") + obj("0354", "00"), "Dock", "03/03/2024 10:00:00") + ";@"
            + record(obj("0471", "07"), "Dock", "03/04/2024 10:00:00");
        // parseReply yields 1 here, and each counter is 1.
        QCOMPARE(d.parseReply(payload, m_small), qsizetype(1));
        QCOMPARE(d.skipped, qsizetype(1));
        QCOMPARE(d.errorMarked, qsizetype(1));
        const report::Series &att = d.series[size_t(d.seriesOf(u"0471").first())];
        // The good 0471 values 0C, 02, 07 chart as 12, 2, 7.
        QCOMPARE(att.y, std::vector<float>({12, 2, 7}));
        QCOMPARE(att.label(2), QString("04"));
        QCOMPARE(att.xValue, 3.f);
        QCOMPARE(att.LastValue, 7.f);
        QCOMPARE(att.MaxValue, 12.f);
        QCOMPARE(att.MinValue, 2.f);
        QCOMPARE(att.MinDate, QString("03/03/2024 10:00:00"));
        // Sum 21 over 3 points, an average of 7, printed by twoDecimals as "7".
        QCOMPARE(att.AllValue, 21.f);
        // The reading in the same record as the bad one still counts.
        QCOMPARE(d.series[size_t(d.seriesOf(u"0470").first())].y, std::vector<float>({5}));
        const report::Series &alarm = d.series[size_t(d.seriesOf(u"0354").first())];
        QCOMPARE(alarm.y, std::vector<float>({1, 0}));
        QCOMPARE(alarm.ShowColor, report::Colour::Red);
        QCOMPARE(report::twoDecimals(double(att.AllValue) / double(att.xValue)), QString("7"));
    }

    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("general");
        QTest::addColumn<QString>("text");
        // generalNumber shows the float's exact value to 15 significant digits, so -45.3 as float
        // prints as -45.2999992370605.
        QTest::newRow("single -45.3") << -45.3 << true << "-45.2999992370605";
        QTest::newRow("12.5") << 12.5 << true << "12.5";
        QTest::newRow("third") << 1.0 / 3 << false << "0.33";
        QTest::newRow("twelve") << 12.0 << false << "12";
        QTest::newRow("two thirds") << 2.0 / 3 << false << "0.67";
        QTest::newRow("negative") << -50.25 << false << "-50.25";
        // twoDecimals rounds to two places and drops trailing zeros; -0.001 rounds to "0", not
        // "-0".
        QTest::newRow("tiny negative") << -0.001 << false << "0";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(bool, general);
        QFETCH(QString, text);
        QCOMPARE(general ? report::generalNumber(float(value)) : report::twoDecimals(value), text);
    }

    // 43200 points in 400 columns must shrink to at most 2 * 400 + 8 sorted indexes while keeping
    // extremes and alarm edges.
    void decimateKeepsExtremesAndAlarms()
    {
        QRandomGenerator rng(3);
        const int n = 43200;
        std::vector<float> y(n);
        std::vector<report::Colour> colours(n, report::Colour::Green);
        for (int i = 0; i < n; ++i)
            y[size_t(i)] = float(rng.bounded(40));
        // The spike and the dip lie outside the 0 to 39 range of the other values.
        y[12345] = 99;   // a spike
        y[30000] = -99;
        for (int i = 20000; i < 20003; ++i) // a short alarm
            colours[size_t(i)] = report::Colour::Red;
        for (int i = 32000; i < 42000; ++i) // a long one
            colours[size_t(i)] = report::Colour::Red;
        const int columns = 400;
        const std::vector<qsizetype> keep = report::decimate(y, colours, 1, n, columns);
        QVERIFY(qsizetype(keep.size()) <= 2 * columns + 8);
        QVERIFY(std::is_sorted(keep.begin(), keep.end()));
        const auto kept = [&](qsizetype i) { return std::binary_search(keep.begin(), keep.end(), i); };
        QVERIFY(kept(12345));
        QVERIFY(kept(30000));
        // Where each alarm starts and ends, with the point on the other side.
        for (const qsizetype i : {19999, 20000, 20002, 20003, 31999, 32000, 41999, 42000})
            QVERIFY2(kept(i), qPrintable(QString::number(i)));
        // Every column's lowest and highest value is among the points drawn.
        const double width = double(n - 1) / columns;
        std::vector<float> lo(columns, 1e9f), hi(columns, -1e9f), klo(columns, 1e9f), khi(columns, -1e9f);
        for (int i = 0; i < n; ++i) {
            // Indexes become positions by adding 1, minus the first position 1 passed to decimate.
            const int c = std::min(columns - 1, int((i + 1 - 1) / width));
            lo[size_t(c)] = std::min(lo[size_t(c)], y[size_t(i)]);
            hi[size_t(c)] = std::max(hi[size_t(c)], y[size_t(i)]);
        }
        for (const qsizetype i : keep) {
            const int c = std::min(columns - 1, int((i + 1 - 1) / width));
            klo[size_t(c)] = std::min(klo[size_t(c)], y[size_t(i)]);
            khi[size_t(c)] = std::max(khi[size_t(c)], y[size_t(i)]);
        }
        // Each column's lowest and highest kept value must equal its lowest and highest overall.
        QCOMPARE(klo, lo);
        QCOMPARE(khi, hi);
    }

    // Few points are kept whole; a zoom keeps only its range and one neighbour each side.
    void decimateZoomAndShortSeries()
    {
        std::vector<float> y(1000);
        for (int i = 0; i < 1000; ++i)
            y[size_t(i)] = float(i % 17);
        // Few points: all of them.
        QCOMPARE(report::decimate(std::vector<float>(y.begin(), y.begin() + 50), {}, 1, 50, 100).size(), size_t(50));
        // A zoom: the points inside and one beyond each end.
        const std::vector<qsizetype> keep = report::decimate(y, {}, 101, 200, 10);
        QVERIFY(!keep.empty());
        QCOMPARE(keep.front(), qsizetype(99));
        QCOMPARE(keep.back(), qsizetype(200));
        QVERIFY(keep.size() <= 2 * 10 + 2);
        // An empty series gives no points, even with a range of 1 to 2.
        QVERIFY(report::decimate({}, {}, 1, 2, 10).empty());
    }
};

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestHistoryParsers)
#include "tst_history_parsers.moc"
