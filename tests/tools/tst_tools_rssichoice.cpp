// The antenna tool's pure parts: which panel a model gets, and the choice of the best
// measured position.
#include "protocol/rssiposition.h"

#include <QtTest>

// Registers RssiTable with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(RssiTable)

namespace {

// Rows of "a,b,c" values in dBm; "" leaves a cell empty, "x" writes the text x as is.
RssiTable table(const QStringList &rows)
{
    // Row r of the list becomes row r of the table, so an empty row string leaves a gap in the row
    // numbers rather than shifting the later rows.
    RssiTable t;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(u',');
        // An empty row string adds no cells, and empty cells inside a row are skipped, so the cell
        // is absent rather than blank.
        for (int c = 0; c < cells.size() && !rows[r].isEmpty(); ++c) {
            const QString cell = cells[c].trimmed();
            if (cell.isEmpty())
                continue;
            bool number = false;
            // A plain integer gets the unit appended, so -70 becomes -70dBm; anything else, such
            // as -70!dBm or -60dB, is stored unchanged so malformed cells can be fed in.
            cell.toInt(&number);
            t[r][c] = number ? cell + QStringLiteral("dBm") : cell;
        }
    }
    return t;
}

} // namespace

class TestRssiChoice : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<RssiTable>("values");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<QString>("result");

        // Each row is sorted and compared by its weakest band: rows 1 and 2 have -80 and -73,
        // while row 3 holds -60, stronger than -65, and is excluded, so Position2 wins.
        QTest::newRow("weakest band strongest wins; a -60 row takes no part")
            << table({"-70,-80,-75", "-72,-71,-73", "-90,-60,-60"}) << 2 << "The Best Position is Position2";
        // Sorting makes -70,-80 and -80,-70 equal; tied rows are named from 1, in ascending order,
        // joined by commas.
        QTest::newRow("equal in every band: both named, the lower first")
            << table({"-70,-80", "-90,-95", "-85,-85", "-80,-70"}) << 1 << "The Best Position is Position1,Position4";
        QTest::newRow("three equal positions")
            << table({"-70,-80", "-80,-70", "", "-70,-80"}) << 1 << "The Best Position is Position1,Position2,Position4";
        // The empty first row is not measured, and with fewer than two measured positions nothing
        // is compared.
        QTest::newRow("only one position measured") << table({"", "-70,-80,-75"}) << 2 << "No data to compare";
        QTest::newRow("nothing measured") << table({}) << 3 << "No data to compare";
        // Every measured position has a band at -64 or stronger, so none is usable and no choice
        // is made.
        QTest::newRow("two positions, both with a band at -64")
            << table({"-70,-64,-80", "-64,-90,-90"}) << 2 << "Cannot determine best location";
        QTest::newRow("-65 is usable") << table({"-65,-65", "-64,-90"}) << 1 << "The Best Position is Position1";
        // Row 2 is excluded despite beating every other value; rows 1 and 3 tie on -100, and row
        // 3's next band, -99, beats -100.
        QTest::newRow("-64 is not, even when stronger than all")
            << table({"-100,-100", "-64,-64", "-99,-100"}) << 1 << "The Best Position is Position3";
        // A strong band ends the scan before the empty cell: measured, not usable.
        QTest::newRow("strong before empty counts as measured")
            << table({"-60,", "-70,-71"}) << 1 << "The Best Position is Position2";
        // An empty cell first: the row is not measured at all.
        QTest::newRow("empty before a value is not measured")
            << table({"-70,", "-70,-71"}) << 1 << "No data to compare";
        // The malformed row still counts as measured, since with one measured position the result
        // would be No data to compare; it just cannot be chosen.
        QTest::newRow("a value with the device's error mark is not usable")
            << table({"-70!dBm,-80", "-75,-85"}) << 1 << "The Best Position is Position2";
        QTest::newRow("a value without dBm is not usable")
            << table({"-70,-80", "-60dB,-85", "-71,-81"}) << 1 << "The Best Position is Position1";
        // Equal weakest bands: the next stronger band decides (steps 4 and 5).
        QTest::newRow("tie on the weakest band goes to the stronger next band")
            << table({"-80,-75,-70", "-80,-72,-71"}) << 2 << "The Best Position is Position2";
        QTest::newRow("ties cascade down from the strongest band")
            << table({"-80,-75,-70", "-80,-75,-69"}) << 2 << "The Best Position is Position2";
        QTest::newRow("a stronger top band does not beat a stronger weakest band")
            << table({"-81,-66,-65", "-80,-79,-78"}) << 2 << "The Best Position is Position2";
        // The weakest values after sorting are -90, -85 and -88, so row 2 at -85 wins.
        QTest::newRow("values are sorted before comparing")
            << table({"-70,-90", "-85,-84", "-88,-71"}) << 1 << "The Best Position is Position2";
        // Sorted, rows 3 and 5 are both -78,-77,-76,-75, above the other weakest values -83, -85
        // and -100, so both are named.
        QTest::newRow("four bands, five positions")
            << table({"-80,-81,-82,-83", "-79,-85,-70,-75", "-75,-76,-77,-78", "-100,-70,-70,-70", "-78,-75,-77,-76"})
            << 3 << "The Best Position is Position3,Position5";
        // lastColumn 1 ignores column 2, where -30 would have excluded row 1 and -99 would have
        // lowered row 2; comparing -80 with -76 picks Position2.
        QTest::newRow("only the columns up to the last one count")
            << table({"-70,-80,-30", "-75,-76,-99"}) << 1 << "The Best Position is Position2";
    }
    void choice()
    {
        QFETCH(RssiTable, values);
        QFETCH(int, lastColumn);
        QFETCH(QString, result);
        // RSSIValueSwap makes the choice over columns 0 to lastColumn, and RssiChoiceText turns it
        // into the message compared here.
        QCOMPARE(RssiChoiceText(RSSIValueSwap(values, lastColumn)), result);
    }

    void chosenRowsAreZeroBased()
    {
        // The message counts positions from 1, but rows holds table indices from 0: the tied third
        // and fourth rows come back as 2 and 3.
        const RssiChoice c = RSSIValueSwap(table({"-90,-90", "", "-70,-70", "-70,-70"}), 1);
        QCOMPARE(int(c.outcome), int(RssiChoice::Outcome::Chosen));
        QCOMPARE(c.rows, (QList<int>{2, 3}));
    }

    void cellValues_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::newRow("negative") << "-70dBm" << true << -70;
        QTest::newRow("zero") << "0dBm" << true << 0;
        QTest::newRow("positive") << "12dBm" << true << 12;
        QTest::newRow("error mark") << "-70!dBm" << false << 0;
        QTest::newRow("decimal") << "-70.5dBm" << false << 0;
        QTest::newRow("unit only") << "dBm" << false << 0;
        // Only an integer followed directly by dBm is accepted; the error mark, a decimal point, a
        // bare unit and a missing unit all fail.
        QTest::newRow("no unit") << "-70" << false << 0;
    }
    void cellValues()
    {
        QFETCH(QString, cell);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        int value = 0;
        // value is compared only when the cell is accepted.
        QCOMPARE(RssiCellValue(cell, value), ok);
        if (ok)
            QCOMPARE(value, expected);
    }

    void panelOfEachModel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("codes");
        const QStringList alder{"0542", "0562", "0572", "0582"};
        // Types 1, 2, 7 and 9 share the Alder panel, and types 8 and 10 below share pnPublic.
        for (int type : {1, 2, 7, 9})
            QTest::addRow("type %d", type) << type << "pnAlder" << 546 << alder;
        QTest::newRow("type 3") << 3 << "pnLarch" << 393 << QStringList{"0562", "0572"};
        QTest::newRow("type 4") << 4 << "pnHickory" << 457 << QStringList{"0562", "0572", "0582"};
        QTest::newRow("type 5") << 5 << "pnHazel" << 457 << QStringList{"0542", "0562", "0572"};
        QTest::newRow("type 6") << 6 << "pnHawthorn" << 457 << QStringList{"0552", "0562", "0572"};
        QTest::newRow("type 8") << 8 << "pnPublic" << 457 << QStringList{"0542", "0552", "0562"};
        QTest::newRow("type 10") << 10 << "pnPublic" << 457 << QStringList{"0542", "0552", "0562"};
        // Types outside the mapped set, including 0 and values above 10, get a null layout.
        for (int type : {0, 11, 19, 20})
            QTest::addRow("type %d has none", type) << type << "" << 0 << QStringList();
    }
    void panelOfEachModel()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, codes);
        QFETCH(int, type);
        const RssiPanelLayout *layout = RssiPanelForType(type);
        if (panel.isEmpty()) {
            QVERIFY(!layout);
            return;
        }
        QVERIFY(layout);
        QCOMPARE(layout->Name, panel);
        // width is fetched only after the null case has returned, as it has no meaning there.
        QFETCH(int, width);
        QCOMPARE(layout->WindowWidth, width);
        QStringList columns;
        QString query;
        // For code 0542 the expected item is 04, 42, 05, 00, giving 04420500; the items of all
        // columns are joined in column order.
        for (const RssiColumn &c : layout->Columns) {
            columns << c.ParamCode;
            // One 1-byte object per column: length 04, code low byte first, value 00.
            query += QStringLiteral("04") + c.ParamCode.mid(2, 2) + c.ParamCode.left(2) + QStringLiteral("00");
        }
        QCOMPARE(columns, codes);
        QCOMPARE(layout->QueryItems, query);
    }

    void alderNamesBothLteBandsOverItsFirstColumn()
    {
        // Column 0 of the Alder panel carries two headings, while pnPublic's third column, code
        // 0562, carries one.
        QCOMPARE(RssiPanelForType(1)->Columns[0].Headings, (QStringList{"LTE-A", "LTE-V"}));
        QCOMPARE(RssiPanelForType(8)->Columns[2].Headings, QStringList{"SMR900"});
    }
};

// Runs with a core application only; nothing in these tests needs widgets.
QTEST_GUILESS_MAIN(TestRssiChoice)
#include "tst_tools_rssichoice.moc"
